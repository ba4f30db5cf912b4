// What sits in a section's text as one placeholder character: pictures,
// the panels of embedded objects, inline frames, progress bars and meters,
// and form controls; and the image maps and forms of a document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/Colors.h"
#include "html/layout/FormWindows.h"
#include "html/layout/Sections.h"
#include "html/layout/ViewerEvents.h"
#include "html/layout/WindowedControls.h"
#include "html/pictures/Images.h"

class TCanvas;
class TFontObj;
class THtmlForm;
class TImageObj;
class TMapItem;
class ThvPanel;  // the windowed panel of an embedded object
class TWinControl;

// A box in a line of text, or floated beside it.
class TFloatingObj : public TBlockBase {
public:
    // Position is the index of the object's placeholder in its section's text.
    TFloatingObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TFloatingObj(TCellBasic* Parent, const TFloatingObj& Source);

    // The size of the object's client box, pixels.
    virtual int32_t ClientHeight() const = 0;
    virtual int32_t ClientWidth() const = 0;
    virtual void SetClientHeight(int32_t Value) = 0;
    virtual void SetClientWidth(int32_t Value) = 0;
    // Sizes the object for a line of AvailableWidth.
    virtual void DrawLogicInline(ThtMeasuringCanvas* Canvas, TFontObj* FO, int32_t AvailableWidth,
                                 int32_t AvailableHeight) = 0;
    // Draws the object at a place in a line.
    virtual void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) = 0;

    // The section lays its objects out and draws them; as sections of their
    // own they take no room, unless they are placed apart from the text.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                       int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;

    int32_t TotalHeight() const { return ClientHeight() + VSpaceT + VSpaceB; }
    int32_t TotalWidth() const { return ClientWidth() + HSpaceL + HSpaceR; }

    ThtAlignmentStyle VertAlign = aBottom;
    int32_t HSpaceL = 0, HSpaceR = 0;  // free space beside the object
    int32_t VSpaceT = 0, VSpaceB = 0;  // and above and below it
    bool PercentWidth = false;         // the given size is a percentage of the available one
    bool PercentHeight = false;
    int32_t DrawYY = 0;  // the client box's top and left where last drawn, document coordinates
    int32_t DrawXX = 0;

protected:
    int32_t GetYPosition() const override { return DrawYY; }
    // Prop's box values at the node's em and ex sizes, a percentage against
    // BaseWidth (and 200 high): the document's last reading when it fits,
    // else read into it (into Own without a document). Objects and controls
    // made from one kept entry mostly follow one another.
    const TObjectBoxValues& KeptBoxValues(const TProperties& Prop, int32_t BaseWidth, int32_t BorderWidth,
                                          TObjectBoxValues& Own) const;
};

constexpr int32_t NoObjectAhead = 99999999;  // GetObjectAt's distance when no object follows

// Floated left or right.
inline bool IsFloated(ThtAlignmentStyle Floating) { return Floating == aLeft || Floating == aRight; }
// Placed apart from the text's flow (absolute or fixed), or floated.
inline bool IsPlacedApart(const TFloatingObj& Obj) {
    return Obj.Positioning() == posAbsolute || Obj.Positioning() == posFixed;
}
inline bool IsFloat(const TFloatingObj& Obj) { return IsFloated(Obj.Floating()); }

// Objects of a section in text order (ascending StartCurs), with the
// look-ups that rely on that order.
template <class T>
class TPlacedObjectList : public THtmlObjectList<T> {
public:
    using THtmlObjectList<T>::THtmlObjectList;

    // The first displayed object at or after Posn, and its distance from
    // Posn; nullptr and NoObjectAhead when there is none.
    int32_t GetObjectAt(int32_t Posn, TFloatingObj*& Obj) const {
        auto It = std::lower_bound(this->FItems.begin(), this->FItems.end(), Posn,
                                   [](const T* Item, int32_t P) { return Item->StartCurs < P; });
        for (; It != this->FItems.end(); ++It)
            if ((*It)->Display() != pdNone) {
                Obj = *It;
                return (*It)->StartCurs - Posn;
            }
        Obj = nullptr;
        return NoObjectAhead;
    }
    // The displayed object at Posn, else nullptr.
    T* FindObject(int32_t Posn) const {
        TFloatingObj* Obj;
        return GetObjectAt(Posn, Obj) == 0 ? static_cast<T*>(Obj) : nullptr;
    }
    // Characters were removed: each object moves to NewPos of its position.
    template <class TNewPos>
    void MoveBack(TNewPos NewPos) {
        for (T* Item : this->FItems) Item->StartCurs = NewPos(Item->StartCurs);
    }
    // The character at N was removed: the objects after it move back by one.
    void Decrement(int32_t N) {
        for (auto It = this->FItems.rbegin(); It != this->FItems.rend() && (*It)->StartCurs > N; ++It)
            --(*It)->StartCurs;
    }
    // The first object whose drawn box holds (X, Y), with the point in it.
    bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) const {
        for (T* Item : this->FItems)
            if (Item->PtInDrawRect(X, Y, IX, IY)) {
                Obj = Item;
                return true;
            }
        return false;
    }
};

