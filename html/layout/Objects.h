// What sits in a section's text as one placeholder character: pictures,
// the panels of embedded objects, inline frames, progress bars and meters,
// and form controls; and the image maps and forms of a document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "html/layout/Sections.h"

class TCanvas;
class TFontObj;
class THtmlForm;
class ThvPanel;  // the windowed panel of an embedded object, made by the viewer

// A box in a line of text, or floated beside it.
class TFloatingObj : public TBlockBase {
public:
    // Position is the index of the object's placeholder in its section's text.
    TFloatingObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TFloatingObj(TCellBasic* Parent, const TFloatingObj& Source);

    // Draws the object at a place in a line.
    virtual void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) = 0;

    ThtAlignmentStyle VertAlign = aBottom;

protected:
    int32_t GetYPosition() const override { return DrawYY; }

    int32_t DrawYY = 0;  // where the object was last drawn
};

class TFloatingObjList : public THtmlObjectList<TFloatingObj> {
public:
    using THtmlObjectList::THtmlObjectList;
};

// An object whose sizes, spacing and borders an author can give.
class TSizeableObj : public TFloatingObj {
public:
    using TFloatingObj::TFloatingObj;
    TSizeableObj(TCellBasic* Parent, const TSizeableObj& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
    // Applies Prop's sizes, margins, float, vertical alignment and borders.
    void ProcessProperties(const TProperties* Prop);
};

// A section's objects in text order; owns them.
class TSizeableObjList : public TFloatingObjList {};

// The state of a picture that reacts to the mouse.
enum ThtHoverType { hvOff, hvOverUp, hvOverDown };

// A picture element.
class TImageObj : public TSizeableObj {
public:
    using TSizeableObj::TSizeableObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    ThtHoverType Hover = hvOff;
};

// An object that hosts a windowed control on the viewer's paint panel.
class TControlObj : public TSizeableObj {
public:
    // ObjectTag marks an OBJECT element, whose panel the parser fills first.
    TControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                bool ObjectTag);
    TControlObj(TCellBasic* Parent, const TControlObj& Source);

    bool ShowIt = false;  // set when drawn; panels not drawn after a scroll are hidden
    bool ObjectTag = false;
};

// The object of a PANEL or OBJECT element.
class TPanelObj : public TControlObj {
public:
    // Joins the document's panel list.
    TPanelObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
              bool ObjectTag);
    TPanelObj(TCellBasic* Parent, const TPanelObj& Source) : TControlObj(Parent, Source) {}
    ~TPanelObj() override;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // Hides the panel's windowed control.
    void Hide();

    ThvPanel* Panel = nullptr;
};

// An inline frame: a nested viewer.
class TFrameObj : public TControlObj {
public:
    using TControlObj::TControlObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

class TProgressObj : public TControlObj {
public:
    using TControlObj::TControlObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

class TMeterObj : public TControlObj {
public:
    using TControlObj::TControlObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// The document's panels; the sections own them.
class TPanelObjList : public THtmlObjectList<TPanelObj> {
public:
    TPanelObjList() : THtmlObjectList(false) {}
};

// ---- Image maps ---------------------------------------------------------------------

// One MAP element and its AREA regions.
class TMapItem : public TObject {
public:
    // One AREA: SHAPE, COORDS, HREF, TARGET, TITLE, NOHREF.
    void AddArea(const TAttributeList& Attrib);
    int32_t AreaCount() const { return FAreas.Count(); }
    const TAttributeList* Area(int32_t Index) const { return FAreas[Index]; }

    String MapName;  // the NAME attribute, upper-cased by the parser

private:
    THtmlObjectList<TAttributeList> FAreas;
};

// The document's image maps; owns them.
class ThtMap : public THtmlObjectList<TMapItem> {};

// ---- Form controls -----------------------------------------------------------------

class TFormControlObj : public TFloatingObj {
public:
    // Joins the document's current form, making one when there is none.
    TFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TFormControlObj(TCellBasic* Parent, const TFormControlObj& Source);
    // Leaves the document's list of controls.
    ~TFormControlObj() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
    // Applies the element's CSS box.
    void ProcessProperties(const TProperties* Prop);
    // Makes the current contents the initial value.
    virtual void ResetToValue();
    // A hidden field has no windowed control and is not counted as shown.
    virtual bool Hidden() const { return false; }
    virtual void SetTabOrder(int32_t Value);

    THtmlForm* MyForm = nullptr;
    bool ShowIt = false;  // set when drawn
};

// Form controls in creation order; a form's list owns them, the document's
// does not.
class TFormControlObjList : public THtmlObjectList<TFormControlObj> {
public:
    using THtmlObjectList::THtmlObjectList;
    // The controls take part in tabbing.
    void ActivateTabbing();
};

// A SELECT's list box or combo box.
class TOptionsFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // Adds one OPTION: its text (a blank when empty, so that it has a
    // height), whether it is selected, and its attribute lines, whose VALUE
    // is its value when not empty; the option keeps Attr.
    void AddStr(const String& S, bool Selected, std::unique_ptr<TStringList> Attr, int32_t CodePage);

    struct TOptionObj {
        String Text;
        String Value;
        bool Selected;
        std::unique_ptr<TStringList> Attributes;
    };
    std::vector<TOptionObj> TheOptions;
};

// A TEXTAREA's control.
class TTextAreaFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // Appends one line of initial text.
    virtual void AddStr(const String& S);
    void ResetToValue() override;

    String Text;       // the lines added so far
    String InitValue;  // the text when it was last reset
};

// ---- Forms ---------------------------------------------------------------------------

class THtmlForm : public TObject {
public:
    // Joins AMasterList's form list and reads ACTION, ENCTYPE, METHOD and
    // TARGET from L (which may be nullptr); does not become the current form.
    THtmlForm(ThtDocument* AMasterList, const TAttributeList* L);

    // Takes Ctrl into the form's controls.
    void InsertControl(TFormControlObj* Ctrl);
    // Measures the controls on Canvas.
    void SetSizes(ThtMeasuringCanvas* Canvas);

    ThtDocument* Document;
    String Method = L"Get";
    String Action;
    String Target;
    String EncType;
    TFormControlObjList ControlList;  // owns the controls
    int32_t NonHiddenCount = 0;
};

// The document's forms in creation order; owns them.
class THtmlFormList : public THtmlObjectList<THtmlForm> {};
