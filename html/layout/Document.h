// The document root and the classes the parser builds the tree of (blocks,
// list items, rules, pages and inline sections), with the interfaces
// through which layout reaches the viewer that shows the document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "frame/Classes.h"
#include "frame/SlotStore.h"
#include "frame/Types.h"
#include "html/css/BoxValues.h"
#include "html/css/StyleList.h"
#include "html/input/Attributes.h"
#include "html/layout/Cells.h"
#include "html/layout/FontRuns.h"
#include "html/layout/FormKinds.h"
#include "html/layout/Objects.h"
#include "html/layout/StyleElements.h"
#include "html/layout/ViewerEvents.h"

constexpr int32_t DefaultPixelsPerInch = 96;

// A colour as the document shows it for a kind of element (the document's
// ThemedColorToRGB).
using ThtColorMap = std::function<TColor(TColor, ThtStyleElement)>;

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

class ThvPanel;
class TWinControl;
class THtmlTable;

#ifdef _WIN32
// An IFRAME's nested viewer as its document holds it: a windowed control
// that loads a page. The viewer layer makes it.
class IFrameViewer {
public:
    virtual ~IFrameViewer() = default;
    virtual TWinControl* Control() = 0;
    // Loads the document at Url.
    virtual void Load(const String& Url) = 0;
    virtual TColor DefBackground() const = 0;
};
#endif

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
    // Whether the host takes OBJECT elements; when not, the parser steps
    // over their tags.
    virtual bool HandlesObjectTags() const = 0;
    // Asked for an OBJECT element's panel with the element's attribute
    // lines and its PARAM lines (name=value); WantPanel false drops it.
    virtual void ObjectTag(ThvPanel* Panel, const TStringList& Attributes, const TStringList& Params,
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
    // Follows Link as if it had been clicked (Enter on its tab stop).
    virtual void ActivateLink(const TUrlTarget& Link) = 0;
    // The left mouse button is down.
    virtual bool LeftButtonDown() const = 0;
    // The paint panel's client rectangle.
    virtual TRect PaintPanelClientRect() const = 0;
    // Filename as a full name, relative to CurrentFilename (the current
    // document when empty); empty for a name that may not be opened.
    virtual String HtmlExpandFilename(const String& Filename, const String& CurrentFilename) = 0;
#ifdef _WIN32
    // The module "res:" addresses are read from.
    virtual struct HINSTANCE__* ResourceInstance() const = 0;
#endif
    // The control the document is painted on.
    virtual TWinControl* PaintPanel() const = 0;
    // The viewer and each of its parents are visible.
    virtual bool ShowingOnScreen() const = 0;
    // The name of the document shown, or being parsed; empty for a text.
    virtual const String& CurrentFile() const = 0;
#ifdef _WIN32
    // The viewer of an IFRAME, owned by the paint panel and out of sight;
    // nullptr when the host makes none.
    virtual IFrameViewer* CreateIFrameControl() = 0;
    // Draws a copy of the whole page laid out for FormatWidth onto Canvas,
    // Width x Height, from YTop down: a nested frame's page drawn into its
    // host's.
    virtual void Draw(TCanvas* Canvas, int32_t YTop, int32_t FormatWidth, int32_t Width, int32_t Height) = 0;
    virtual int32_t VScrollBarPosition() const = 0;
#endif
    // Selects Palette (nullptr: the display palette) into Canvas as a
    // background palette and realizes it; answers the palette it replaced.
    virtual void* SelectCanvasPalette(TCanvas* Canvas, void* Palette) = 0;
    // The mouse moved over the form control Sender, at (X, Y) inside it.
    virtual void ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) = 0;
    // A key a form control leaves to the viewer's own key handling.
    virtual void FormControlKeyDown(uint16_t& Key, TShiftState Shift) = 0;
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
    bool PushNewProp(TElemSymb Sym, const TProperties* Properties, const TAttributeList* Attributes,
                     const String& APseudo);
    // Removes the top entry, never the defaults.
    void PopProp() {
        if (Count() >= 2) Delete(Count() - 1);
    }

    // Removes the innermost entry of Sym above the defaults, closing its
    // inline box when it has borders. The entries that stood above it
    // were opened inside it: they stay, and take again from the entry now
    // below them what they inherit, the defaults included.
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

// The form controls and link tab stops waiting for their tab order.
class TTabOrderList {
public:
    void Add(int32_t TabIndex, TFormControlObj* Control) { Insert({TabIndex, FArrivals++, Control, nullptr}); }
    void Add(int32_t TabIndex, IHtmlTabControl* Control) { Insert({TabIndex, FArrivals++, nullptr, Control}); }
    // Takes out the entry of Control (a form control or a tab stop).
    void Remove(const void* Control);
    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    void Clear() { FEntries.clear(); }
    // Gives the waiting controls their tab orders from 0, by tab index and
    // among equal ones by arrival, and empties the list.
    void AssignTabOrders();

private:
    struct TEntry {
        int32_t TabIndex;
        uint64_t Arrival;
        TFormControlObj* FormControl;
        IHtmlTabControl* TabControl;
    };
    void Insert(const TEntry& Entry);

    std::vector<TEntry> FEntries;  // in tab order
    uint64_t FArrivals = 0;
};

// One inline element with a border style: where it starts and ends in the
// source and, once converted, in the document's characters.
class ThtInlineRec : public TObject {
public:
    int32_t StartB = 0, EndB = 0;
    int32_t IDB = 0;  // the ID of the element's properties
    int32_t StartBDoc = 0, EndBDoc = 0;
    ThtMarginArray MargArray{};
};