// A section's objects; owns them.
class TFloatingObjList : public TPlacedObjectList<TFloatingObj> {
public:
    TFloatingObjList() = default;
    // Copies of T2's objects (none for nullptr), each made by its own class.
    TFloatingObjList(TCellBasic* Parent, const TFloatingObjList* T2);

    // The first picture whose drawn box holds (X, Y), with the point in it,
    // its position, whether it is a server-side map (AMap) and, when its
    // USEMAP names one of the document's maps, that map (UMap). Nothing
    // is set when no picture holds the point.
    bool PtInImage(int32_t X, int32_t Y, int32_t& IX, int32_t& IY, int32_t& Posn, bool& AMap, bool& UMap,
                   TMapItem*& MapItem, TImageObj*& ImageObj) const;
};

// An object whose sizes, spacing and borders an author can give.
class TSizeableObj : public TFloatingObj {
public:
    // Reads ALIGN, WIDTH, HEIGHT, HSPACE and VSPACE from L.
    TSizeableObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TSizeableObj(TCellBasic* Parent, const TSizeableObj& Source);
    // An object without attributes or properties: a background or bullet picture.
    static std::unique_ptr<TSizeableObj> SimpleCreate(TCellBasic* Parent);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    bool PtInDrawRect(int32_t X, int32_t Y, int32_t& IX, int32_t& IY) const override;
    int32_t ClientHeight() const override { return FClientHeight; }
    int32_t ClientWidth() const override { return FClientWidth; }
    void SetClientHeight(int32_t Value) override { FClientHeight = Value; }
    void SetClientWidth(int32_t Value) override { FClientWidth = Value; }
    // Kinds of object size themselves.
    void DrawLogicInline(ThtMeasuringCanvas*, TFontObj*, int32_t, int32_t) override {}
    // Records where the object is drawn (not in a print copy).
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
    // Applies Prop's sizes, margins, float, vertical alignment and borders.
    void ProcessProperties(const TProperties* Prop);
    // The ALT text without trailing line ends; the code page is not used.
    void SetAlt(int32_t CodePage, const String& Value);
    const String& Alt() const { return FAlt; }
    // The client size for an available AvailW x AvailH, the content's
    // natural size being NatW x NatH.
    void CalcSize(int32_t AvailW, int32_t AvailH, int32_t NatW, int32_t NatH, bool IntrinsicKnown);

    bool ClientSizeKnown = false;  // layout need not size the object again
    int32_t SpecWidth = -1;        // pixels, or percent with PercentWidth; -1 when not given
    int32_t SpecHeight = -1;
    String Title;
    bool NoBorder = false;
    int32_t BorderWidth = 0;  // the BORDER attribute's width
    ThtMarginArray MargArray{};

protected:
    TSizeableObj(TCellBasic* Parent);

    String FAlt;
    int32_t FClientHeight = 0;
    int32_t FClientWidth = 0;
};

// A section's objects of the 4 placeholders; owns them.
class TSizeableObjList : public TFloatingObjList {
public:
    using TFloatingObjList::TFloatingObjList;
};

// The state of a picture that reacts to the mouse.
enum ThtHover { hvOff, hvOverUp, hvOverDown };

class TImageFormControlObj;

// A picture element; created without attributes (SimpleCreate), the
// carrier of a block's background or a list item's bullet.
class TImageObj : public TSizeableObj {
public:
    // Reads ACTIVE, ALT, BORDER, ISMAP, NAME, SRC, TRANSP, USEMAP and TITLE.
    TImageObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TImageObj(TCellBasic* Parent, const TImageObj& Source);
    // Gives back the element's use of its cached picture (not a print copy's).
    ~TImageObj() override;
    static std::unique_ptr<TImageObj> SimpleCreate(TCellBasic* Parent, const String& AnURL);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    const String& Source() const { return FSource; }
    ThtImage* Image() const { return FImage; }
    ThtHover Hover() const { return FHover; }
    // The document sets the state of the picture under the mouse: a hover
    // GIF shows another frame for it.
    void SetHover(ThtHover Value);
#ifdef _WIN32
    // The picture's graphic; nullptr for none and for the error picture.
    TGraphic* Graphic() const;
    // Fetches the picture on the first layout and sizes the element.
    void DrawLogicInline(ThtMeasuringCanvas* Canvas, TFontObj* FO, int32_t AvailableWidth,
                         int32_t AvailableHeight) override;
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
    // Draws Image at (X, Y) in this element's size (the placeholders in their own).
    void DrawImageAt(TCanvas* Canvas, int32_t X, int32_t Y, ThtImage* Image);
    // A picture the application delivered late (or failed to, Error) for
    // an element still waiting; Reformat asks for a new layout.
    bool InsertImage(const String& UName, bool Error, bool& Reformat);
#endif

