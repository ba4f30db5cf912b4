// The document root and the classes the parser and the section layer build
// the tree of, as far as their own parts of the system have come: what is
// not yet laid out or drawn here keeps its arguments in plain fields (see
// StandIns.cpp) so that a parsed tree stays whole and can be walked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "html/css/StyleList.h"
#include "html/layout/Attributes.h"
#include "html/layout/Cells.h"
#include "html/layout/Objects.h"

constexpr int32_t DefaultPixelsPerInch = 96;

// The colours a style element takes from the active visual style.
enum ThtStyleElement { htseFont, htseClient, htseBorder };

// The printing state of a table whose header or footer rows repeat on
// every page; the table hands it to the viewer's print loop.
enum TTablePartType { Normal, DoHead, DoBody1, DoBody2, DoBody3, DoFoot };
class TTablePartRec : public TObject {
public:
    TTablePartType TablePart = Normal;
    int32_t PartStart = 0;
    int32_t PartHeight = 0;
    int32_t FootHeight = 0;
};

// The document's animation timer; the viewer makes it.
class IHtmlTimer {
public:
    virtual ~IHtmlTimer() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual uint32_t Interval() const = 0;  // milliseconds
    virtual void SetInterval(uint32_t Value) = 0;
};

// The place of a link in the tab order: a control the viewer keeps off
// screen on its paint panel.
class IHtmlTabControl {
public:
    virtual ~IHtmlTabControl() = default;
    virtual void SetTabOrder(int32_t Value) = 0;
};

class ThvPanel;

// What the parser and the document ask of the viewer that owns them.
class IHtmlViewer {
public:
    virtual ~IHtmlViewer() = default;
    // Reports parsing progress.
    virtual void htProgress(int32_t Percent) = 0;
    // The stream of a linked resource, nullptr when there is none;
    // PathOfUrl receives the folder it came from.
    virtual void htStreamRequest(String& Url, TStream*& Stream, String& PathOfUrl) = 0;
    // The stream of Url is no longer needed.
    virtual void htStreamRequested(const String& Url, TStream* Stream) = 0;
    // The code page of the document being parsed.
    virtual void SetCodePage(int32_t Value) = 0;
    // The default page margins, in pixels.
    virtual int32_t MarginWidth() const = 0;
    virtual int32_t MarginHeight() const = 0;
    // Asked for an OBJECT element's panel; WantPanel false drops it.
    virtual void ObjectTag(ThvPanel* Panel, const TAttributeList& Attributes, const TStringList& Params,
                           bool& WantPanel) = 0;

    // AColor as the active visual style shows AStyleElement, and that as
    // an RGB colour.
    virtual TColor ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const = 0;
    virtual TColor ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const = 0;
    // The table part the print loop draws next; nullptr outside printing.
    virtual TTablePartRec* TablePartRec() const = 0;
    virtual void SetTablePartRec(TTablePartRec* Value) = 0;
    // Repaints the paint panel.
    virtual void InvalidatePaintPanel() = 0;
    // Whether focused links and controls get a focus frame.
    virtual bool ShowFocusRect() const = 0;
    // A new timer, disabled, calling OnTimer every Interval milliseconds
    // once enabled.
    virtual std::unique_ptr<IHtmlTimer> CreateTimer(uint32_t Interval, TNotifyEvent OnTimer) = 0;
    // A tab stop whose focus and keys go to the link run Link.
    virtual std::unique_ptr<IHtmlTabControl> CreateTabControl(TFontObj* Link) = 0;
};

// The properties of the open elements while a document is parsed: index 0
// holds the document's defaults, the last the innermost element. The
// stack holds at most MaxDepth elements above the defaults, inline ones
// included, so that closing one misnested element re-derives a bounded
// number of entries.
class THtmlPropStack : public TPropStack {
public:
    static constexpr int32_t MaxDepth = 256;