// The document's inline boxes with borders or backgrounds.
class TInlineList : public THtmlObjectList<ThtInlineRec> {
public:
    explicit TInlineList(ThtDocument* AnOwner) : Owner(AnOwner) {}
    void Clear() {
        THtmlObjectList::Clear();
        NeedsConverting = true;
    }
    // The start or end character position of record I, converted from the
    // source indices when needed; 99999999 for an index outside the list.
    int32_t GetStartB(int32_t I);
    int32_t GetEndB(int32_t I);

    bool NeedsConverting = true;
    ThtDocument* Owner;

private:
    void ConvertPositions();
};

// The values of a page's forms, a list of name=value lines per form in
// page order.
using TFormData = TObjectList<TStringList>;

class ThtImageCache;
class TSelTextCount;

// The box values blocks read from their properties, the last few kept:
// blocks of one kind mostly have alike box slots, and a block whose slots,
// colour and default border colour are copies of a kept read's shares its
// values instead of copying the slots again.
class TBlockBoxSlots {
public:
    // Prop's box values (TProperties::GetVMarginArrayDefBorder with
    // DefaultColor), shared with the blocks that read alike.
    std::shared_ptr<ThtVMarginArray> Read(const std::shared_ptr<const TProperties>& Prop, const Variant& DefaultColor);
    void Clear();

private:
    struct TRead {
        std::shared_ptr<const TProperties> Source;  // whose slots were read
        Variant DefaultColor;
        std::shared_ptr<ThtVMarginArray> Values;  // changed by no block: one copies first
        uint64_t Key = 0;                          // of the slots and colours read (ReadKey)
    };
    static constexpr size_t Kept = 8;
    std::array<TRead, Kept> FReads;
    size_t FNext = 0;      // the one to replace next
    size_t FLastUsed = 0;  // the one read or made last
};

// The document: the top cell and every list shared across the page.
class ThtDocument : public TCell {
public:
    explicit ThtDocument(IHtmlViewer* Owner = nullptr);
    // The sections go first, while the id table they leave still stands.
    ~ThtDocument() override;
    // A print copy of T's sections and settings. It shares T's image cache
    // and inline boxes, and has no id table, style list or timer.
    static std::unique_ptr<ThtDocument> CreateCopy(const ThtDocument& T);

    // Prepares the document for a new page.
    virtual void Clear();
    // Makes ID a jump target at SourceIndex: an anchor the id table owns;
    // answers its index there.
    virtual int32_t AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex);
    // Records the start or the end of an inline box with borders or a
    // background at source index SIndex.
    void ProcessInlines(int32_t SIndex, const TProperties* Prop, bool Start);
    // Called by each section's AddSectionsToList, in document order.
    void AddToPositionList(TSectionBase* Section) { PositionList.Add(Section); }
    // The last section of the position list that starts at or above Pos;
    // nullptr, TopPos and Index untouched, when none does.
    TSectionBase* FindSectionAtPosition(int32_t Pos, int32_t& TopPos, int32_t& Index) const;
    // The document position of SourcePos; past the end, the document's Len.
    int32_t FindDocPos(int32_t SourcePos, bool Prev) const override;
    // The caret after the last character stands 15 pixels right of it.
    bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const override;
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
    // Appends the name=value lines of every form, in page order.
    void GetFormControlData(TFormData& FormData) const;
    // Restores the forms from FormData's lists, list i into form i; the
    // first failure ends the restoring quietly.
    void SetFormControlData(const TFormData& FormData);
    // The viewer as the sender of the events of forms; nullptr without one.
    TObject* OwnerObject() const;
    // Scrolls to Y; the controls show again where they are painted.
    void SetYOffset(int32_t Y);
    void HideControls();
    // AColor as the viewer's visual style shows it.
    TColor ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const;
    TColor ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const;

    // The link or picture under the mouse: a link changes its look while
    // it is there (when links are active), a picture its state.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;
    void LButtonDown(bool Down);
    // The mouse left the viewer.
    void CancelActives();

    // Hands the selected text of the sections to Collector, which is freed;
    // answers what its Terminate answers.
    int32_t CollectSelectedText(TSelTextCount* Collector);
    int32_t GetSelLength();
    // The selection into Buffer of BufSize characters with a terminator;
    // answers the characters written with it.
    int32_t GetSelTextBuf(Char* Buffer, int32_t BufSize);

    // Lays the page out for Width: tab orders, the cell, the animation
    // timer, the position list; answers the page's height.
    int32_t DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                    int32_t& ScrollWidth, int32_t& Curs) override;
    // Paints the page's part in ARect, the pictures last; answers the y
    // below the last section.
    int32_t Draw(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t Y, int32_t XRef,
                 int32_t YRef) override;
    // Form controls take part in tabbing once the viewer shows.
    void ActivateTabbingWhenShowing();
    // The animation timer's tick.
    void CheckGIFList(TObject* Sender);
#ifdef _WIN32
    // The picture of BMName: the cache's, else one the viewer's hooks, the
    // address itself, a file or a resource give, then cached. nullptr with
    // Delay when a hook will deliver it later, without Delay when there is
    // none. Transparent is the caller's wish and may change.
    ThtImage* GetTheImage(const String& BMName, ThtImageTransparency& Transparent, bool& FromCache, bool& Delay);
    // Fetches the page's background picture once.
    void GetBackgroundImage();
    // A picture a hook delayed arrives, as a stream or a bitmap; Reformat
    // asks for a new layout.
    void InsertImage(const String& Src, TStream* Stream, bool& Reformat);
    void InsertImage(const String& Src, TBitmap* Bitmap, TColor Color, ThtImageTransparency Transparent,
                     bool OwnsBitmap, bool& Reformat);
    // Serves entry Index of MissingImages and every later waiter for UName.
    void ResolveMissingImage(const String& UName, int32_t Index, bool Error, bool& Reformat);
    // The colours of the sunken frame around a missing picture.
    void GetBorder3DColors(TCanvas* Canvas, TColor& Light, TColor& Dark) const;