    ThtImage* OrigImage = nullptr;  // the cache's picture this element holds a use of
    ThtImageTransparency Transparent = itrNone;
    int32_t AltHeight = 0, AltWidth = 0;  // the box shown for a missing picture
    int32_t ObjHeight = 0, ObjWidth = 0;  // the picture's own size
    bool IsMap = false;   // ISMAP: a click reports the point in the picture
    bool UseMap = false;  // USEMAP given
    String MapName;       // the USEMAP name, upper case, without its "#"
    TImageFormControlObj* MyFormControl = nullptr;  // the image button this picture is
    bool Swapped = false;
    bool Missing = false;  // requested, and delivered later

private:
    explicit TImageObj(TCellBasic* Parent);
#ifdef _WIN32
    // An animated picture for this element: its own clone when the cache
    // shares it; a hover picture waits for the mouse, others run.
    ThtImage* TakeAnimated(ThtImage* Image, bool FromCache);
#endif

    String FSource;
    ThtImage* FImage = nullptr;
    std::unique_ptr<ThtImage> FOwnImage;  // a clone that animates for this element alone
    ThtHover FHover = hvOff;
    bool FHoverImage = false;  // ACTIVE: the frames follow the mouse instead of running
};

#ifdef _WIN32
// S drawn with line breaks at words into the rectangle, the text
// alignment put back afterwards.
void DrawWordBreakText(TCanvas* Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, const String& S);
#endif

// ---- Embedded controls ---------------------------------------------------------------

class TControl;
class TProgressBar;
class ThvMeter;
class IFrameViewer;

// An object that hosts a windowed control on the viewer's paint panel. The
// control is made only where the document has a paint panel; a print copy
// draws a rectangle in its place.
class TControlObj : public TSizeableObj {
public:
    // ObjectTag marks an OBJECT element, whose panel the parser fills first.
    TControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                bool ObjectTag);
    TControlObj(TCellBasic* Parent, const TControlObj& Source);

#ifdef _WIN32
    // The colour a print copy fills the control's rectangle with; clNone
    // for none.
    virtual TColor HostedBackground() const { return clNone; }
    // The windowed control; nullptr where none was made.
    virtual TControl* HostedControl() const = 0;
#endif
    // Sizes the object for the room, with the control's own size as the
    // natural one, and gives the control that size.
    void DrawLogicInline(ThtMeasuringCanvas* Canvas, TFontObj* FO, int32_t AvailableWidth,
                         int32_t AvailableHeight) override;
#ifdef _WIN32
    // Moves the control to (X, Y) on the paint panel; a print copy draws
    // its rectangle with the ALT text.
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
#endif

    int32_t SetWidth = 0;   // the control's own size after it was made
    int32_t SetHeight = 0;
    bool ShowIt = false;  // set when drawn; panels not drawn after a scroll are hidden
    bool ObjectTag = false;

    // The control's place among the document's windowed controls; a print
    // copy takes none.
    TWindowedControlClaim WindowClaim;

protected:
    // In the line at its bottom, never floating, Width x Height unless a
    // pixel WIDTH or HEIGHT above 0 says otherwise.
    void PlaceInLine(int32_t Width, int32_t Height);
    // The size the control is made with: Width x Height, a pixel WIDTH or
    // HEIGHT above 0 instead.
    void TakeNaturalSize(int32_t Width, int32_t Height);
    // The document's paint panel; nullptr without one.
    TWinControl* HostPanel() const;
    // The paint panel to make the control on, the control counted against
    // the page's windowed controls; nullptr without a panel or when the
    // page holds all it may.
    TWinControl* ClaimHostPanel();
#ifdef _WIN32
    // Gives the control the client size.
    void ResizeHostedControl() const;
    // Parks Control off-screen on the paint panel, SetWidth x SetHeight,
    // with the document's style elements.
    void PlaceNewControl(TControl* Control) const;
#endif
};

