// The HTML viewer control: one document drawn on a panel between two scroll
// bars, with its timers, history and visited links.
#pragma once

#include <memory>
#include <vector>

#include "frame/ExtCtrls.h"
#include "frame/StdCtrls.h"
#include "html/pictures/ImageCache.h"
#include "html/viewer/History.h"
#include "html/viewer/Loading.h"
#include "html/viewer/Printing.h"
#include "html/viewer/ScrollArrangement.h"
#include "html/viewer/ViewerBase.h"

class THtmlViewer;
class ThtPrinter;
class TMetaFilePrinter;

enum THtmlViewerOption {
    htOverLinksActive, htNoLinkUnderline, htPrintTableBackground, htPrintBackground, htPrintMonochromeBlack,
    htShowDummyCaret, htShowVScroll, htNoWheelMouse, htNoLinkHilite, htNoFocusRect, htAllowHotSpotDblClick
};
using THtmlViewerOptions = TSet<THtmlViewerOption, 16>;
enum THTMLBorderStyle { htFocused, htNone, htSingle };

enum THtmlViewerStateBit {
    vsBGFixed, vsDontDraw, vsCreating, vsProcessing, vsLocalImageCache, vsHotSpotAction, vsMouseScrolling,
    vsLeftButtonDown, vsMiddleScrollOn, vsHiliting
};
using THtmlViewerState = TSet<THtmlViewerStateBit, 16>;
enum ThtRetextMode { rtmNone, rtmRetext, rtmNewText };

// The events of the viewer itself.
using TCreateIFrameControlEvent = std::function<TViewerBase*(TObject* Sender, TComponent* Owner)>;
using TFilenameExpanded = std::function<void(TObject* Sender, String& Filename)>;
using THotSpotClickEvent = std::function<void(TObject* Sender, const String& SRC, bool& Handled)>;
using THotSpotEvent = std::function<void(TObject* Sender, const String& SRC)>;
using TGetStreamEvent = std::function<void(TObject* Sender, const String& SRC, TStream*& Stream)>;
using TLinkDrawnEvent = std::function<void(TObject* Sender, int32_t Page, const String& Url, const String& Target,
                                           const TRect& ARect)>;
using TMetaRefreshType = std::function<void(TObject* Sender, int32_t Delay, const String& URL)>;
using ThtmlPagePrinted = std::function<void(TObject* Sender, THtmlViewer* HFViewer, int32_t NumPage,
                                            bool LastPage, int32_t& XL, int32_t& XR, bool& StopPrinting)>;
// What a right click hit: the link, the picture with the point inside it,
// the word. The viewer frees it after OnRightClick.
class TRightClickParameters : public TObject {
public:
    String URL;
    String Target;
    TImageObj* Image = nullptr;
    int32_t ImageX = 0;
    int32_t ImageY = 0;
    String ClickWord;
};
using TRightClickEvent = std::function<void(TObject* Sender, TRightClickParameters* Parameters)>;
using TLoadHistoryItem = std::function<void(TObject* Sender, ThvHistoryItem* HI, bool& Handled)>;
using TSectionMouseClickEvent = std::function<void(TObject* Sender, TSectionBase* Obj, TMouseButton Button,
                                                   TShiftState Shift, int X, int Y, int IX, int IY)>;
using TSectionMouseMoveEvent =
    std::function<void(TObject* Sender, TSectionBase* Obj, TShiftState Shift, int X, int Y, int IX, int IY)>;

// The panel the viewer draws its document on.
class TPaintPanel : public TCustomPanel {
public:
    // The panel of Viewer, owned by AOwner.
    TPaintPanel(TComponent* AOwner, THtmlViewer* Viewer);

    THtmlViewer* ParentViewer() const { return FViewer; }

protected:
    void Dispatch(TMessage& Message) override;
    // Paints the clip rectangle off screen, then copies it at once.
    void Paint() override;

private:
    THtmlViewer* FViewer;
};