#endif

    TIDObjectList* IDNameList() const { return FIDNameList.get(); }
    bool IsCopy() const { return FIsCopy; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    // The page area while printing, else the paint panel.
    TRect ViewPort() const;
    void SetPageArea(const TRect& Value) { FPageArea = Value; }
    void SetPrinted(bool Value) { FPrinted = Value; }

    // The memory of the nodes, cells and font runs a parse makes
    // (TStoredObject, TFontObj::operator new). It is kept for the next page
    // and cut again from its start once all of them are freed. Declared
    // first, so that it goes last, after every member that might hold a
    // section.
    TSlotStore NodeStore;
    int32_t SelB = 0;  // the selection, as character positions
    int32_t SelE = 0;
    TSelTextCount* CB = nullptr;  // while the selection is collected
    int32_t ProgressStart = 100;  // the percentage that the end of parsing stands for
    IHtmlViewer* TheOwner = nullptr;
    THtmlPropStack FPropStack;  // lent to the parser for a parse
    bool FUseQuirksMode = false;
    std::unique_ptr<THtmlStyleList> Styles;
    bool StopTab = false;      // too many links for the tab order
    bool LinksActive = false;  // links react to the mouse
    std::shared_ptr<TInlineList> InlineList;  // shared with print copies
    TSectionBaseList PositionList{false};
    TDrawList DrawList;
    TTabOrderList TabOrderList;

    bool ShowImages = false;
    bool Printing = false;
    int32_t YOff = 0;
    bool YOffChange = false, XOffChange = false;
    bool NoPartialLine = false;
    bool PrintTableBackground = false, PrintBackground = false, PrintMonoBlack = false;
    int32_t PageBottom = 0;
    bool PageShortened = false;
    bool FirstPageItem = false;
    bool SkipDraw = false;
    bool NoOutput = false;
    int32_t TableNestLevel = 0;
    THtmlTable* PrintingTable = nullptr;  // the table whose header and footer rows a print run repeats
    bool InLogic2 = false;
    int32_t CycleNumber = 0;
    int32_t SectionCount = 0;  // the sections finished so far
    int32_t* FirstLineHtPtr = nullptr;  // receives the first baseline laid out while it is 0

    // What the parser keeps in the document while it reads.
    TFontStyles FCurrentStyle;
    THtmlForm* FCurrentForm = nullptr;  // the form new controls join
    bool FNoBreak = false;              // inside NOBR
    // The source positions' buffer of the last section finished, which the
    // next section fills instead of a buffer of its own.
    std::vector<int32_t> SpareSourcePositions;
    TNodePlacement LastNodePlacement;  // of the node made last, until Clear
    TObjectBoxValues LastObjectBoxes;  // of the object or form control made last from its kept entry, until Clear
    TSectionValues LastSectionValues;  // of the section made last, until Clear
    TScriptEvent ScriptEvent;

    TColor BackGround = 0;
    TNotifyEvent OnBackgroundChange;
    ThtImage* BackgroundImage = nullptr;  // the image cache's
    String BackgroundImageName;
    PtPositionRec BackgroundImagePosition{};
    bool BackgroundImageLoaded = false;
    String PreFontName;
    TColor HotSpotColor = 0;  // links
    TColor LinkVisitedColor = 0;
    TColor LinkActiveColor = 0;  // the link under the mouse

    ThtImageCache* ImageCache = nullptr;  // the viewer's
    std::vector<ThtImage*> AniList;       // the animated pictures shown
    std::unique_ptr<IHtmlTimer> Timer;    // made by the first layout
    TStringList MissingImages;            // names with the objects waiting for them
    THtmlFormList HtmlFormList;
    TFormControlObjList FormControlList{false};  // of every form
    TPanelObjList PanelList;
    ThtMap MapList;
    TLinkList LinkList;
    mutable TFontObj* ActiveLink = nullptr;    // the link under the mouse
    mutable TImageObj* ActiveImage = nullptr;  // the picture under the mouse that reacts to it
    TNotifyEvent ControlEnterEvent;            // a form control or link took the focus
    TWindowedControlCount WindowedControls;    // of the form controls and embedded objects
    TVerticalBoxValues VerticalBoxes;          // the blocks' last vertical box conversions
    TBlockBoxSlots BlockBoxSlots;              // the blocks' last box values read, until Clear

    // The viewer's hooks, handed on to the pictures, forms and panels.
    TGetBitmapEvent GetBitmap, GottenBitmap;
    TGetImageEvent GetImage, GottenImage;
    TExpandNameEvent OnExpandName;
    TObjectClickEvent ObjectClick;
    ThtObjectEvent ObjectFocus, ObjectBlur, ObjectChange;
    TFileBrowseEvent FileBrowse;
    TFormSubmitEvent SubmitForm;
    TPanelCreateEvent PanelCreateEvent;
    TPanelDestroyEvent PanelDestroyEvent;
    TPanelPrintEvent PanelPrintEvent;
    // As the viewer's; a change reaches every form control's window.
    ThtStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(ThtStyleElements Value);
    bool ShowDummyCaret = false;
    TLinkDrawnEvent LinkDrawnEvent;  // printing: each link drawn, for the page's link map
    int32_t LinkPage = 0;            // the page LinkDrawnEvent reports

protected:
    // Gives every form control that has a window the document's style elements.
    virtual void ApplyStyleElements();

    ThtStyleElements FStyleElements{htseFont, htseClient, htseBorder};
    std::unique_ptr<TIDObjectList> FIDNameList = std::make_unique<TIDObjectList>();
    bool FIsCopy = false;
    int32_t FPixelsPerInch = DefaultPixelsPerInch;
    TRect FPageArea{0, 0, 0, 0};
    bool FPrinted = false;

private:
    ThtDocument(const ThtDocument& T, IHtmlViewer* Owner);
    // The timer runs exactly while animated pictures are shown.
    void EnableTimer();
};