// The object of a PANEL or OBJECT element: an empty panel that the
// application fills through the viewer's panel events.
class TPanelObj : public TControlObj {
public:
    // Makes the panel (30 x 20 unless WIDTH or HEIGHT say otherwise), reads
    // ALT, BORDER, NAME, SRC and TYPE, tells the application of a PANEL
    // element and joins the document's panel list.
    TPanelObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
              bool ObjectTag);
    // Without a panel of its own: the live panel, viewer and print event
    // serve the printing.
    TPanelObj(TCellBasic* Parent, const TPanelObj& Source);
    // Tells the application, then frees the panel.
    ~TPanelObj() override;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

#ifdef _WIN32
    TColor HostedBackground() const override;
    TControl* HostedControl() const override;
    // On screen the panel shows as its Visible flag says; a print copy lets
    // the application paint the live panel into a bitmap and prints that.
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
    // Hides the panel's windowed control.
    void Hide();
#else
    void Hide() {}  // no windowed control off Windows
#endif

    ThvPanel* Panel = nullptr;
    TObject* UserData = nullptr;  // the application's

private:
#ifdef _WIN32
    // Makes the panel and tells the application of a PANEL element.
    void CreatePanel(const String& AName, const String& AType, const String& ASrc);
    // Tells the application that the panel goes, and frees it.
    void FreePanel();
    // The application paints the live panel into a bitmap of the client
    // size, which is printed at (X, Y).
    void PrintPanel(TCanvas* Canvas, int32_t X, int32_t Y) const;
#endif

    ThvPanel* OPanel = nullptr;     // a print copy's live panel
    TObject* OSender = nullptr;     // a print copy's live viewer
    TPanelPrintEvent PanelPrintEvent;  // a print copy's live event
};

// An inline frame: a nested viewer that loads the frame's source while the
// page is parsed.
class TFrameObj : public TControlObj {
public:
    // Reads ALT, FRAMEBORDER, MARGINHEIGHT, MARGINWIDTH, SCROLLING and SRC;
    // makes the nested viewer and loads the source into it (see
    // MaxFrameDepth).
    TFrameObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
              bool ObjectTag);
    // Draws the live object's viewer; loads nothing and makes no window.
    TFrameObj(TCellBasic* Parent, const TFrameObj& Source);
#ifdef _WIN32
    ~TFrameObj() override;
#endif
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

#ifdef _WIN32
    TColor HostedBackground() const override;
    TControl* HostedControl() const override;
    // An HTML viewer's page is drawn into the part of the frame's rectangle
    // that the canvas's clip leaves; the viewer stays off-screen. Another
    // kind of viewer is placed like any control.
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;
#endif

    const String& Source() const { return FSource; }
    const String& Url() const { return FUrl; }
    IFrameViewer* Viewer() const { return FViewer; }

    // Frames load inside frames at most this deep.
    static constexpr int32_t MaxFrameDepth = 3;

    int32_t frMarginWidth = 0;
    int32_t frMarginHeight = 0;
    bool NoScroll = false;

private:
#ifdef _WIN32
    // Makes the nested viewer on the paint panel and loads FUrl into it,
    // unless that document is open above or frames nest too deep.
    void CreateViewer();
    void LoadSource();
#endif

    IFrameViewer* FViewer = nullptr;  // owned unless this is a print copy
    bool FOwnsViewer = false;
    String FSource;
    String FUrl;
};

// A PROGRESS element: a bar at VALUE of MAX, or a marquee without VALUE.
class TProgressObj : public TControlObj {
public:
    TProgressObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                 bool ObjectTag);
    // Print copies of bars hold no control: they are printed as rectangles.
    TProgressObj(TCellBasic* Parent, const TProgressObj& Source);
#ifdef _WIN32
    ~TProgressObj() override;
#endif
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

#ifdef _WIN32
    TControl* HostedControl() const override;
#endif

    TProgressBar* Progress = nullptr;

private:
#ifdef _WIN32
    // Makes the bar on the paint panel from MAX and VALUE.
    void CreateBar(const TAttributeList* L);
#endif
};

// A METER element: a bar whose colour tells whether VALUE lies below LOW,
// above HIGH or between.
class TMeterObj : public TControlObj {
public:
    TMeterObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
              bool ObjectTag);
    TMeterObj(TCellBasic* Parent, const TMeterObj& Source);
#ifdef _WIN32
    ~TMeterObj() override;
#endif
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

#ifdef _WIN32
    TControl* HostedControl() const override;
#endif

    ThvMeter* Meter = nullptr;

private:
#ifdef _WIN32
    // Makes the meter on the paint panel from HIGH, LOW, MAX, MIN, OPTIMUM
    // and VALUE.
    void CreateMeter(const TAttributeList* L);
#endif
};