// A bitmap waiting in the viewer's queue of inserted pictures, with how
// the document is to take it.
class ThtBitmapToInsert : public TObject {
public:
    TBitmap* Bitmap = nullptr;
    TColor Color = -1;  // the transparent colour, -1 for none
    ThtImageTransparency Transparent = itrNone;
    bool OwnsBitmap = false;
};

// An abstract frame owner of a viewer: a viewer made by one remembers it.
class THtmlFrameBase : public ThtControlBase {
public:
    using ThtControlBase::ThtControlBase;
    virtual void Reload() = 0;
};

class ThtTabControl;

class THtmlViewer : public THtBase, public IHtmlViewer {
    friend class ThtTabControl;  // hands on the keys a link's tab stop does not take

public:
    explicit THtmlViewer(TComponent* Owner);
    ~THtmlViewer() override;
    TViewerBase* CreateCopy(TComponent* Owner) const override;

    // Empties the viewer: no document, no file, bars hidden; nothing while
    // a load runs. The history stays.
    virtual void Clear();
    // Readies the document for a new page: an image cache of its own
    // when it has none, aged; the defaults.
    virtual void PrepareNewDocument();
    // Hands the default fonts, colours and margins to the document.
    void ApplyDocumentDefaults();
    // Sets or clears vsProcessing and tells OnProcessing of a change.
    void SwitchProcessing(bool Value);
    // Also while printing: loads, Clear and Print wait until it ends.
    bool InProcessing() const { return FViewerState.Contains(vsProcessing) || FPrintRun; }
    void ChangeViewerState(THtmlViewerStateBit Flag, bool Value);
    THtmlViewerState ViewerState() const { return FViewerState; }