// The document's background picture when pictures are shown, else nullptr.
inline ThtImage* ShownBackground(const ThtDocument& Doc) { return Doc.ShowImages ? Doc.BackgroundImage : nullptr; }

// The document's resolution, the default without a document.
inline int32_t PixelsPerInchOf(const ThtDocument* Document) {
    return Document ? Document->PixelsPerInch() : DefaultPixelsPerInch;
}

#ifdef _WIN32
// What a request hook answers, by identity, for a picture that comes
// later (Delay) or not at all (No). Nobody reads, draws or frees them.
extern TStream* const DelayImageStream;
extern TStream* const NoImageStream;
extern TBitmap* const DelayImageBitmap;
extern TBitmap* const NoImageBitmap;
#endif

// What a block is built as: kinds whose construction differs.
enum TBlockKind { bkBlock, bkBody, bkTable, bkTableAndCaption };

// A CSS block box; its content is MyCell.
class TBlock : public TBlockBase {
public:
    TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
        : TBlock(Parent, Attributes, Prop, bkBlock) {}
    TBlock(TCellBasic* Parent, const TBlock& Source);
    ~TBlock() override;

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void AddSectionsToList() override;
    void Dump(int32_t Depth, String& Out) const override;
    ThtDisplayStyle OuterDisplay() const override;
    TBlock* AsBlock() override { return this; }

    // The width a border gets when its style is set and its width is not.
    virtual int32_t DefaultBorderWidth() const { return 3; }
    // The box values in pixels for a margin box AWidth wide, all but the
    // top and bottom margins; AutoCount receives how many of margin-left,
    // width and margin-right are "auto".
    virtual void ConvertMargins(int32_t AWidth, int32_t AHeight, int32_t& AutoCount);
    virtual void ContentMinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                                    int32_t AvailableHeight);
    // The content width in AWidth, resolving the "auto" side margins and
    // width; also stored as the width.
    virtual int32_t FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount);
    void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                     int32_t AvailableHeight) override;
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
    // The content in drawing order: negative z-indexes, zero, positive.
    void DrawSort();

    // Questions of position go to the content; a block not displayed has
    // no answer. Hit tests walk the drawing order backwards, so what is
    // drawn on top is hit first.
    bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const override;
    int32_t FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR, int32_t& CaretHt,
                       bool& Intext) const override;
    int32_t FindDocPos(int32_t SourcePos, bool Prev) const override;
    int32_t FindSourcePos(int32_t DocPos) const override;
    int32_t FindString(int32_t From, const String& ToFind, bool MatchCase) const override;
    int32_t FindStringR(int32_t From, const String& ToFind, bool MatchCase) const override;
    bool GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const override;
    // The content's answer; the block's TITLE when that gave none and the
    // point lies in the block's last drawn border box.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;
    bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) override;
    // A paragraph that ends inside the selection ends its copied text with
    // a line break.
    void CopySelectedText() override;
#ifdef _WIN32
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
    // Background, content and borders with the block's left at X and its
    // top at Y (document coordinates).
    void DrawBlock(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t Y, int32_t XRef,
                   int32_t YRef);
    void DrawTheList(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t XRef, int32_t YRef);
    virtual void DrawBlockBorder(TCanvas* Canvas, const TRect& BorderRect, const TRect& PaddingRect);
#endif

    // Once the content is complete: the top margin collapses with the
    // first in-flow child's and the bottom margin with the last one's,
    // unless a border, a height or the document itself stands between.
    void CollapseNestedMargins();

    // The box values as the properties give them, shared with print
    // copies and with blocks that read alike.
    const ThtVMarginArray& MargArrayO() const { return *FMargArrayO; }
    // MargArrayO to change: the block's own, copied first when shared.
    ThtVMarginArray& MargArrayOToChange();

    std::unique_ptr<TBlockCell> MyCell;
    String BlockTitle;
    ThtMarginArray MargArray{};  // the same in pixels
    bool HasBorderStyle = false;
    bool TopAuto = false;  // the margin was the paragraph default
    bool BottomAuto = false;
    bool BreakBefore = false, BreakAfter = false, KeepIntact = false;  // page-break styles
    bool HideOverflow = false;  // overflow: hidden cuts what is wider than the content
    ThtJustify Justify = Left;  // the block's own text-align
    int32_t ContentWidth = 0;
    int32_t ClearAddon = 0;  // the clearance above the block in the last layout
    int32_t TopP = 0;        // a positioned block's offsets
    int32_t LeftP = 0;
    int32_t ClientContentBot = 0;  // the bottom of the content box
    TRect MyRect{0, 0, 0, 0};      // the border box of the last draw, window coordinates
    ThtVisibilityStyle Visibility = viInherit;
    TSectionBaseList DrawList{false};  // MyCell's sections in drawing order, made by the first layout
    std::unique_ptr<TImageObj> BGImage;  // the background picture; nullptr for none
    PtPositionRec PRec{};                // where it lies and how it repeats
    bool NeedDoImageStuff = false;       // a layout pass asks for the picture to be tiled anew
    std::unique_ptr<ThtImage> TiledImage;  // the picture tiled over the padding box
    bool NoMask = false;                   // the tiled picture covers the padding box whole