// The document's panels; the sections own them.
class TPanelObjList : public THtmlObjectList<TPanelObj> {
public:
    TPanelObjList() : THtmlObjectList(false) {}
};

// ---- Image maps ---------------------------------------------------------------------

// One AREA of a map: a region in the picture's pixels with a link.
class TMapArea : public TObject {
public:
#ifdef _WIN32
    ~TMapArea() override;
#endif
    const String& HRef() const { return FHRef; }
    const String& Target() const { return FTarget; }
    const String& Title() const { return FTitle; }
#ifdef _WIN32
    bool PtInArea(int32_t X, int32_t Y) const;
#endif

private:
    friend class TMapItem;
    String FHRef;
    void* FRegion = nullptr;  // the HRGN, deleted with the area
    String FTarget;
    String FTitle;
};

// The numbers of a COORDS value, at most MaxAreaCoords: tokens end at a
// comma or a space, runs of which are skipped; a token that is no 32-bit
// integer counts 0.
constexpr int32_t MaxAreaCoords = 301;
std::vector<int32_t> ParseAreaCoords(const String& Value);

// The shape of an AREA, and the numbers each needs.
enum TAreaShape { asRect, asCircle, asPoly };
// A shape's rectangle or circle box in GDI's form (right and bottom
// exclusive), in 64 bits clamped to the coordinates GDI takes; false when
// Coords are too few.
bool AreaBounds(TAreaShape Shape, const std::vector<int32_t>& Coords, TRect& Bounds);
// The coordinates GDI takes for a region.
constexpr int32_t GdiCoordLimit = (1 << 27) - 1;
#ifdef _WIN32
// The region of a shape whose Bounds AreaBounds gave; nullptr when GDI
// cannot make it. The caller deletes it.
void* CreateAreaRegion(TAreaShape Shape, const TRect& Bounds, const std::vector<int32_t>& Coords);
#endif

// One MAP element and its AREA regions.
class TMapItem : public TObject {
public:
    // One AREA: SHAPE, COORDS, HREF, TARGET, TITLE, NOHREF; dropped when
    // its coordinates are too few or its region cannot be made.
    void AddArea(const TAttributeList& Attrib);
    int32_t AreaCount() const { return FAreas.Count(); }
    const TMapArea* Area(int32_t Index) const { return FAreas[Index]; }
#ifdef _WIN32
    // The link of the first area holding (X, Y), pixels in the picture; a
    // NOHREF area there answers false. The caller owns URLTarg.
    bool GetURL(int32_t X, int32_t Y, TUrlTarget*& URLTarg, String& ATitle) const;
#endif

    String MapName;  // the NAME attribute, upper-cased by the parser

private:
    THtmlObjectList<TMapArea> FAreas;
};

// The document's image maps; owns them.
class ThtMap : public THtmlObjectList<TMapItem> {};

// ---- Form controls -----------------------------------------------------------------

// A form control's window stands this far left, out of sight, until a paint places it.
constexpr int32_t OffScreenLeft = -4000;