    THtmlViewerOptions HtOptions() const { return FOptions; }
    void SetHtOptions(THtmlViewerOptions Value);
    THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(THTMLBorderStyle Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    // A single border while focused (htFocused), always (htSingle) or none.
    void UpdateBorder();
    // Hides the form controls (the next paint shows them in place) and repaints.
    void Repaint();
    // Writing the cursor value 2 stores crIBeam.
    void SetCursor(TCursor Value);
    // Asks for the document to be parsed again (Value raises a pending
    // request, never lowers it); the request is performed once the
    // viewer's window takes the message it posts.
    void Retext(ThtRetextMode Value);
    ThtRetextMode MustRetext() const { return FMustRetext; }
    // Empties the history and the current file name; OnHistoryChange
    // when there were entries.
    void ClearHistory();

    // Paints the document's part in ARect over its background (the
    // canvas's brush holds the panel's colour): the drawing panel's paint.
    void PaintDocument(TCanvas* Canvas, const TRect& ARect);
    // Draws a print copy of the whole document, laid out for FormatWidth,
    // onto Canvas from YTop (0 at the least) down, over its background.
    void Draw(TCanvas* Canvas, int32_t YTop, int32_t FormatWidth, int32_t Width, int32_t Height) override;
    // The background part of Draw: Width x Height, offset by YTop over a
    // document DocHeight high unless it is fixed.
    void DrawBackgroundOnCanvas(TCanvas* Canvas, int32_t YTop, int32_t Width, int32_t Height, int32_t DocHeight);
    // The viewer of an IFRAME, out of sight at Left -4000.
    TViewerBase* CreateIFrameControl() override;
    // Sets MediaMatchesQuery when the query applies to this viewer.
    void MatchMediaQuery(TObject* Sender, const ThtMediaQuery& MediaQuery, bool& MediaMatchesQuery);
    // Filename as a document names a file: with the current document's
    // folder, base or server root, or as a web address; a name that comes
    // out as a network or device path expands to nothing unless the
    // current document came from the network.
    String HtmlExpandFilename(const String& Filename, const String& CurrentFilename = String()) override;
    HMODULE ResourceInstance() const override { return THtmlViewerBase::ResourceInstance(); }

    // Lays the document out for the room of the drawing panel and places
    // the scroll bars; the panel paints nothing meanwhile.
    void LayoutDocument();
    // Where the panel and the bars go for content CW x CH pixels.
    TScrollArrangement GetScrollArrangement(int32_t CW, int32_t CH);
    // Places the drawing panel and both bars for the document's size.
    void UpdateScrollBars();
    // Scrolls to Y, kept within the document.
    void VScrollTo(int32_t Y);
    // Scrolls by Delta as the bars scroll.
    void ScrollXY(TSize Delta);
    // The place shown: a section and the offset inside it, so that it
    // survives a layout at another width.
    int32_t Position();
    void SetPosition(int32_t Value);
    int32_t VScrollBarPosition() const override { return FVScrollBar->Position(); }
    void SetVScrollBarPosition(int32_t Value);
    int32_t HScrollBarPosition() const { return FHScrollBar->Position(); }
    void SetHScrollBarPosition(int32_t Value);
    // How far each bar can scroll, once a pending re-parse is done.
    int32_t VScrollBarRange();
    int32_t HScrollBarRange();
    // With AutoSize: no bars, and the size of the laid-out page.
    void UpdateSize();
    void SetScrollBars(TScrollStyle Value);
    // A copy of the screen palette on a palette display, else 0.
    HPALETTE Palette() const;
    void SetPalette(HPALETTE Value);
    // Lays the document out again where it stands, keeping Position.
    void RelayoutAtPosition();
    // Loads the current file again at the same place.
    void Reload();
    // Extends the selection to the panel point X, Y.
    virtual void ExtendSelectionTo(int X, int Y);

    // ---- Selection
    // The caret and the selection in display positions; a negative caret
    // is ignored. A negative SelLength lies before the caret.
    int32_t CaretPos() const { return FCaretPos; }
    void SetCaretPos(int32_t Value);
    int32_t SelStart() const { return FCaretPos; }
    void SetSelStart(int32_t Value);
    int32_t SelLength() const;
    void SetSelLength(int32_t Value);
    // The selected text, a line break as CR LF.
    String SelText();
    // The selected part of the source as an "HTML Format" fragment, UTF-8.
    UTF8String SelHtml();
    // The text between two source positions; also sets LinkStart.
    String GetTextByIndices(int32_t AStart, int32_t ALast);
    int32_t FindSourcePos(int32_t DisplayPos);
    int32_t FindDisplayPos(int32_t SourcePos, bool Prev);
    // The document point of a display position.
    bool DisplayPosToXy(int32_t DisplayPos, int32_t& X, int32_t& Y);
    // The word at the panel point X, Y: St before it, En after it.
    bool GetWordAt(int X, int Y, int32_t& St, int32_t& En, String& AWord);
    // The drawing panel's double click with the left button.
    void PaintPanelDblClick(int X, int Y, WPARAM Keys);

    // ---- Links and the mouse
    // The link and form control under the panel point X, Y.
    ThtguResultType GetURL(int X, int Y, std::unique_ptr<TUrlTarget>& UrlTarg, TIDObject*& FormControl,
                           String& ATitle);
    // The object under the panel point X, Y, with the point inside it.
    bool PtInObject(int X, int Y, TObject*& Obj, int& IX, int& IY);
    // The drawing panel's mouse handlers.
    virtual void ViewerMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void ViewerMouseMove(TShiftState Shift, int X, int Y);
    virtual void ViewerMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Posts the link action for URL, so that it runs outside a key handler.
    void TriggerUrlAction();
    // Follows URL: an expanding element, the application, an anchor, a
    // local file, a program resource or a "source:" address.
    void UrlAction();
    // OnHotSpotClick; true when the application handled the click.
    virtual bool DoHotSpotClick();
    // An "IDEXPAND_" link swaps the display of its Plus and Minus elements.
    void ToggleIDExpand(const String& URL, bool& Handled);
    ThtDisplayStyle GetIDDisplay(const String& ID);
    void SetIDDisplay(const String& ID, ThtDisplayStyle Value);
    // A form control or a link took the focus: it is scrolled into view.
    void FormControlEnter(TObject* Sender);
    const TFormSubmitEvent& OnFormSubmit() const { return FOnFormSubmit; }
    void SetOnFormSubmit(const TFormSubmitEvent& Handler);
    // A form's submission, handed to OnFormSubmit outside the form's
    // handler; without OnFormSubmit, Results is freed.
    void QueueFormSubmit(TObject* Sender, const String& Action, const String& Target, const String& EncType,
                         const String& Method, TStringList* Results);
    // The values in the document's forms, a list per form; nullptr for a
    // document without forms. The caller owns the answer.
    std::unique_ptr<TFormData> FormData() const;
    // Restores the forms' values; nothing for nullptr.
    void SetFormData(const TFormData* Value);
    const String& URL() const { return FURL; }
    const String& Target() const { return FTarget; }
    const String& LinkText() const { return FLinkText; }
    // Posted to run a queued form submission and a link action.
    static constexpr UINT WM_FORM_SUBMIT = 0x464;
    static constexpr UINT WM_URL_ACTION = 0x467;

    // What the drawing panel's mouse handlers ask of middle-button and drag
    // scrolling. A middle press starts the mode; any press while it is on
    // ends it (true: the press does nothing else); a move in the mode may
    // start the scrolling loop (true: the move does nothing else); a release
    // elsewhere ends the mode (true: no OnMouseUp); a drag with the left
    // button beyond the panel starts the loop.
    void MiddleScrollPress(int Y);
    bool EndMiddleScrollByPress();
    bool MiddleScrollMove(int Y);
    bool MiddleScrollRelease(TMouseButton Button, int Y);
    void DragScrollMove(int Y);
    // Posted to run the mouse scrolling loop outside the mouse handler.
    static constexpr UINT WM_MOUSE_SCROLL = 0x466;

    ThtDocument* SectionList() const { return FSectionList.get(); }
    TIDObjectList* NameList() const { return FNameList; }
    TLinkList& LinkList() const { return FSectionList->LinkList; }
    TFormControlObjList& FormControlList() const { return FSectionList->FormControlList; }
    ThvHistory* History() const { return FHistory.get(); }
    TStringList* Visited() const { return FVisited.get(); }
    TScrollBar* HScrollBar() const { return FHScrollBar; }
    TScrollBar* VScrollBar() const { return FVScrollBar; }
    TPaintPanel* PaintPanel() const override { return FPaintPanel; }
    TPanel* BorderPanel() const { return FBorderPanel; }
    THtmlFrameBase* FrameOwner() const { return FFrameOwner; }
    int32_t MaxVertical() const { return FMaxVertical; }
    const String& CurrentFile() const override { return FCurrentFile; }
    const String& DocumentTitle() const { return FTitle; }
    const String& Base() const { return FBase; }
    // Also the base of documents that name none.
    void SetBase(const String& Value) {
        FBase = Value;
        FBaseEx = Value;
    }
    const String& BaseTarget() const { return FBaseTarget; }
    const String& TitleAttr() const { return FTitleAttr; }
    TStringList* LinkAttributes() const { return FLinkAttributes.get(); }
    TPoint LinkStart() const { return FLinkStart; }
    // The decoded source of the current document; without one, the text
    // set last. Setting another text asks for it to be parsed.
    String Text() const;
    void SetText(const String& Value);
    bool UseQuirksMode() const override { return FSectionList->FUseQuirksMode; }

    // The settings the document follows.
    void SetDefBackground(TColor Value) override;
    void SetDefHotSpotColor(TColor Value) override;
    void SetDefVisitedLinkColor(TColor Value) override;
    void SetDefOverLinkColor(TColor Value) override;
    void SetDefPreFontName(const String& Value) override;
    void SetHistoryMaxCount(int32_t Value) override;
    void SetImageCacheCount(int32_t Value) override;
    void SetNoSelect(bool Value) override;
    void SetPrintScale(double Value) override;
    void SetOnBitmapRequest(const TGetBitmapEvent& Handler) override;
    void SetOnBitmapRequested(const TGetBitmapEvent& Handler) override;
    void SetOnImageRequest(const TGetImageEvent& Handler) override;
    void SetOnImageRequested(const TGetImageEvent& Handler) override;
    void SetOnObjectBlur(const ThtObjectEvent& Handler) override;
    void SetOnObjectChange(const ThtObjectEvent& Handler) override;
    void SetOnObjectClick(const TObjectClickEvent& Handler) override;
    void SetOnObjectFocus(const ThtObjectEvent& Handler) override;
    void SetOnPanelCreate(const TPanelCreateEvent& Handler) override;
    void SetOnPanelDestroy(const TPanelDestroyEvent& Handler) override;
    void SetOnPanelPrint(const TPanelPrintEvent& Handler) override;
    void SetOnScript(const TScriptEvent& Handler) override;
    void SetOnDragDrop(const TDragDropEvent& Handler) override;
    void SetOnDragOver(const TDragOverEvent& Handler) override;
    // Kept in the document.
    const TExpandNameEvent& OnExpandName() const { return FSectionList->OnExpandName; }
    void SetOnExpandName(const TExpandNameEvent& Handler) { FSectionList->OnExpandName = Handler; }
    const TFileBrowseEvent& OnFileBrowse() const { return FSectionList->FileBrowse; }
    void SetOnFileBrowse(const TFileBrowseEvent& Handler) { FSectionList->FileBrowse = Handler; }

    TCreateIFrameControlEvent OnCreateIFrameControl;
    TFilenameExpanded OnFilenameExpanded;
    THotSpotClickEvent OnHotSpotClick;
    THotSpotEvent OnHotSpotCovered;
    TGetStreamEvent OnhtStreamRequest, OnhtStreamRequested;
    TLinkDrawnEvent OnLinkDrawn;
    TMetaRefreshType OnMetaRefresh;
    TPageEvent OnPageEvent;
    ThtmlPagePrinted OnPrintHTMLHeader, OnPrintHTMLFooter;
    TRightClickEvent OnRightClick;
    TLoadHistoryItem OnLoadHistoryItem;
    TSectionMouseClickEvent OnSectionClick;
    TSectionMouseMoveEvent OnSectionOver;

    // ---- Loading
    // Loads a file ("name#anchor" scrolls to the anchor); a changed
    // document makes a history entry. Nothing while a load runs.
    void LoadFromFile(const String& FileName, ThtDocType DocType = HTMLType);
    // Loads the resource ResourceName of Instance, as LoadFromFile.
    void LoadFromResource(HINSTANCE Instance, const String& ResourceName, ThtDocType DocType = HTMLType);
    // Loads S as the document named Reference; no history entry.
    void LoadFromString(const String& S, const String& Reference = String(), ThtDocType DocType = HTMLType);
    // An address: "source:" text, a "res:" resource of the program or a file.
    void Load(const String& Url) override { LoadByUrl(Url, HTMLType); }
    void LoadByUrl(const String& FileName, ThtDocType DocType);
    // Loads Stream under Name; a type other than a text shows the stream as
    // a picture.
    void LoadStream(const String& Name, TStream* Stream, ThtDocType DocType);
    // Parses Document (the viewer takes it) and lays it out; scrolls to the
    // fragment of DocName, or to the top for another document.
    void LoadDocument(std::unique_ptr<TBuffer> Document, const String& DocName, ThtDocType DocType);
    // Lays the document out again at the same place and repaints at once.
    void Reformat();
    // Performs a pending re-parse.
    void Retext();
    // The code page of the current source; without one, CodePage.
    int32_t DocumentCodePage() const;
    bool ViewImages() const { return FSectionList->ShowImages; }
    void SetViewImages(bool Value);
    // The parser's META callback: OnMeta, and a refresh for OnMetaRefresh.
    virtual void HandleMeta(TObject* Sender, const String& HttpEq, const String& Name, const String& Content);
    // The document's picture request: the picture being shown as a document,
    // else OnImageRequest.
    virtual void RequestImageStream(TObject* Sender, const String& SRC, TStream*& Stream);

    // ---- Printing
    // Prints pages FromPage .. ToPage of the document on Prn, records them
    // for a preview or only counts them; answers the last page produced
    // (0: none).
    int32_t Print(ThtPrinter* Prn, int32_t FromPage = 1, int32_t ToPage = 9999, ThtPrintPreviewMode Mode = ppAuto);
    // Print in mode ppNoOutput when NoOutput, else ppPreview.
    virtual int32_t PrintPreview(TMetaFilePrinter* Prn, bool NoOutput = false, int32_t FromPage = 1,
                                 int32_t ToPage = 9999);
    // Ends the job of the viewer's own printer and frees it.
    void AbortPrint();
    ThtPrinter* OwnPrinter() const { return vwP; }
    // The viewer owns Value from now on.
    void SetOwnPrinter(ThtPrinter* Value);
    // The widest content and the document's height at the last count or preview.
    TPoint PrintedSize() const { return FPrintedSize; }
    // How much wider than the page the content was then.
    double WidthRatio() const { return FWidthRatio; }

    // ---- Links and history
    // Scrolls to the element named Dest ("#name" or "name"); false when none.
    bool PositionTo(const String& Dest);
    // Marks the links of the document that lead to a visited address.
    void CheckVisitedLinks();
    // Makes S the newest visited address.
    void AddVisitedLink(const String& S);
    void SetVisitedMaxCount(int32_t Value) override;
    // Records the document that was current before a navigation.
    void BumpHistory(const String& OldFileName, const String& OldTitle, int32_t OldPos,
                     std::unique_ptr<TFormData> OldFormData, ThtDocType OldDocType);
    int32_t HistoryIndex() const { return FHistory->Index(); }
    // Goes to the history entry Value.
    void SetHistoryIndex(int32_t Value);
    ThtDocType CurrentFileType() const { return FCurrentFileType; }

    // What the document asks of its viewer.
    void htProgress(int32_t Percent) override;
    void htStreamRequest(String& Url, TStream*& Stream, String& PathOfUrl) override;
    void htStreamRequested(const String& Url, TStream* Stream) override;
    void SetCodePage(int32_t Value) override { THtBase::SetCodePage(Value); }
    int32_t MarginWidth() const override { return THtBase::MarginWidth(); }
    int32_t MarginHeight() const override { return THtBase::MarginHeight(); }
    bool HandlesObjectTags() const override { return static_cast<bool>(OnObjectTag); }
    void ObjectTag(ThvPanel* Panel, const TStringList& Attributes, const TStringList& Params,
                   bool& WantPanel) override {
        OnObjectTag(this, Panel, Attributes, Params, WantPanel);
    }
    TColor ThemedColor(TColor AColor, ThtStyleElement AStyleElement) const override {
        return THtBase::ThemedColor(AColor, AStyleElement);
    }
    TColor ThemedColorToRGB(TColor AColor, ThtStyleElement AStyleElement) const override {
        return THtBase::ThemedColorToRGB(AColor, AStyleElement);
    }
    TTablePartRec* TablePartRec() const override { return THtBase::TablePartRec(); }
    void SetTablePartRec(TTablePartRec* Value) override { THtBase::SetTablePartRec(Value); }
    void InvalidatePaintPanel() override { FPaintPanel->Invalidate(); }
    bool ShowFocusRect() const override { return !FOptions.Contains(htNoFocusRect); }
    std::unique_ptr<IHtmlTimer> CreateTimer(uint32_t Interval, TNotifyEvent OnTimer) override;
    std::unique_ptr<IHtmlTabControl> CreateTabControl(TFontObj* Link) override;
    void ActivateLink(const TUrlTarget& Link) override;
    bool LeftButtonDown() const override { return GetKeyState(VK_LBUTTON) < 0; }
    TRect PaintPanelClientRect() const override { return FPaintPanel->ClientRect(); }
    bool ShowingOnScreen() const override;
    void* SelectCanvasPalette(TCanvas* Canvas, void* Palette) override;
    void ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void FormControlKeyDown(uint16_t& Key, TShiftState Shift) override { KeyDown(Key, Shift); }


protected:
    virtual void OpenFileDocument(const String& FileName, ThtDocType DocType);
    void OpenResourceDocument(HINSTANCE Instance, const String& ResourceName, ThtDocType DocType);
    void OpenHistoryItem(ThvHistoryItem* Item);
    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoEnter() override;
    void DoExit() override;
    void PaintWindow(HDC DC) override;
    void ReformatForParentChange() override;
    void ReformatForScaleChange() override;
    // The page's size with the border and the bars shown.
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    // The screen palette when there is one; the control is repainted.
    HPALETTE GetPalette() override;

    // Pictures waiting to go into the document: each a name with a TStream
    // or a ThtBitmapToInsert, which the viewer frees.
    TStringList* InsertedImages() const { return FInsertedImages.get(); }
    TTimer* ImagesInsertedTimer() const { return FImagesInserted; }
    // The queue's timer: drains it unless a load or layout runs.
    void InsertedImagesTimer(TObject* Sender);
    // Hands every queued picture to the document and lays it out again
    // when one changes its size.
    void DrainInsertedImages();

private:
    // Copies what a viewer adds to the base's settings and events.
    void CopyViewerSettings(const THtmlViewer& Source);
    // The drawing panel takes the viewer's touch settings.
    void ShareTouchWithPaintPanel();
    void StopTimers();
    // Frees the queued pictures and empties the queue.
    void FreeInsertedImages();
    // The document's background colour went to the drawing panel.
    void DocumentBackgroundChanged(TObject* Sender);
    // A document's name that came out as a network or device path.
    bool RefusedNetworkName(const String& Expanded, const String& CurrentFilename) const;

    // Opens a document through Open and records the one it replaced.
    void LoadWithHistory(const std::function<void()>& Open);
    void DoParseHtml(bool IsXHTML);
    void DoParseText();
    void FinishParsing(const String& Title, const String& Base, const String& BaseTarget);
    // A linked file or program resource, kept until its load ends.
    void OpenLocalStream(String& Url, TStream*& Stream, String& PathOfUrl);
    // Url of a link as the visited list holds it.
    String ExpandedLinkUrl(const String& Url);
    void SetLinksVisited(bool Value);
    // Hands the oldest queued submission to OnFormSubmit.
    void RunQueuedFormSubmit();
    // The link of a click or of Enter becomes the one acted upon.
    void TakeLink(const TUrlTarget& Link);
    // Gives the focus to the tab stop of the link LinkID.
    void FocusLinkTabStop(int32_t LinkID);

    // The scroll bars' handlers.
    void VScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos);
    void HScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int32_t& ScrollPos);
    // The drawing panel's wheel, touch and hover-timer handlers.
    void PaintPanelMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void PaintPanelGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled);
    void HoverTimerTick(TObject* Sender);
    void WMSize(TMessage& Message);
    // Scrolls while the mouse stays beyond the panel with the left button
    // down, or away from where middle-button scrolling started; returns as
    // soon as the viewer is gone.
    void MouseScrollLoop();
    // The room inside the viewer and the bars it may show.
    TScrollRoom ScrollRoom();
    void htProgressInit();
    void htProgressEnd();
    // Posts the message that starts the scrolling loop.
    void StartMouseScrolling();
    // The drawing panel's cursor: the viewer's, or a scrolling one.
    void SetPaintPanelCursor(TCursor Value);

    TPanel* FBorderPanel = nullptr;
    TPaintPanel* FPaintPanel = nullptr;
    TTimer* FHTMLTimer = nullptr;
    TScrollBar* FHScrollBar = nullptr;
    TScrollBar* FVScrollBar = nullptr;
    int32_t sbWidth = 0;
    THtmlFrameBase* FFrameOwner = nullptr;
    std::unique_ptr<TStringList> FVisited;
    std::vector<std::unique_ptr<TStream>> FObjects;  // streams of linked resources
    TStream* FImageStream = nullptr;                 // a picture being shown as the document
    String FBase, FBaseEx, FBaseTarget;
    String FText;
    THTMLBorderStyle FBorderStyle = htFocused;
    TScrollStyle FScrollBars = ssBoth;
    THtmlViewerOptions FOptions;
    THtmlViewerState FViewerState;
    std::unique_ptr<ThvHistory> FHistory;
    ThtRetextMode FMustRetext = rtmNone;
    std::unique_ptr<ThtDocument> FSectionList;
    String FCurrentFile;
    ThtDocType FCurrentFileType = HTMLType;
    std::unique_ptr<TBuffer> FDocument;
    int32_t FRefreshDelay = 0;
    String FRefreshURL;
    String FTitle;
    int32_t FCaretPos = 0;
    std::unique_ptr<TStringList> FLinkAttributes;
    TPoint FLinkStart{};
    String FLinkText;
    int32_t FMaxVertical = 0;
    TIDObjectList* FNameList = nullptr;
    int32_t FScrollWidth = 0;
    std::unique_ptr<TStringList> FInsertedImages;
    TTimer* FImagesInserted = nullptr;
    bool FImagesReformat = false;
    String FTarget, FURL, FTitleAttr;
    int32_t MiddleY = 0;
    bool NoJump = false;
    int32_t Sel1 = -1;
    TFormSubmitEvent FOnFormSubmit;
    // Submissions waiting for their message, oldest first; each keeps its
    // own results until OnFormSubmit takes them.
    struct TQueuedSubmission {
        String Action, Target, EncType, Method;
        std::unique_ptr<TStringList> Results;
    };
    std::vector<TQueuedSubmission> FQueuedSubmissions;
    std::unique_ptr<ThtImageCache> FLocalImageCache;  // made by the viewer when the document had none
    TGestureEventInfo FLastEventInfo;
    // The state of a print call, while one runs.
    struct TPrintRun;
    // False when the viewer went meanwhile.
    bool PrintRun(TPrintRun& Run, int32_t FromPage, int32_t ToPage);
    void PrintPage(TPrintRun& Run, int32_t FromPage, int32_t ToPage, int32_t HPage, TRect& PageArea);
    void DrawPageBody(TPrintRun& Run, TCanvas* Canvas, const TRect& PageArea, int32_t X);
    void EndPrintRun(TPrintRun& Run, int32_t FromPage);
    // Ends the print call under way and the viewer's own job; the viewer goes.
    void ReleasePrinting();
    // Paints over what the page's slice drew above its top and below PageEnd.
    void ClearPageEdges(TPrintRun& Run, TCanvas* Canvas, int32_t PageEnd);
    // Fills (X, Y, W, H) with Color and the document's background picture.
    void PaintPageBackground(TCanvas* Canvas, int32_t X, int32_t Y, int32_t W, int32_t H, TColor Color);
    void PrintHTMLHeaderFooter(TPrintRun& Run, TCanvas* Canvas, bool IsFooter, const ThtmlPagePrinted& Event,
                               THtmlViewer* HFViewer);
    // A hidden viewer with this one's defaults, for HTML page headers and footers.
    std::unique_ptr<THtmlViewer> CreateHeaderFooterViewer(HWND MessageWindow);

    TPrintRun* FPrintRun = nullptr;  // the call's own, on its stack
    int32_t FPage = 0;
    TPoint FPrintedSize{};
    double FWidthRatio = 0;
    ThtPrinter* vwP = nullptr;  // owned
    // False once the viewer is gone: loops that pump messages check it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