protected:
    TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TBlockKind Kind);

    std::shared_ptr<ThtVMarginArray> FMargArrayO;  // never nullptr; changed only when not shared
    std::unique_ptr<TIndentManager> MyIMgr;  // floats and absolutely placed blocks lay out against their own
    TIndentManager* RefIMgr = nullptr;       // the manager of the cell such a block stands in

    // ConvertMargins' last conversion: a block is converted for its widths
    // and again in each layout pass, and without a percentage the room it
    // is given changes nothing. Its box values change only through
    // MargArrayOToChange, which drops it. Made at the first conversion.
    struct TConvertedBox {
        int32_t Width, Height, EmSize, ExSize, BorderWidth, PixelsPerInch;
        bool ReadsRoom;  // a value is a percentage of the width or height
        int32_t AutoCount;
        ThtMarginArray Pixels;  // all but the top and bottom margins, held within the page's limits
    };
    std::unique_ptr<TConvertedBox> FConverted;

    // The top margin against the preceding sibling, once, at creation;
    // OthersConverted: MargArray holds the other ids converted already.
    void CollapseAdjoiningMargins(bool OthersConverted);

private:
    // Content bottom B, or the top plus an explicit height.
    int32_t ContentBottom(int32_t B, int32_t AHeight) const;
#ifdef _WIN32
    // Sizes the background picture and starts its loading; a picture that
    // failed goes, one that did not is tiled before the next draw.
    void LayOutBackgroundImage(ThtMeasuringCanvas* Canvas);
    // Tiles the background picture, once it has come, over the padding
    // box of W x H; a picture that failed, or could not be tiled, goes.
    void TileBackgroundImage(int32_t W, int32_t H);
#endif
};

// The collapse of two adjoining margins.
int32_t CollapseMargins(int32_t A, int32_t B);

// The block of a list element.
class TListBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// The kind of list an item stands in; liAlone is an LI outside any list.
enum ThtListType { None, Ordered, Unordered, Definition, liAlone };

// The text of a numbered marker: the number, or its letter or roman
// numeral, and "."; empty for a letter or roman style whose number has no
// entry (below 1), and for the styles that draw a shape or nothing.
String ListMarkerText(ThtBulletStyle Style, int32_t Number);

// A list item: a block with a marker left of its first line of text.
class TBlockLI : public TBlock {
public:
    // Sy is the list's symbol; APlain marks a plain list; AIndexType the
    // list's TYPE character; AListNumb the item's number; ListLevel the
    // number of enclosing lists.
    TBlockLI(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TElemSymb Sy,
             bool APlain, Char AIndexType, int32_t AListNumb, int32_t ListLevel);
    TBlockLI(TCellBasic* Parent, const TBlockLI& Source);
    ~TBlockLI() override;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    // Notes the baseline of the item's first line of text in FirstLineHt.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
#ifdef _WIN32
    // The block, then the marker on the first line's baseline.
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif

    ThtListType ListType() const { return FListType; }
    int32_t ListNumb() const { return FListNumb; }
    ThtBulletStyle ListStyleType() const { return FListStyleType; }
    ThtFont* ListFont() const { return FListFont.get(); }
    void SetListFont(ThtFont* Value) { FListFont->Assign(Value); }

    std::unique_ptr<TImageObj> Image;  // the list-style-image picture
    int32_t FirstLineHt = 0;           // document y of the first line's baseline, 0 when none

private:
#ifdef _WIN32
    void DrawMarker(TCanvas* Canvas, int32_t X, int32_t YB);
#endif

    ThtListType FListType = None;
    int32_t FListNumb = 0;
    ThtBulletStyle FListStyleType = lbBlank;
    std::unique_ptr<ThtFont> FListFont;  // numbered markers' font, all markers' colour
};

// The BODY block: as wide as the document; its background belongs to the
// document and its borders are not painted.
class TBodyBlock : public TBlock {
public:
    // Static whatever the style says; its background colour and picture
    // become the document's.
    TBodyBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TBodyBlock(TCellBasic* Parent, const TBodyBlock& Source) : TBlock(Parent, Source) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
#ifdef _WIN32
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif
    // The body's TITLE applies anywhere in the document.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;
};

// A FIELDSET: a block with a thin grey border and padding unless its style
// gives others, and a LEGEND, laid out in FLegend, drawn over its top
// border, which is interrupted behind it.
class TFieldsetBlock : public TBlock {
public:
    TFieldsetBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TFieldsetBlock(TCellBasic* Parent, const TFieldsetBlock& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void AddSectionsToList() override;
    void Dump(int32_t Depth, String& Out) const override;

    // The wider of the legend's and the content's widths.
    void ContentMinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                            int32_t AvailableHeight) override;
    // The top margin (10 unless given) and padding grow so that they and
    // the border are as high as the legend, the border halfway down it.
    void ConvertMargins(int32_t AWidth, int32_t AHeight, int32_t& AutoCount) override;
    // The legend first, at the top of the content's column, then the block.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
#ifdef _WIN32
    // The legend, then the block with the legend's box left out of the
    // clip region; the clip region is whole again afterwards.
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif

    const TBlockCell* Legend() const { return FLegend.get(); }

    std::unique_ptr<TBlockCell> FLegend;
};