// One control of a form: an INPUT, SELECT or TEXTAREA in its section's text
// like an inline picture, shown by a windowed control of its kind on the
// viewer's paint panel. A print copy shares the windowed control of what
// it copies and never shows, moves or frees it.
class TFormControlObj : public TFloatingObj {
public:
    // Takes the document's current form, making one when there is none, and
    // reads DISABLED, ID, NAME, TITLE, VALUE, ONBLUR, ONCHANGE, ONCLICK,
    // ONFOCUS, READONLY and TABINDEX.
    TFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TFormControlObj(TCellBasic* Parent, const TFormControlObj& Source);
    // Leaves the document's lists and frees the windowed control (not a
    // print copy's), which unhooks its handlers before it goes.
    ~TFormControlObj() override;
    // Joins the form once the kind is whole, so that the form sees its kind
    // (a hidden field is not counted as shown) and a constructor that throws
    // leaves the form no pointer to it. Made through CreateNode.
    void AfterConstruction() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    // The size of the windowed control; 0 without one.
    int32_t ClientHeight() const override;
    int32_t ClientWidth() const override;
    void SetClientHeight(int32_t Value) override;
    void SetClientWidth(int32_t Value) override;
    // A percentage width takes its share of AvailableWidth.
    void DrawLogicInline(ThtMeasuringCanvas* Canvas, TFontObj* FO, int32_t AvailableWidth,
                         int32_t AvailableHeight) override;
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) override;

    // The windowed control; nullptr for a hidden field.
    virtual IFormControlWindow* TheControl() const { return FControl; }
    // The windowed control's place on the paint panel and in the tab order;
    // without one, left -4000, tab order -1, no tab stop.
    virtual int32_t Left() const;
    virtual void SetLeft(int32_t Value);
    virtual int32_t Top() const;
    virtual void SetTop(int32_t Value);
    virtual int32_t TabOrder() const;
    virtual void SetTabOrder(int32_t Value);
    virtual bool TabStop() const;
    virtual void SetTabStop(bool Value);
    // A hidden field has no windowed control and is not counted as shown.
    virtual bool Hidden() const { return false; }
    // Kinds remember their contents on entry and, on leaving, raise the
    // document's ObjectChange when they differ.
    virtual void RememberContents() {}
    virtual void NotifyIfChanged() {}
    // The control's name=value line for Index; false when it has none
    // there (and for every later Index).
    virtual bool GetSubmission(int32_t Index, String& S);
    // Shows the windowed control at (X1, Y1) of the paint panel; kinds
    // print their copies onto Canvas.
    virtual void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1);
    virtual void Show();
    virtual void Hide();
    // The element's CSS box: spacing, borders, width, height, alignment,
    // float and background.
    virtual void ProcessProperties(const TProperties* Prop);
    // Kinds restore their initial state, prepare for saved values, take
    // the Index-th saved value and measure themselves.
    virtual void ResetToValue() {}
    virtual void SetDataInit() {}
    virtual void SetData(int32_t /*Index*/, const String& /*V*/) {}
    virtual void SetHeightWidth(ThtMeasuringCanvas* /*Canvas*/) {}

    // The handlers kinds give their windowed controls.
    void EnterEvent(IFormControlWindow* Sender);
    void ExitEvent(IFormControlWindow* Sender);
    void FormControlClick(IFormControlWindow* Sender);
    void HandleMouseMove(IFormControlWindow* Sender, TShiftState Shift, int32_t X, int32_t Y);

    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    const String& ID() const { return FID; }
    void SetID(const String& Value) { FID = Value; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    const String& Value() const { return FValue; }
    void SetValue(const String& Value) { FValue = Value; }

    bool Active = false;   // the windowed control has the focus
    int32_t CodePage = 0;  // of the element's properties; set by kinds that hold text
    THtmlForm* MyForm = nullptr;
    int32_t BordT = 0, BordB = 0;  // CSS top and bottom borders when the element has a border style
    int32_t FHeight = 0;           // pixels without the borders, or a kind's default; 0 when none
    int32_t FWidth = 0;            // pixels, or percent with PercentWidth; 0 when none
    bool Disabled = false;
    bool Readonly = false;
    TColor BkColor = clNone;  // the CSS background
    bool ShowIt = false;      // the latest drawing pass drew the control
    String OnBlurMessage, OnChangeMessage, OnClickMessage, OnFocusMessage;
    // The element's place among the document's windowed controls, taken
    // by the section that adds it; a hidden field takes none.
    TWindowedControlClaim WindowClaim;

protected:
    // Makes the object's windowed control of Kind: on the viewer's paint
    // panel at left -4000 when there is one, else a record; enabled unless
    // Disabled. Kinds give it its handlers.
    IFormControlWindow* CreateControlWindow(TFormWindowKind Kind);
    // Raises the document's ObjectChange with OnChangeMessage: a kind's
    // NotifyIfChanged found its contents changed.
    void DoObjectChange();

    String FName, FID, FTitle, FValue;

private:
    IFormControlWindow* FControl = nullptr;              // shared by print copies
    std::unique_ptr<IFormControlWindow> FOwnedControl;  // none in a print copy
};

// Form controls in creation order; a form's list owns them, the document's
// and the sections' do not.
class TFormControlObjList : public TPlacedObjectList<TFormControlObj> {
public:
    using TPlacedObjectList::TPlacedObjectList;
    TFormControlObj* GetItem(int32_t Index) const { return Items(Index); }
    // Controls the latest drawing pass did not place stay reachable with
    // the Tab key: shown, out of sight at left -4000.
    void ActivateTabbing();
};

// An INPUT TYPE=radio: a radio button alone in a panel, one of the group
// of its name (ignoring case) within its form. A print copy shares the
// live button and has no panel.
// At this resolution and below a radio button is drawn in its small size.
constexpr int32_t SmallRadioPpi = 100;