    // The innermost element's code page; Windows-1252 before any element.
    int32_t CodePage() const { return Count() ? Last()->CodePage() : 1252; }
    // True when MaxDepth elements are open: an element opened now gets no
    // entry of its own, and its content joins the enclosing element.
    bool Full() const { return Count() > MaxDepth; }
    // Pushes the properties of an opening element Sym: inherited from the
    // top entry, then the document's rules for it with Attributes (class,
    // id, title) and Properties (its style attribute's declarations), both
    // may be nullptr and stay the caller's. False, nothing pushed, when the
    // stack is Full.
    bool PushNewProp(TElemSymb Sym, TProperties* Properties, const TAttributeList* Attributes,
                     const String& APseudo);
    // Removes the top entry, never the defaults.
    void PopProp() {
        if (Count() >= 2) Delete(Count() - 1);
    }

    // Removes the innermost entry of Sym above the defaults, closing its
    // inline box when it has borders. The entries that stood above it
    // were opened inside it: they stay, and take again from the entry now
    // below them what they inherit (not when the closed element was the
    // outermost one).
    void PopAProp(TElemSymb Sym);

    ThtDocument* Document = nullptr;
    int32_t SIndex = -1;  // the tokenizer's source index; -1 before reading starts
};

// The document's style list: a stored ":hover" rule makes links active.
class THtmlStyleList : public TStyleList {
public:
    explicit THtmlStyleList(ThtDocument* ADocument);

    ThtDocument* Document;

protected:
    void NoteHoverRule(bool Value) override;
};

// A SCRIPT element's name, type, source and text, for the viewer's host.
using TScriptEvent = std::function<void(TObject* Sender, const String& Name, const String& ContentType,
                                        const String& Src, const String& Script)>;

class TFontObj : public TFontObjBase {
public:
    int32_t Pos = 0;  // the first character of the run in its section
    String Title;
};

// The font runs of one section, in text order; owns them.
class TFontList : public TFontObjBaseList {
public:
    using TFontObjBaseList::TFontObjBaseList;
};

// Every run of the document that belongs to a link, in document order;
// the sections own them.
class TLinkList : public TFontList {
public:
    TLinkList() : TFontList(false) {}
};

// The document: the top cell, its id table and its selection.
class ThtDocument : public TCell {
public:
    ThtDocument();
    ~ThtDocument() override;

    // Makes ID a jump target at SourceIndex: an anchor the id table owns.
    virtual void AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex);
    // Records the start or the end of an inline box with borders or a
    // background at source index SIndex.
    void ProcessInlines(int32_t SIndex, const TProperties* Prop, bool Start);
    // Called by each section's AddSectionsToList, in document order.
    void AddToPositionList(TSectionBase* Section) { PositionList.Add(Section); }
    // Forgets the panels and form controls made so far (a BODY start tag
    // arrived while the body was still empty).
    void ClearLists();
    // Sets the page's background colour and tells OnBackgroundChange.
    void SetBackground(TColor ABackground);
    // Names the page's background picture; it is fetched later.
    void SetBackgroundImage(const String& Name, const PtPositionRec& APrec);
    // A new page's default fonts, colours and margins, set before it is
    // parsed: the style list's defaults and the font-size steps.
    void SetFonts(const String& Name, const String& PreName, int32_t ASize, TColor AColor, TColor AHotSpot,
                  TColor AVisitedColor, TColor AActiveColor, TColor ABackground, bool LnksActive,
                  bool LinkUnderLine, int32_t ACodePage, TFontCharset ACharSet, int32_t MarginHeight,
                  int32_t MarginWidth);

    TIDObjectList* IDNameList() const { return FIDNameList.get(); }
    bool IsCopy() const { return FIsCopy; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    TRect ViewPort() const { return FViewPort; }
    void SetViewPort(const TRect& Value) { FViewPort = Value; }

    int32_t SelB = 0;  // the selection, as character positions
    int32_t SelE = 0;
    int32_t ProgressStart = 100;  // the percentage that the end of parsing stands for
    IHtmlViewer* TheOwner = nullptr;
    THtmlPropStack FPropStack;  // lent to the parser for a parse
    bool FUseQuirksMode = false;
    std::unique_ptr<THtmlStyleList> Styles;
    bool StopTab = false;      // too many links for the tab order
    bool LinksActive = false;  // links react to the mouse
    struct TInlineMark {
        int32_t SIndex;
        const TProperties* Prop;
        bool Start;
    };
    std::vector<TInlineMark> InlineMarks;  // kept by ProcessInlines until inline boxes are built
    TSectionBaseList PositionList{false};
    TDrawList DrawList;

    // What the parser keeps in the document while it reads.
    TFontStyles FCurrentStyle;
    THtmlForm* FCurrentForm = nullptr;  // the form new controls join
    bool FNoBreak = false;              // inside NOBR
    TScriptEvent ScriptEvent;

    TColor BackGround = 0;
    TNotifyEvent OnBackgroundChange;
    String BackgroundImageName;
    PtPositionRec BackgroundImagePosition{};
    bool BackgroundImageLoaded = false;
    String PreFontName;
    TColor HotSpotColor = 0;  // links
    TColor LinkVisitedColor = 0;
    TColor LinkActiveColor = 0;  // the link under the mouse

    THtmlFormList HtmlFormList;
    TFormControlObjList FormControlList{false};  // of every form
    TPanelObjList PanelList;
    ThtMap MapList;
    TLinkList LinkList;

protected:
    std::unique_ptr<TIDObjectList> FIDNameList = std::make_unique<TIDObjectList>();
    bool FIsCopy = false;
    int32_t FPixelsPerInch = DefaultPixelsPerInch;
    TRect FViewPort{0, 0, 0, 0};
};