// The block of a horizontal rule; the rule is MyHRule, in MyCell.
class THRBlock : public TBlock {
public:
    using TBlock::TBlock;
    THRBlock(TCellBasic* Parent, const THRBlock& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    // The rule's width in the room between the block's frame, at least 15
    // (never more than the room); the rest goes left of it by Align. Also
    // gives the rule its thickness.
    int32_t FindWidth(ThtMeasuringCanvas* Canvas, int32_t AWidth, int32_t AHeight, int32_t AutoCount) override;

    ThtJustify Align = Centered;
    TSectionBase* MyHRule = nullptr;
};

// A horizontal rule: an engraved outline, a solid bar of a colour, or,
// with a CSS border style, only its block's borders.
class THorzLine : public TSectionBase {
public:
    // Reads ALIGN, COLOR, NOSHADE, SIZE and WIDTH; the width and the
    // thickness go into Prop (and the rule's own properties), where its
    // block, made next from Prop, finds them.
    THorzLine(TCellBasic* Parent, const TAttributeList* L, TProperties* Prop);
    THorzLine(TCellBasic* Parent, const THorzLine& Source);
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    // Takes the room beside the floats at Y; no cursor positions.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t AWidth,
                       int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
#ifdef _WIN32
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif
    // A copied selection has a line break where a rule stands.
    void CopySelectedText() override;

    int32_t VSize = 2;  // thickness in pixels
    TColor Color = 0x1FFFFFFF;  // clNone: no solid colour
    ThtJustify Align = Centered;
    bool UseDefBorder = true;  // no CSS border style: the engraved rule
    bool NoShade = false;
    bool BkGnd = false;
    int32_t Width = 0;   // from layout
    int32_t Indent = 0;  // x from the given x, from layout
};

// A page break.
class TPage : public TSectionBase {
public:
    TPage(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TPage(TCellBasic* Parent, const TPage& Source) : TSectionBase(Parent, Source) {}
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
#ifdef _WIN32
    // When printing, ends the page where the element stands.
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif
};

// Whether a line may break at a character.
enum ThtTextWrap : uint8_t { twNo, twYes, twSoft, twOptional };
// One per character; a short text's (a table cell's number, a link's word)
// in place, a longer one's in the document's store.
using ThtTextWrapArray = THtmlItemVector<ThtTextWrap, 24, TStoreAllocator<ThtTextWrap>>;

// Where a run of characters with consecutive source positions starts in a
// section's text, and the source position of its first character.
struct ThtIndexObj {
    int32_t Pos;
    int32_t Index;
};
using ThtIndexObjList = THtmlItemVector<ThtIndexObj, 1, TStoreAllocator<ThtIndexObj>>;

// The piece of one inline element's border and background that lies on
// one line. The first draw of the line measures it.
class ThtBorderRec : public TObject {
public:
    // Paints the piece moved by XOffset and up by YOffset; a side where
    // the element goes on to another line is left open.
    void DrawBorder(TCanvas* Canvas, int32_t XOffset, int32_t YOffset, bool Printing,
                    const ThtColorMap& ThemedColor) const;

    int32_t BStart = 0, BEnd = 0;  // the text indices of the first character and after the last
    bool OpenStart = false;        // the element began on an earlier line
    bool OpenEnd = false;          // and goes on to a later one
    TRect BRect{0, 0, 0, 0};       // the inner box, document coordinates; Right 0 until measured
    ThtMarginArray MargArray{};    // the element's box values
};
using ThtBorderRecList = THtmlObjectList<ThtBorderRec>;

// One laid-out line of a section.
class ThtLineRec : public TObject {
public:
    // Inline borders wait to be measured when the document has any.
    explicit ThtLineRec(const ThtDocument* SL);

    int32_t Start = 0;  // the index of the line's first character in the section's text
    int32_t SpaceBefore = 0, SpaceAfter = 0;  // leading and room for objects
    int32_t LineHt = 0;     // the tallest font on the line, or a spacer line's height
    int32_t LineImgHt = 0;  // the whole height, objects and floats met included
    int32_t Ln = 0;         // characters; 0 for a spacer line
    int32_t Descent = 0;
    int32_t LineIndent = 0;  // x of the first character from the section's X
    int32_t DrawXX = 0;
    int32_t DrawWidth = 0;  // the free width at the line's y
    int32_t DrawY = 0;
    int32_t Spaces = 0;  // full justification: the spaces that share Extra pixels
    int32_t Extra = 0;
    bool FirstDraw = false;
    bool Drawn = false;
    int32_t FirstX = 0;
    bool Shy = false;  // ends at a soft hyphen, drawn with a hyphen
    std::unique_ptr<ThtBorderRecList> BorderList;  // made on the first draw, when inline borders meet the line
};
using TLineRecList = THtmlObjectList<ThtLineRec>;

// The placeholders in a section's text.
constexpr Char FormControlChar = 2, ObjectChar = 4, LineBreakChar = 8;

// A run of inline content: text with one placeholder character for each
// object (4), form control (2) and line break (8), the break permission of
// each character, the font runs and the objects. The parser appends to it;
// ProcessText applies the white-space rules and seals it.
class TSection : public TSectionBase {
public:
    // AnURL is the link the text starts in (its URL may be empty);
    // FirstItem makes the text-indent apply to the first line.
    TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
             bool FirstItem);
    TSection(TCellBasic* Parent, const TSection& Source);
    ~TSection() override;