class TRadioButtonFormControlObj : public TFormControlObj {
public:
    // Makes the button, in a 13 x 14 panel up to 100 pixels per inch, else
    // 16 x 16, checked with CHECKED. A checked button unchecks the members
    // of its group made before it; an unchecked one takes the tab stop only
    // as the first of its group.
    TRadioButtonFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                               const TProperties* Prop);
    TRadioButtonFormControlObj(TCellBasic* Parent, const TRadioButtonFormControlObj& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    bool Checked() const { return TheControl() && TheControl()->Checked(); }
    // Checking a button runs its click handler and so its form's DoRadios.
    void SetChecked(bool Value);
    // The background of the button and its panel.
    void SetColor(TColor Value);

    // name=value while checked.
    bool GetSubmission(int32_t Index, String& S) override;
    // Checked as the page made it.
    void ResetToValue() override;
    // Checks the button when V is its value (ignoring case).
    void SetData(int32_t Index, const String& V) override;
    void RememberContents() override;
    void NotifyIfChanged() override;
#ifdef _WIN32
    // On screen: the page's background behind the button and, while it has
    // the focus, a focus rectangle; a print copy draws the button.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif
    // The button's click: the rest of its group unchecked, the document's
    // ObjectClick raised.
    void RadioClick(IFormControlWindow* Sender);

    String IDName;  // the group name the arrow keys move within
    bool WasChecked = false;  // on entry
    bool IsChecked = false;   // as the page made it

private:
#ifdef _WIN32
    void PrintButton(TCanvas* Canvas, int32_t X1, int32_t Y1) const;
#endif
};

// An INPUT TYPE=image: the picture of MyImage submits its form with the
// place clicked in it. A 1 x 1 button out of sight gives the input its
// place in the tab order and lets a key click it.
class TImageFormControlObj : public TFormControlObj {
public:
    TImageFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TImageFormControlObj(TCellBasic* Parent, const TImageFormControlObj& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // The element's CSS box is the picture's.
    void ProcessProperties(const TProperties* Prop) override;
    // After a click, name.x=X and name.y=Y (x=X and y=Y without a name),
    // once: reading the second line forgets the click.
    bool GetSubmission(int32_t Index, String& S) override;
    // A click on the picture or the button: focuses the button, raises the
    // document's ObjectClick and, unless disabled, submits the place last
    // pointed at (XTmp, YTmp).
    void ImageClick(IFormControlWindow* Sender);

    TImageObj* MyImage = nullptr;  // the section's
    int32_t XPos = -1, YPos = 0;   // the click to submit; XPos -1 for none
    int32_t XTmp = 0, YTmp = 0;    // the place in the picture under the mouse
};

// One OPTION: the value it submits, whether it was SELECTED, and its
// attributes as name=value lines (may be nullptr).
class TOptionObj : public TObject {
public:
    String Value;
    bool Selected = false;
    std::unique_ptr<TStringList> Attributes;
};

// The option texts of a SELECT, each with its TOptionObj, which the list
// owns.
class ThtOptionStringList : public TStringList {
public:
    ThtOptionStringList() = default;
    ThtOptionStringList(const ThtOptionStringList&) = delete;
    ThtOptionStringList& operator=(const ThtOptionStringList&) = delete;
    ~ThtOptionStringList() override;
    // Empty, or false, outside 0 .. Count - 1.
    String GetValue(int32_t Index) const;
    bool GetSelected(int32_t Index) const;
};

// A SELECT: its options apart from the windowed control, which
// ResetToValue fills from them. A print copy shares the options.
class TOptionsFormControlObj : public TFormControlObj {
public:
    // Reads SIZE; the options' texts are measured in Prop's font.
    TOptionsFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TOptionsFormControlObj(TCellBasic* Parent, const TOptionsFormControlObj& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // Adds one OPTION: its text (a blank when empty, so that it has a
    // height), whether it is selected, and its attribute lines, whose VALUE
    // is its value when not empty; the option keeps Attr.
    void AddStr(const String& S, bool Selected, std::unique_ptr<TStringList> Attr, int32_t CodePage);
    // The CSS background colours the control.
    void ProcessProperties(const TProperties* Prop) override;

    const ThtOptionStringList& TheOptions() const { return *FOptions; }
    const ThtFont* TheFont() const { return FFont.get(); }
    // The widest option text, pixels, at least 3; the options added since
    // the last answer are measured now, all in one choice of the font.
    int32_t Longest() const;

    int32_t LBSize = -1;  // SIZE, -1 when absent

protected:
    // The option texts in document order.
    std::vector<String> OptionTexts() const;
    // The width of the control for the widest option: a vertical scroll
    // bar, the text and 10 pixels.
    int32_t WidthForOptions() const;
    // A percentage width is applied by layout: the control waits out of
    // sight, 10 pixels wide.
    void ParkForPercentWidth();
#ifdef _WIN32
    // Print copies: the control's box, sunken, in its colour.
    void PrintSunkenBox(TCanvas* Canvas, int32_t X1, int32_t Y1) const;
    // Print copies: the control's font in its themed colour, clear brush,
    // text from its left top.
    void PrepareTextDrawing(TCanvas* Canvas) const;
#endif

    // The list gets its first options before any window measures them.
    std::shared_ptr<ThtOptionStringList> FOptions = std::make_shared<ThtOptionStringList>();
    std::shared_ptr<ThtFont> FFont;  // none without properties

private:
    mutable int32_t FLongest = 3;
    mutable int32_t FMeasured = 0;  // the options FLongest has measured
};

// A SELECT with MULTIPLE or a SIZE above 1: a list box.
class TListBoxFormControlObj : public TOptionsFormControlObj {
public:
    TListBoxFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TListBoxFormControlObj(TCellBasic* Parent, const TListBoxFormControlObj& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // One line per item: name=value of a selected item, else none.
    bool GetSubmission(int32_t Index, String& S) override;
    // The options' texts and selection, the first item at the top.
    void ResetToValue() override;
    // The first saved value clears the selection; each selects the items
    // with that value (ignoring case).
    void SetData(int32_t Index, const String& V) override;
    // LBSize lines high (the options, 1 to 8, without SIZE), as wide as the
    // widest option, unless CSS says otherwise.
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
    void RememberContents() override;
    void NotifyIfChanged() override;
#ifdef _WIN32
    // A print copy draws the items shown, without the selection.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    // The items remembered on entry; changes beyond the first
    // RememberedItems are not looked at.
    static constexpr int32_t RememberedItems = 51;
    int32_t EnterItems = 0;
    bool EnterSelected[RememberedItems] = {};
};

// A SELECT of one choice: a drop-down list that always shows an option
// when it has any.
class TComboFormControlObj : public TOptionsFormControlObj {
public:
    TComboFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop);
    TComboFormControlObj(TCellBasic* Parent, const TComboFormControlObj& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    // name=value of the chosen item.
    bool GetSubmission(int32_t Index, String& S) override;
    // The options' texts, the last selected one chosen, else the first.
    void ResetToValue() override;
    // Chooses the last item with the value V (ignoring case).
    void SetData(int32_t Index, const String& V) override;
    // As wide as the widest option unless CSS says otherwise.
    void SetHeightWidth(ThtMeasuringCanvas* Canvas) override;
    void RememberContents() override;
    void NotifyIfChanged() override;
#ifdef _WIN32
    // A print copy draws the chosen item in a sunken box.
    void DrawInline1(TCanvas* Canvas, int32_t X1, int32_t Y1) override;
#endif

    int32_t EnterIndex = -1;
    String FPlaceholder;
};

// ---- Forms ---------------------------------------------------------------------------

// One FORM of a document (or the form of controls outside any FORM): its
// attributes and its controls, their submission, reset and saved values.
class THtmlForm : public TObject {
public:
    // Joins AMasterList's form list and reads ACTION, ENCTYPE, METHOD and
    // TARGET from L (which may be nullptr); does not become the current form.
    THtmlForm(ThtDocument* AMasterList, const TAttributeList* L);