// A CSS block box; its content is MyCell.
class TBlock : public TBlockBase {
public:
    TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TBlock(TCellBasic* Parent, const TBlock& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void AddSectionsToList() override;
    void Dump(int32_t Depth, String& Out) const override;

    // Once the content is complete: the top margin collapses with the
    // first in-flow child's and the bottom margin with the last one's,
    // unless a border, a height or the document itself stands between.
    void CollapseNestedMargins();

    std::unique_ptr<TBlockCell> MyCell;
    ThtVMarginArray MargArrayO;  // the box values as the properties give them
    ThtMarginArray MargArray{};  // the same in pixels
    bool TopAuto = false;
    bool BottomAuto = false;
    int32_t LeftP = 0;  // the content's document position
    int32_t TopP = 0;
    int32_t ContentWidth = 0;
    ThtJustify Justify = Left;  // the block's own text-align
};

// The collapse of two adjoining margins.
int32_t CollapseMargins(int32_t A, int32_t B);

// The block of a list element.
class TListBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// A list item; its cell may end in a block whose margin is dropped.
class TBlockLI : public TBlock {
public:
    // Sy is the list's symbol; AIndexType the numbering of an OL ("A",
    // "I", "a", "i", else decimal); AListNumb the item's number.
    TBlockLI(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TElemSymb Sy,
             bool APlain, Char AIndexType, int32_t AListNumb, int32_t ListLevel);
    TBlockLI(TCellBasic* Parent, const TBlockLI& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    TElemSymb FListSym = OtherChar;
    bool FPlain = false;
    Char FIndexType = 0;
    int32_t FListNumb = 0;
    int32_t FListLevel = 0;
};

// The BODY block; its background belongs to the document.
class TBodyBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// A FIELDSET: a block drawn with a border, its legend in FLegend.
class TFieldsetBlock : public TBlock {
public:
    TFieldsetBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TFieldsetBlock(TCellBasic* Parent, const TFieldsetBlock& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void AddSectionsToList() override;
    void Dump(int32_t Depth, String& Out) const override;

    std::unique_ptr<TBlockCell> FLegend;
};

// The block of a horizontal rule; the rule is MyHRule, in MyCell.
class THRBlock : public TBlock {
public:
    using TBlock::TBlock;
    THRBlock(TCellBasic* Parent, const THRBlock& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    ThtJustify Align = Centered;
    TSectionBase* MyHRule = nullptr;
};

// A horizontal rule.
class THorzLine : public TSectionBase {
public:
    THorzLine(TCellBasic* Parent, const TAttributeList* L, const TProperties* Prop);
    THorzLine(TCellBasic* Parent, const THorzLine& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;

    ThtJustify Align = Centered;
};

// A page break.
class TPage : public TSectionBase {
public:
    TPage(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TPage(TCellBasic* Parent, const TPage& Source) : TSectionBase(Parent, Source) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// Whether a line may break at a character.
enum ThtTextWrap : uint8_t { twNo, twYes, twSoft, twOptional };

// A run of inline content. While the parser builds it, it holds the
// characters with their source positions; ProcessText makes them its
// text. An object takes the character 4 in it, a form control 2.
class TSection : public TSectionBase {
public:
    TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
             bool FirstItem);
    TSection(TCellBasic* Parent, const TSection& Source);
    ~TSection() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    bool FindClearing(ThtClearStyle& Clr) const override;
    void Dump(int32_t Depth, String& Out) const override;

    void AddChar(Char C, int32_t Index);
    void AddTokenObj(TTokenObj& T);
    // A line may break after the last character (WBR).
    void AddOpBrk();
    // Starts a font run at the current end.
    void ChangeFont(const TProperties* Prop);
    // Starts (IsHRef) or ends a link run at the current end.
    void HRef(bool IsHRef, ThtDocument* List, const TUrlTarget* AnURL, const TAttributeList* Attributes,
              const TProperties* Prop);
    // An IMG, PANEL, IFRAME, PROGRESS or METER object at the current end.
    TSizeableObj* AddImage(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    TSizeableObj* AddPanel(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    TSizeableObj* AddFrame(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    TSizeableObj* AddProgress(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    TSizeableObj* AddMeter(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    // An OBJECT element's panel, in the document's panel list but not yet
    // placed; AddPanel1 places it at the current end.
    TPanelObj* CreatePanel(const TAttributeList* L, TCellBasic* ACell, const TProperties* Prop);
    void AddPanel1(TPanelObj* PO, int32_t Index);
    // The control of an INPUT, SELECT or TEXTAREA at the current end, in
    // the document's current form.
    TFormControlObj* AddFormControl(TElemSymb Which, ThtDocument* AMasterList, const TAttributeList* L,
                                    TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    // Makes the collected characters the section's text.
    void ProcessText(int32_t TagIndex);
    // Detaches a section that is about to be freed from the document's
    // link list and id table.
    void CheckFree();
    bool HoldsBuildingData() const { return !SIndexList.empty(); }
    ThtWhiteSpaceStyle WhiteSpace() const { return FWhiteSpace; }
    void SetWhiteSpace(ThtWhiteSpaceStyle Value) { FWhiteSpace = Value; }
    const String& Text() const { return BuffS; }

    bool AnchorName = false;
    TFontList Fonts;                          // at least one run, the first at 0
    TSizeableObjList Images;                  // the objects of the 4s, in text order
    TFormControlObjList FormControls{false};  // the controls of the 2s; their forms own them
    std::vector<ThtTextWrap> Brk;             // one per character

protected:
    // Starts with white space Initial, which Prop's white-space overrides.
    TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
             bool FirstItem, ThtWhiteSpaceStyle Initial);

    String BuffS;                       // the text
    std::vector<int32_t> SIndexList;    // source positions of characters not yet processed
    String Building;                    // characters not yet processed
    ThtWhiteSpaceStyle FWhiteSpace = wsNormal;

private:
    // The run that starts at the current end: the last one when nothing
    // followed it, else a new one.
    TFontObj* RunAtEnd();
    TSizeableObj* PlaceObject(TSizeableObj* Obj, int32_t Index);
    void RemoveRunsFromLinkList();
};

// PRE content and plain text: a section that keeps its white space.
class TPreFormated : public TSection {
public:
    TPreFormated(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
                 bool FirstItem)
        : TSection(Parent, Attr, Prop, AnURL, FirstItem, wsPre) {}
    TPreFormated(TCellBasic* Parent, const TPreFormated& Source) : TSection(Parent, Source) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};