    // Whether a cell keeps a section without text, for its white space or
    // its clearing.
    bool KeptEmpty() const;
    // Whether a section made in Parent from Prop, without attributes or a
    // link, would be kept without text: a maker may then leave out one
    // that is sure to get none.
    static bool KeptEmpty(const TCellBasic& Parent, const TProperties& Prop);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    bool FindClearing(ThtClearStyle& Clr) const override;
    TSection* AsSection() override { return this; }
    // Also every line and the width range.
    void Dump(int32_t Depth, String& Out) const override;
    // Breaks the text into lines beside IMgr's floats, its left at X and
    // top at Y; answers the section's height.
    int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                       int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth,
                       int32_t& Curs) override;
#ifdef _WIN32
    // Paints the lines that meet ARect, the section's left at X; answers
    // the y below the section.
    int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                  int32_t YRef) override;
#endif
    // The pieces of the document's inline borders that lie on LR;
    // FirstDraw stays set when there are any, to measure them.
    void BuildBorderList(ThtLineRec& LR) const;
    // Whether what is wider than the section's cell is cut: a table
    // cell's own overflow decides, else the owning block's.
    bool HidesOverflow() const;
    // The narrowest width the text can take (its widest word) and the
    // widest (no line broken but at a BR).
    void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                     int32_t AvailableHeight) override;

    // ---- Questions of position, answered from the last layout and draw.
    // The position under document point (X, Y) and where its caret goes.
    int32_t FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR, int32_t& CaretHt,
                       bool& Intext) const override;
    // The x and line top of position Cursor; x is the line's left without
    // a canvas to measure on.
    bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const override;
    bool GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const override;
    // The link, form control or title under a drawn point; UrlTarg, when
    // set, is a new object the caller owns.
    ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                           TIDObject*& FormControl, String& ATitle) const override;
    bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) override;
    // Between document positions and source indices of the HTML text.
    int32_t FindSourcePos(int32_t DocPos) const override;
    int32_t FindDocPos(int32_t SourcePos, bool Prev) const override;
    // The first match at or after From; the last one ending before From.
    // Without MatchCase, ToFind is expected in lower case.
    int32_t FindString(int32_t From, const String& ToFind, bool MatchCase) const override;
    int32_t FindStringR(int32_t From, const String& ToFind, bool MatchCase) const override;
    // Appends the selected part of the text to the document's collector.
    void CopySelectedText() override;

    // ---- Measuring; Start is an index into the text.
    // Width (with italic overhang) and height of N characters, objects
    // included; RemoveSpaces leaves out trailing spaces and line breaks.
    TSize FindTextSize(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, bool RemoveSpaces) const;
    // Width of N characters without italic overhang, objects included.
    int32_t FindTextWidthA(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N) const;
    // How many of at most Max characters from Start fit in Width.
    int32_t FindCountThatFits(ThtMeasuringCanvas* Canvas, int32_t Width, int32_t Start, int32_t Max) const;
    // A space, placeholder, "?", "-" not before a digit, or CJK and later;
    // not the first half of a surrogate pair. A slash is none: browsers
    // break no path or address at its slashes.
    bool IsBreakChar(int32_t I) const;
    // True when the characters at I and I + 1 are the halves of one
    // surrogate pair, which nothing puts apart.
    bool PairAt(int32_t I) const {
        return I >= 0 && I + 1 < Len && IsHighSurrogate(BuffS[static_cast<size_t>(I)]) &&
               IsLowSurrogate(BuffS[static_cast<size_t>(I + 1)]);
    }

    virtual void AddChar(Char C, int32_t Index);
    virtual void AddTokenObj(TTokenObj& T);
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
    // the document's current form; nullptr, nothing added, when the
    // element needs a windowed control and the document holds all it may.
    TFormControlObj* AddFormControl(TElemSymb Which, ThtDocument* AMasterList, const TAttributeList* L,
                                    TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    // A file input's browse button after its Edit, which loses its value.
    void AddBrowseButton(TEditFormControlObj& Edit, ThtDocument* AMasterList, const TAttributeList* L,
                         TCellBasic* ACell, int32_t Index, const TProperties* Prop);
    // An image input stands in the text as its picture, which it is linked
    // with; it is none of the section's form controls.
    TFormControlObj* AddImageInput(ThtDocument* AMasterList, const TAttributeList* L, TCellBasic* ACell, int32_t Index,
                                   const TProperties* Prop, TWindowedControlClaim Claim);
    // Room for N source positions.
    void Allocate(int32_t N);
    // Applies the white-space rules, then Finish.
    virtual void ProcessText(int32_t TagIndex);
    // Seals the text: the break entry of the terminator, the source
    // position runs, the section's number.
    void Finish();
    // Removes the character at 1-based index I with its break entry and
    // source position; later runs and objects move back by one.
    void RemoveChar(int32_t I);
    const ThtIndexObj& GetIndexObj(int32_t I) const { return SIndexList[static_cast<size_t>(I)]; }
    // Detaches a section that is about to be freed from the document's
    // link list and id table.
    void CheckFree();

    // Characters were added and not yet processed.
    bool HoldsBuildingData() const { return !XP.empty(); }
    ThtWhiteSpaceStyle WhiteSpace() const { return WhiteSpaceStyle; }
    const String& Text() const { return BuffS; }
    const Char* Buff() const { return BuffS.c_str(); }
    // The source position of each character of the finished text.
    std::vector<int32_t> SourceIndices() const;
    const ThtIndexObjList& IndexRuns() const { return SIndexList; }

    bool BreakWord = false;   // a line may break at any character
    int32_t DrawWidth = 0;
    int32_t FLPercent = 0;    // the text-indent in percent (at most 90), else 0
    int32_t LineHeight = -1;  // pixels; -1 when not given
    TSize StoredMin{0, 0}, StoredMax{0, 0};
    int32_t SectionNumber = 0;  // 1 for the document's first finished section
    int32_t ThisCycle = 0;
    ThtTextWrapArray Brk;  // one per character; once finished one more for the terminator
    TLineRecList Lines;
    TSizeableObjList Images;                  // the objects of the 4s, in text order
    TFormControlObjList FormControls{false};  // the controls of the 2s; their forms own them
    bool AnchorName = false;
    TFontList Fonts;  // at least one run, the first at 0
    ThtJustify Justify = Left;
    int32_t TextWidth = 0;
    ThtWhiteSpaceStyle WhiteSpaceStyle = wsNormal;
    int32_t FirstLineIndent = 0;

protected:
    // Starts with white space Initial, which Prop's white-space overrides.
    TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
             bool FirstItem, ThtWhiteSpaceStyle Initial);
    // The white space a section made in Document from Prop starts with.
    static ThtWhiteSpaceStyle InitialWhiteSpace(const ThtDocument* Document, const TProperties* Prop,
                                                ThtWhiteSpaceStyle Initial);
    // Read's values from Prop, at Read's start.
    TSectionValues ReadValues(const TProperties& Prop, TSectionValues Read) const;

    String BuffS;
    ThtIndexObjList SIndexList;
    std::vector<int32_t> XP;  // the source position of each character while building