    // Takes Ctrl into the form's controls.
    void InsertControl(TFormControlObj* Ctrl);
    // Makes Radio the only checked button of its group (named alike,
    // ignoring case); a button without a name forms no group.
    void DoRadios(TRadioButtonFormControlObj* Radio);
    void ResetControls();
    // The name=value lines of every control, disabled ones included; the
    // caller owns the list.
    std::unique_ptr<TStringList> GetFormSubmission() const;
    // Hands the lines of the enabled controls, and ButtonSubmission when
    // not empty, to the document's SubmitForm, which takes the list.
    void SubmitTheForm(const String& ButtonSubmission);
    // Gives each control the values of SL's lines that carry its name
    // (ignoring case): the n-th such line as its n-th value.
    void SetFormData(const TStringList& SL);
    // Measures every control on Canvas.
    void SetSizes(ThtMeasuringCanvas* Canvas);
    // An edit's Enter submits the form and is dropped; other keys pass.
    void ControlKeyPress(IFormControlWindow* Sender, Char& Key);
    // An arrow key on a radio button moves the checked state within its
    // group and is consumed; other keys go to the viewer.
    void AKeyDown(IFormControlWindow* Sender, uint16_t& Key, TShiftState Shift);

    ThtDocument* Document;
    String Method = L"Get";
    String Action;
    String Target;
    String EncType;
    TFormControlObjList ControlList;  // owns the controls
    int32_t NonHiddenCount = 0;

private:
    // The lines of Controls' submissions, of disabled ones too when WithDisabled.
    std::unique_ptr<TStringList> CollectLines(bool WithDisabled) const;
};

// The document's forms in creation order; owns them.
class THtmlFormList : public THtmlObjectList<THtmlForm> {};