private:
    // The text from Pos on is in run F: a link run joins the document's
    // link list and takes its link-state fonts.
    void JoinLinkList(TFontObj* F, const TProperties* Prop);
    // The last run when it starts at the end, else a new run there.
    TFontObj* RunAtEnd(const TProperties* Prop);
    TSizeableObj* PlaceObject(TSizeableObj* Obj, int32_t Index);
    // Text with the source position of each of its characters, unless the
    // element it is in hides it.
    void AddText(std::wstring_view Text, const int32_t* Indices);
    void AppendText(std::wstring_view Text, const int32_t* Indices, const TProperties* P);
    // Frees the source positions; their buffer, when the larger, becomes
    // the document's spare.
    void ReleaseSourcePositions();
    // Removes the characters at the ascending indices Remove in one pass,
    // keeping every parallel structure in step.
    void RemoveChars(const std::vector<int32_t>& Remove);
    void CollapseWhiteSpace();
    // The spaces CollapseWhiteSpace takes out of a text that holds any.
    void RemoveCollapsedSpaces();
    void AppendFinalSpace();
    void RemoveRunsFromLinkList();

    // The object at I: the image when there is one, else the form control;
    // nullptr for text, whose characters up to the next object are Ahead.
    TFloatingObj* ObjectAt(int32_t I, int32_t& Ahead) const;
    template <class TOnText, class TOnObject>
    void WalkText(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, TOnText OnText, TOnObject OnObject) const;
    void SizeObjects(ThtMeasuringCanvas* Canvas, bool FormControlsToo, int32_t AvailableWidth,
                     int32_t AvailableHeight, int32_t& Min, int32_t& Max);
    int32_t MeasureWord(ThtMeasuringCanvas* Canvas, int32_t Start, int32_t N, bool RemoveSpaces) const;
    void SelectRunFont(ThtMeasuringCanvas* Canvas, TFontObj* Run) const;

    // Where the lines were last broken: the layout pass, the canvas, the
    // section's left and width, and the edges, level all the way down.
    struct TLinesKey {
        int32_t Cycle;
        const ThtMeasuringCanvas* Canvas;
        int32_t X, AWidth, Left, Right;
        bool operator==(const TLinesKey&) const = default;
    };
    std::optional<TLinesKey> FLinesKey;  // none when the lines may not simply move
    int32_t FLinesMaxWidth = 0;          // the width the last breaking answered
    // The lines as they were broken, moved to top Y.
    void MoveLines(int32_t Y, int32_t& Curs);
    // The link runs among the characters Start..End-1 lie on a line at Y.
    void SetRunsY(int32_t Start, int32_t End, int32_t Y);
    int32_t BreakLines(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t AWidth, int32_t AHeight,
                       int32_t BlHt, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs);

    // The state of one layout pass.
    struct TLayoutPass;
    int32_t DoDrawLogic(TLayoutPass& Pass);
    int32_t FitLine(TLayoutPass& Pass, int32_t Start, int32_t Max, int32_t& ObjHt);
    int32_t PlaceLineObject(TLayoutPass& Pass, TFloatingObj* Obj, int32_t P, int32_t Y, int32_t& XX,
                            int32_t& Width, int32_t Count, int32_t& FloatCount, int32_t& ObjHt);
    void DoLineLogic(TLayoutPass& Pass, ThtLineRec* LR, int32_t N, bool LastLine);
    int32_t CountJustifySpaces(int32_t Start, int32_t N) const;

    // The state of one draw pass.
    struct TDrawPass;
    void DrawLine(TDrawPass& Pass, int32_t I);
    void DrawTheText(TDrawPass& Pass, int32_t I);
    void DrawObject(TDrawPass& Pass, ThtLineRec& LR, TFloatingObj& Obj, TFontObj& F, int32_t& XX, bool& NewY);
    void DrawFormControl(TDrawPass& Pass, ThtLineRec& LR, TFormControlObj& Ctl, TFontObj& F, int32_t& XX,
                         bool& NewY);
    // Characters of one font drawn in one call.
    struct TTextRun {
        int32_t P, Count;
        bool EndsLine, Selected, LastLine;
    };
    void DrawTextRun(TDrawPass& Pass, ThtLineRec& LR, TFontObj& F, const TTextRun& Run, int32_t& XX, bool& NewY,
                     int32_t& Base);
    bool IsSelected(const TDrawPass& Pass, int32_t P, int32_t& Limit) const;
    void AddToDrawRect(const TRect& R);
    String HyphenString(int32_t P, int32_t N) const;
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
