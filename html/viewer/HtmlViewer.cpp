/*
 * Builds the viewer from a border panel holding a paint panel and two scroll bars, and stands
 * between these and a ThtDocument, which lays out and draws. Mouse input on the paint panel comes
 * back to the viewer through handlers, while many setters store a value in the base class and hand
 * it to the document too, so that both stay in step. Fonts and colours reach the document through
 * ApplyDocumentDefaults, and a re-parse is queued as a posted message. Painting lays the
 * background first and lets the document draw over it at the scroll offsets.
 */
#include "html/viewer/HtmlViewer.h"

#include <algorithm>

#include "html/layout/MeasuringCanvas.h"
#include "html/layout/StyleElementsWin.h"
#include "html/pictures/HtmlGlobalsWin.h"
#include "html/pictures/Images.h"
#include "html/viewer/MediaMatch.h"

namespace {

constexpr uint32_t HoverResetInterval = 200;     // milliseconds
constexpr uint32_t ImageInsertionInterval = 100;  // milliseconds
// Posted to perform a pending re-parse outside the caller's callback.
constexpr UINT WM_PENDING_RETEXT = 0x465;

// The document's timer over a class-library timer.
class THtmlTimer : public IHtmlTimer {
public:
    THtmlTimer(uint32_t Interval, TNotifyEvent OnTimer) : FTimer(nullptr) {
        // Stays off until the document enables it, so no tick can come before the interval and the
        // handler are in place.
        FTimer.SetEnabled(false);
        FTimer.SetInterval(Interval);
        FTimer.SetOnTimer(std::move(OnTimer));
    }
    bool Enabled() const override { return FTimer.Enabled(); }
    void SetEnabled(bool Value) override { FTimer.SetEnabled(Value); }
    uint32_t Interval() const override { return FTimer.Interval(); }
    void SetInterval(uint32_t Value) override { FTimer.SetInterval(Value); }

private:
    TTimer FTimer;
};

// "\\host\share", "\\.\device" and "\\?\path" name no local file.
bool IsNetworkOrDevicePath(const String& Path) {
    // Either slash counts in both places, so "//host/share" is caught as well. The size test comes
    // first because the two characters are then read without further checks; "\dir" has one slash
    // and is a local path.
    return Path.size() >= 2 && (Path[0] == L'\\' || Path[0] == L'/') && (Path[1] == L'\\' || Path[1] == L'/');
}

}  // namespace

// ---- TPaintPanel -------------------------------------------------------------------

TPaintPanel::TPaintPanel(TComponent* AOwner, THtmlViewer* Viewer) : TCustomPanel(AOwner), FViewer(Viewer) {
    SetDoubleBuffered(false);
    SetStyleElements(Viewer->StyleElements());
}

void TPaintPanel::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;  // the paint covers every pixel
        return;
    }
    // A double click selects a word; its press is no mouse-down.
    if (Message.Msg == WM_LBUTTONDBLCLK && (Message.WParam & MK_LBUTTON)) {
        // The casts to short keep the sign: a coordinate word of 0xFFFF is -1, not 65535.
        // Returning here keeps the message from the base class, which would report it as a press.
        FViewer->PaintPanelDblClick(static_cast<short>(LOWORD(Message.LParam)),
                                    static_cast<short>(HIWORD(Message.LParam)), Message.WParam);
        return;
    }
    TCustomPanel::Dispatch(Message);
}

// ---- Construction and destruction -------------------------------------------------

THtmlViewer::THtmlViewer(TComponent* Owner) : THtBase(Owner) {
    // Null when the owner is no frame, as for a viewer placed straight on a form.
    FFrameOwner = dynamic_cast<THtmlFrameBase*>(Owner);
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    // Marks the time in which the child controls and the document do not all exist yet; taken off
    // again in the constructor's last line.
    FViewerState.Include(vsCreating);
    SetBounds(Left(), Top(), 150, 150);
    SetParentColor(false);
    SetParentFont(false);
    THtBase::SetCursor(crIBeam);

    // The child controls and the two timers get this viewer as their component owner, which frees
    // them, so these pointers are not deleted by hand.
    FBorderPanel = new TPanel(this);
    FBorderPanel->SetBevelOuter(bvNone);
    FBorderPanel->SetAlign(alClient);
    FBorderPanel->SetParent(this);

    FPaintPanel = new TPaintPanel(this, this);
    FPaintPanel->SetParentFont(false);
    FPaintPanel->SetParent(FBorderPanel);
    FPaintPanel->SetBevelOuter(bvNone);
    FPaintPanel->SetAlign(alClient);
    FPaintPanel->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ViewerMouseDown(Button, Shift, X, Y);
    };
    FPaintPanel->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) { ViewerMouseMove(Shift, X, Y); };
    FPaintPanel->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ViewerMouseUp(Button, Shift, X, Y);
    };
    FPaintPanel->OnMouseWheel = [this](TObject* Sender, TShiftState Shift, int Delta, TPoint Pos, bool& Handled) {
        PaintPanelMouseWheel(Sender, Shift, Delta, Pos, Handled);
    };
    ShareTouchWithPaintPanel();

    FVScrollBar = new TScrollBar(this);
    FVScrollBar->SetKind(sbVertical);
    FVScrollBar->SetSmallChange(16);
    FVScrollBar->OnScroll = [this](TObject* Sender, TScrollCode Code, int32_t& Pos) {
        VScrollBarScroll(Sender, Code, Pos);
    };
    FVScrollBar->SetVisible(false);
    FVScrollBar->SetTabStop(false);
    sbWidth = FVScrollBar->Width();
    FVScrollBar->SetParent(FBorderPanel);

    FHScrollBar = new TScrollBar(this);
    FHScrollBar->SetKind(sbHorizontal);
    FHScrollBar->SetSmallChange(15);
    FHScrollBar->OnScroll = [this](TObject* Sender, TScrollCode Code, int32_t& Pos) {
        HScrollBarScroll(Sender, Code, Pos);
    };
    FHScrollBar->SetVisible(false);
    FHScrollBar->SetTabStop(false);
    FHScrollBar->SetParent(FBorderPanel);
    FScrollBars = ssBoth;

    FSectionList = std::make_unique<ThtDocument>(this);
    FSectionList->ControlEnterEvent = [this](TObject* Sender) { FormControlEnter(Sender); };
    FSectionList->OnBackgroundChange = [this](TObject* Sender) { DocumentBackgroundChanged(Sender); };
    FSectionList->ShowImages = true;
    // Stands until SetOnImageRequest puts another handler in its place.
    FSectionList->GetImage = [this](TObject* Sender, const String& SRC, TStream*& Stream) {
        RequestImageStream(Sender, SRC, Stream);
    };
    FSectionList->SetPixelsPerInch(PixelsPerInch());
    FNameList = FSectionList->IDNameList();

    // Has to follow the making of the document: without one SetHtOptions only stores the set, and
    // a second call with the same set returns at once, so the document's flags would stay unset.
    SetHtOptions({htPrintTableBackground, htPrintMonochromeBlack});

    FHistory = std::make_unique<ThvHistory>();
    FVisited = std::make_unique<TStringList>();

    FHTMLTimer = new TTimer(this);
    FHTMLTimer->SetEnabled(false);
    FHTMLTimer->SetInterval(HoverResetInterval);
    FHTMLTimer->SetOnTimer([this](TObject* Sender) { HoverTimerTick(Sender); });

    FLinkAttributes = std::make_unique<TStringList>();
    FInsertedImages = std::make_unique<TStringList>();
    FImagesInserted = new TTimer(this);
    FImagesInserted->SetEnabled(false);
    FImagesInserted->SetInterval(ImageInsertionInterval);
    FImagesInserted->SetOnTimer([this](TObject* Sender) { InsertedImagesTimer(Sender); });

    FViewerState.Exclude(vsCreating);
}

// Copies settings, not the page: CopyViewerSettings hands over no document, history or selection.
// The constructor has already shared the touch settings once; they are shared again because
// CopySettings comes after that. Owner owns the result.
TViewerBase* THtmlViewer::CreateCopy(TComponent* Owner) const {
    auto* Copy = new THtmlViewer(Owner);
    Copy->CopySettings(*this);
    Copy->ShareTouchWithPaintPanel();
    Copy->CopyViewerSettings(*this);
    return Copy;
}

void THtmlViewer::CopyViewerSettings(const THtmlViewer& Source) {
    SetQuirksMode(Source.QuirksMode());
    // The three base values go along so that the copy resolves relative names as the source does.
    FBase = Source.FBase;
    FBaseEx = Source.FBaseEx;
    FBaseTarget = Source.FBaseTarget;
    // Written straight to the field, so the border panel follows only at the next UpdateBorder,
    // which PaintWindow runs. The options below go through their setter because the copy's
    // document needs the flags.
    FBorderStyle = Source.FBorderStyle;
    FScrollBars = Source.FScrollBars;
    SetHtOptions(Source.FOptions);
    OnCreateIFrameControl = Source.OnCreateIFrameControl;
    OnFilenameExpanded = Source.OnFilenameExpanded;
    SetOnFormSubmit(Source.FOnFormSubmit);
    OnHistoryChange = Source.OnHistoryChange;
    OnHotSpotClick = Source.OnHotSpotClick;
    OnHotSpotCovered = Source.OnHotSpotCovered;
    OnhtStreamRequest = Source.OnhtStreamRequest;
    OnhtStreamRequested = Source.OnhtStreamRequested;
    OnLinkDrawn = Source.OnLinkDrawn;
    OnMetaRefresh = Source.OnMetaRefresh;
    OnPageEvent = Source.OnPageEvent;
    OnPrintHTMLFooter = Source.OnPrintHTMLFooter;
    OnPrintHTMLHeader = Source.OnPrintHTMLHeader;
    OnRightClick = Source.OnRightClick;
    OnLoadHistoryItem = Source.OnLoadHistoryItem;
    OnSectionClick = Source.OnSectionClick;
    OnSectionOver = Source.OnSectionOver;
}

THtmlViewer::~THtmlViewer() {
    *FAlive = false;
    ReleasePrinting();
    // The timers are freed by the component base, after this body and the members are gone, so
    // they must be stilled before the data their handlers use goes.
    StopTimers();
    FreeInsertedImages();
    FViewerState.Exclude(vsMiddleScrollOn);
    // The document holds a plain pointer to the cache, so it is cleared while the cache still
    // lives, then detached, and only then is the cache freed. A cache that came from elsewhere is
    // left alone.
    if (FViewerState.Contains(vsLocalImageCache)) {
        FSectionList->Clear();
        FSectionList->ImageCache = nullptr;
        FLocalImageCache.reset();
    }
    // Freed here by hand while the viewer is still whole, since the document was built with a
    // pointer to it.
    FSectionList.reset();
}

// The paint panel fills the viewer, so gestures land there. A handler set on the viewer wins over
// the built-in one. This copies the state of the moment: whoever changes Touch or OnGesture later
// has to call it again.
void THtmlViewer::ShareTouchWithPaintPanel() {
    FPaintPanel->Touch() = Touch();
    if (OnGesture)
        FPaintPanel->OnGesture = OnGesture;
    else
        FPaintPanel->OnGesture = [this](TObject* Sender, const TGestureEventInfo& Info, bool& Handled) {
            PaintPanelGesture(Sender, Info, Handled);
        };
}

// Properties read from a form arrive after the constructor has run, so the colour and touch
// settings are passed on again here before FText is parsed with them.
void THtmlViewer::Loaded() {
    THtBase::Loaded();
    FPaintPanel->SetColor(Color());
    ShareTouchWithPaintPanel();
    LoadFromString(FText);
}

// ---- Clearing and new documents --------------------------------------------------

void THtmlViewer::StopTimers() {
    FHTMLTimer->SetEnabled(false);
    FImagesInserted->SetEnabled(false);
}

void THtmlViewer::Clear() {
    // A handler called in the middle of processing cannot pull the document away; the call is
    // dropped, not put off.
    if (InProcessing()) return;
    StopTimers();
    FSectionList->SetStyleElements(DocumentStyleElements(StyleElements()));
    // The document goes before the viewer's own cache is emptied, so that it no longer uses
    // pictures from it. The history is not touched here; ClearHistory does that.
    FSectionList->Clear();
    if (FViewerState.Contains(vsLocalImageCache)) FLocalImageCache->Clear();
    FDocument.reset();
    FCurrentFile.clear();
    FCurrentFileType = HTMLType;
    FObjects.clear();
    FQueuedSubmissions.clear();
    ApplyDocumentDefaults();
    FBase.clear();
    FBaseEx.clear();
    FBaseTarget.clear();
    FTitle.clear();
    FVScrollBar->SetVisible(false);
    FHScrollBar->SetVisible(false);
    FCaretPos = 0;
    Sel1 = -1;
    if (OnSoundRequest) OnSoundRequest(this, String(), 0, true);
    Invalidate();
}

// Unlike Clear, this does not test InProcessing and leaves the file name, base, title and scroll
// bars as they are.
void THtmlViewer::PrepareNewDocument() {
    // Only a document without a cache gets one of the viewer's own. The flag set below records
    // that ownership, and Clear and the destructor go by it before they empty or free the cache.
    if (!FSectionList->ImageCache) {
        FLocalImageCache = std::make_unique<ThtImageCache>();
        FLocalImageCache->SetSorted(true);
        FLocalImageCache->SetCacheCount(ImageCacheCount());
        FSectionList->ImageCache = FLocalImageCache.get();
        FViewerState.Include(vsLocalImageCache);
    }
    FSectionList->Clear();
    FSectionList->SetStyleElements(DocumentStyleElements(StyleElements()));
    FSectionList->ImageCache->BumpAndCheck();
    ApplyDocumentDefaults();
}

void THtmlViewer::ApplyDocumentDefaults() {
    // With ParentFont the viewer's own Font gives name, size and colour together; the font for
    // preformatted text and the link colours come from the Def settings in both cases.
    const bool FromFont = ParentFont();
    const String FontName = FromFont ? Font()->Name() : DefFontName();
    const int32_t FontSize = FromFont ? Font()->Size() : DefFontSize();
    const TColor FontColor = FromFont ? Font()->Color() : DefFontColor();
    TColor Background;
    if (ParentColor()) {
        Background = Color();
        FPaintPanel->SetParentColor(true);
    } else {
        Background = DefBackground();
        FPaintPanel->SetColor(Background);
    }
    FSectionList->SetFonts(FontName, DefPreFontName(), FontSize, FontColor, DefHotSpotColor(), DefVisitedLinkColor(),
                           DefOverLinkColor(), Background, FOptions.Contains(htOverLinksActive),
                           !FOptions.Contains(htNoLinkUnderline), CodePage(), CharSet(), MarginHeight(),
                           MarginWidth());
}

void THtmlViewer::SwitchProcessing(bool Value) {
    // Makes OnProcessing fire on a change only, so repeated calls with the same value are harmless
    // but do not nest: the first false ends the processing.
    if (Value == InProcessing()) return;
    // The state changes before the handler runs, so a handler that asks InProcessing gets the new
    // value.
    ChangeViewerState(vsProcessing, Value);
    if (!ComponentState().Contains(csLoading) && OnProcessing) OnProcessing(this, Value);
}

void THtmlViewer::ChangeViewerState(THtmlViewerStateBit Flag, bool Value) {
    if (Value)
        FViewerState.Include(Flag);
    else
        FViewerState.Exclude(Flag);
}

// ---- Options, border and cursor --------------------------------------------------

void THtmlViewer::SetHtOptions(THtmlViewerOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    // The set is kept even when there is no document to pass it to. Of the options,
    // htNoLinkUnderline is not passed on below; it reaches the document with the next
    // ApplyDocumentDefaults.
    if (!FSectionList) return;
    FSectionList->LinksActive = Value.Contains(htOverLinksActive);
    // Printing the page background brings the table backgrounds with it, but not the other way
    // round: the constructor's set turns PrintTableBackground on and leaves PrintBackground off.
    FSectionList->PrintTableBackground = Value.Contains(htPrintTableBackground) || Value.Contains(htPrintBackground);
    FSectionList->PrintBackground = Value.Contains(htPrintBackground);
    FSectionList->PrintMonoBlack = Value.Contains(htPrintMonochromeBlack);
    FSectionList->ShowDummyCaret = Value.Contains(htShowDummyCaret);
}

void THtmlViewer::SetBorderStyle(THTMLBorderStyle Value) {
    FBorderStyle = Value;
    UpdateBorder();
}

void THtmlViewer::UpdateBorder() {
    // The focus counts only for htFocused, which is why DoEnter and DoExit both come here. In the
    // designer the border shows whatever the style, so the control's edge can be seen.
    const bool Single = (FBorderStyle == htFocused && Focused()) || FBorderStyle == htSingle ||
                        ComponentState().Contains(csDesigning);
    FBorderPanel->SetBorderStyle(Single ? bsSingle : bsNone);
}

void THtmlViewer::DoEnter() {
    THtBase::DoEnter();
    UpdateBorder();
}

void THtmlViewer::DoExit() {
    THtBase::DoExit();
    UpdateBorder();
}

void THtmlViewer::PaintWindow(HDC DC) {
    UpdateBorder();
    THtBase::PaintWindow(DC);
}

void THtmlViewer::Repaint() {
    for (TFormControlObj* Control : FSectionList->FormControlList) Control->Hide();
    THtBase::Repaint();
}

void THtmlViewer::SetCursor(TCursor Value) { THtBase::SetCursor(Value == 2 ? crIBeam : Value); }

void THtmlViewer::ClearHistory() {
    // Read before the list is emptied, so that the event comes only if there was something to
    // remove.
    const int32_t OldCount = FHistory->Count();
    FHistory->Clear();
    // After this, HtmlExpandFilename has no page to fall back on when it is called without a
    // current name.
    FCurrentFile.clear();
    if (OldCount > 0 && OnHistoryChange) OnHistoryChange(this);
}

// ---- Settings the document follows -----------------------------------------------

void THtmlViewer::SetDefBackground(TColor Value) {
    // During processing the value is not even stored, so the caller has to set it again
    // afterwards.
    if (InProcessing()) return;
    THtBase::SetDefBackground(Value);
    FSectionList->SetBackground(Value);
    FPaintPanel->SetColor(Value);
    Invalidate();
}

// This and the next two colour setters ask for no repaint, unlike SetDefBackground.
void THtmlViewer::SetDefHotSpotColor(TColor Value) {
    THtBase::SetDefHotSpotColor(Value);
    FSectionList->HotSpotColor = Value;
}

void THtmlViewer::SetDefVisitedLinkColor(TColor Value) {
    THtBase::SetDefVisitedLinkColor(Value);
    FSectionList->LinkVisitedColor = Value;
}

void THtmlViewer::SetDefOverLinkColor(TColor Value) {
    THtBase::SetDefOverLinkColor(Value);
    FSectionList->LinkActiveColor = Value;
}

void THtmlViewer::SetDefPreFontName(const String& Value) {
    // The comparison ignores case, so a name that differs only in its capitals is not stored.
    if (SameText(Value, DefPreFontName())) return;
    THtBase::SetDefPreFontName(Value);
    FSectionList->PreFontName = Value;
}

void THtmlViewer::SetHistoryMaxCount(int32_t Value) {
    if (Value < 0 || Value == HistoryMaxCount()) return;
    // A smaller limit drops the whole history, not just the surplus: going from 20 to 10 with 3
    // entries loses all 3, and the current file name with them. A larger limit keeps everything.
    if (Value < HistoryMaxCount()) ClearHistory();
    THtBase::SetHistoryMaxCount(Value);
}

void THtmlViewer::SetImageCacheCount(int32_t Value) {
    // Clamped before the comparison: 50 becomes 20, and changes nothing if the count is 20
    // already.
    Value = std::clamp(Value, 0, 20);
    if (Value == ImageCacheCount()) return;
    THtBase::SetImageCacheCount(Value);
    // Before the first document there may be no cache; PrepareNewDocument then reads the stored
    // count when it makes one.
    if (FSectionList->ImageCache) FSectionList->ImageCache->SetCacheCount(Value);
}

void THtmlViewer::SetNoSelect(bool Value) {
    if (Value == NoSelect()) return;
    THtBase::SetNoSelect(Value);
    // Allowing selection again needs no more than the stored value; forbidding it also has to drop
    // the selection that is showing.
    if (!Value) return;
    FSectionList->SelB = -1;
    FSectionList->SelE = -1;
    FPaintPanel->Invalidate();
}

// Values outside the range are moved to its nearer end: 0 becomes 0.125 and 10 becomes 8.
void THtmlViewer::SetPrintScale(double Value) { THtBase::SetPrintScale(std::clamp(Value, 0.125, 8.0)); }

// The document calls this handler from a copy of its own, as with the setters that follow down to
// SetOnScript. A handler stored in the base class alone would never reach it.
void THtmlViewer::SetOnBitmapRequest(const TGetBitmapEvent& Handler) {
    THtBase::SetOnBitmapRequest(Handler);
    FSectionList->GetBitmap = Handler;
}

void THtmlViewer::SetOnBitmapRequested(const TGetBitmapEvent& Handler) {
    THtBase::SetOnBitmapRequested(Handler);
    FSectionList->GottenBitmap = Handler;
}

void THtmlViewer::SetOnImageRequest(const TGetImageEvent& Handler) {
    THtBase::SetOnImageRequest(Handler);
    FSectionList->GetImage = Handler;
}

void THtmlViewer::SetOnImageRequested(const TGetImageEvent& Handler) {
    THtBase::SetOnImageRequested(Handler);
    FSectionList->GottenImage = Handler;
}

void THtmlViewer::SetOnObjectBlur(const ThtObjectEvent& Handler) {
    THtBase::SetOnObjectBlur(Handler);
    FSectionList->ObjectBlur = Handler;
}

void THtmlViewer::SetOnObjectChange(const ThtObjectEvent& Handler) {
    THtBase::SetOnObjectChange(Handler);
    FSectionList->ObjectChange = Handler;
}

void THtmlViewer::SetOnObjectClick(const TObjectClickEvent& Handler) {
    THtBase::SetOnObjectClick(Handler);
    FSectionList->ObjectClick = Handler;
}

void THtmlViewer::SetOnObjectFocus(const ThtObjectEvent& Handler) {
    THtBase::SetOnObjectFocus(Handler);
    FSectionList->ObjectFocus = Handler;
}

void THtmlViewer::SetOnPanelCreate(const TPanelCreateEvent& Handler) {
    THtBase::SetOnPanelCreate(Handler);
    FSectionList->PanelCreateEvent = Handler;
}

void THtmlViewer::SetOnPanelDestroy(const TPanelDestroyEvent& Handler) {
    THtBase::SetOnPanelDestroy(Handler);
    FSectionList->PanelDestroyEvent = Handler;
}

void THtmlViewer::SetOnPanelPrint(const TPanelPrintEvent& Handler) {
    THtBase::SetOnPanelPrint(Handler);
    FSectionList->PanelPrintEvent = Handler;
}

void THtmlViewer::SetOnScript(const TScriptEvent& Handler) {
    THtBase::SetOnScript(Handler);
    FSectionList->ScriptEvent = Handler;
}

void THtmlViewer::SetOnDragDrop(const TDragDropEvent& Handler) {
    THtBase::SetOnDragDrop(Handler);
    // Taken off first, so that setting an empty handler leaves the panel with none. Drops land on
    // the panel, and the lambda passes them on with the viewer as sender.
    FPaintPanel->OnDragDrop = nullptr;
    if (Handler)
        FPaintPanel->OnDragDrop = [this](TObject*, TObject* Source, int X, int Y) {
            if (OnDragDrop) OnDragDrop(this, Source, X, Y);
        };
}

void THtmlViewer::SetOnDragOver(const TDragOverEvent& Handler) {
    THtBase::SetOnDragOver(Handler);
    FPaintPanel->OnDragOver = nullptr;
    if (Handler)
        FPaintPanel->OnDragOver = [this](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
            if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
        };
}

// ---- Re-parsing ----------------------------------------------------------------------

void THtmlViewer::Retext(ThtRetextMode Value) {
    // The modes are ordered by strength, and a request no stronger than the pending one is covered
    // by it: a second rtmRetext posts nothing while the first still waits.
    if (Value <= FMustRetext) return;
    FMustRetext = Value;
    // Without a window there is nobody to post to; the request then just stays in FMustRetext.
    if (HandleAllocated()) PostMessageW(Handle(), WM_PENDING_RETEXT, 0, 0);
}

void THtmlViewer::ReformatForParentChange() {
    Retext(rtmRetext);
    FPaintPanel->Invalidate();
}

void THtmlViewer::ReformatForScaleChange() { ReformatForParentChange(); }

// ---- Messages ------------------------------------------------------------------------

void THtmlViewer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Asks Windows for the arrow keys, which a dialog would otherwise use to move the focus
        // between its controls.
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_SIZE:
        WMSize(Message);
        return;
    case WM_MOUSE_SCROLL:
        MouseScrollLoop();
        return;
    case WM_FORM_SUBMIT:
        RunQueuedFormSubmit();
        return;
    case WM_URL_ACTION:
        UrlAction();
        return;
    }
    if (Message.Msg == WM_PENDING_RETEXT) {
        // Without an argument this carries out the request that Retext(Value) left in FMustRetext.
        Retext();
        return;
    }
    THtBase::Dispatch(Message);
}

// ---- Scrolling -----------------------------------------------------------------------

void THtmlViewer::VScrollBarScroll(TObject*, TScrollCode, int32_t& ScrollPos) {
    // Max covers the whole document, so the last useful position lies one panel height before it:
    // with Max 1000 and a panel of 300 it is 700. ScrollPos is a reference, so the scroll bar gets
    // the corrected value back.
    ScrollPos = std::min(ScrollPos, FVScrollBar->Max() - FPaintPanel->Height());
    // The bar still has its old position while this event runs; the difference gives the distance
    // to move.
    const int32_t OldPosition = FVScrollBar->Position();
    FSectionList->SetYOffset(ScrollPos);
    // A fixed background has to stay put while the text moves, so shifting the pixels would drag
    // it along; everything is painted anew instead.
    if (FViewerState.Contains(vsBGFixed)) {
        FPaintPanel->Invalidate();
        return;
    }
    // Going from 100 to 140 gives -40, which moves the picture up by 40 pixels. With no rectangles
    // given, the whole client area moves, child windows included.
    ScrollWindow(FPaintPanel->Handle(), 0, OldPosition - ScrollPos, nullptr, nullptr);
    // Paints the uncovered strip at once, so that the scrolling looks immediate; the Invalidate
    // after it has the full panel painted when messages are next handled.
    FPaintPanel->Update();
    FPaintPanel->Invalidate();
}

void THtmlViewer::HScrollBarScroll(TObject*, TScrollCode, int32_t& ScrollPos) {
    ScrollPos = std::min(ScrollPos, FHScrollBar->Max() - FPaintPanel->Width());
    // Nothing is shifted here: PaintDocument reads the bar's position when the panel is next
    // painted.
    FSectionList->XOffChange = true;
    FPaintPanel->Invalidate();
}

// ---- What the document asks ----------------------------------------------------------

std::unique_ptr<IHtmlTimer> THtmlViewer::CreateTimer(uint32_t Interval, TNotifyEvent OnTimer) {
    return std::make_unique<THtmlTimer>(Interval, std::move(OnTimer));
}

bool THtmlViewer::ShowingOnScreen() const {
    // One hidden parent is enough to hide the viewer. Only the Visible flags are looked at, so a
    // viewer covered by another window still counts as showing.
    for (const TControl* C = this; C; C = C->Parent())
        if (!C->Visible()) return false;
    return true;
}

void* THtmlViewer::SelectCanvasPalette(TCanvas* Canvas, void* Palette) {
    // No palette means the screen's own. The previous one is returned, so a caller can restore it
    // by passing it back in.
    HPALETTE Wanted = Palette ? static_cast<HPALETTE>(Palette) : ScreenPalette;
    // True selects it as a background palette, which is matched to the colours already in the
    // system palette instead of taking them over.
    HPALETTE Old = SelectPalette(Canvas->Handle(), Wanted, true);
    RealizePalette(Canvas->Handle());
    return Old;
}

// ---- Drawing and nested viewers ------------------------------------------------------

namespace {

// The background picture of Doc, when it shows pictures and has one.

ThtRect AsClip(const TRect& R) { return {R.left, R.top, R.right, R.bottom}; }

}  // namespace

void THtmlViewer::PaintDocument(TCanvas* Canvas, const TRect& ARect) {
    ThtDocument& Doc = *FSectionList;
    // While the document is printing, its state belongs to the printer's pages, and the screen is
    // left as it is.
    if (Doc.Printing) return;
    const TColor Background = Canvas->Brush()->Color();
    ThtImage* Image = ShownBackground(Doc);
    // Set afresh at each paint, because VScrollBarScroll relies on it to choose between shifting
    // and repainting.
    ChangeViewerState(vsBGFixed, Image && Doc.BackgroundImagePosition.X.Fixed);
    if (!Image) {
        DrawTiledOnColor(Canvas, ARect, 0, 0, 0, 0, nullptr, 0, 0, Background);
    } else {
        const bool Fixed = FViewerState.Contains(vsBGFixed);
        const TRect Client = FPaintPanel->ClientRect();
        // A fixed picture is placed against the panel, so the scroll offsets drop out; any other
        // is placed against the document and moves with it.
        const int32_t OffsetX = Fixed ? 0 : FHScrollBar->Position(), OffsetY = Fixed ? 0 : Doc.YOff;
        const int32_t AreaWidth = Fixed ? RectWidth(Client) : FHScrollBar->Max();
        // A document shorter than the panel still gets a background down to the bottom edge: 200
        // pixels of text in a panel of 600 give an area of 600.
        const int32_t AreaHeight = Fixed ? RectHeight(Client) : std::max(FMaxVertical, RectHeight(Client));
        const int32_t W = Image->Width(), H = Image->Height();
        int32_t X, Y, XEnd, YEnd;
        BackgroundTileRange(Doc.BackgroundImagePosition, AsClip(ARect), OffsetX, OffsetY, AreaWidth, AreaHeight, W, H,
                            X, Y, XEnd, YEnd);
        if (W == 1 || H == 1) {
            // A thin picture is drawn stretched over the tile range, not tile by tile.
            TBitmap* Mask = Image->Mask();
            // Stretched takes over both released bitmaps and frees them at the end of the block.
            // Growth stops at 100: a 1 x 40 picture over a range 600 wide becomes 100 x 40, which
            // then tiles 6 times instead of 600.
            ThtBitmapImage Stretched(StretchThinBitmap(Image->Bitmap(), XEnd - X, YEnd - Y).release(),
                                     Mask ? StretchThinBitmap(Mask, XEnd - X, YEnd - Y).release() : nullptr,
                                     itrLLCorner, true, true);
            DrawTiledOnColor(Canvas, ARect, X, Y, XEnd, YEnd, &Stretched, Stretched.Width(), Stretched.Height(),
                             Background);
        } else {
            DrawTiledOnColor(Canvas, ARect, X, Y, XEnd, YEnd, Image, W, H, Background);
        }
    }
    // The horizontal scroll goes in as a negative x; the vertical one is already in the document,
    // set by SetYOffset.
    Doc.Draw(Canvas, ARect, 100000, -FHScrollBar->Position(), 0, 0, 0);
}

void THtmlViewer::Draw(TCanvas* Canvas, int32_t YTop, int32_t FormatWidth, int32_t Width, int32_t Height) {
    // Laying out for another width would change the line breaks of the document on screen, so the
    // work is done on a copy.
    const std::unique_ptr<ThtDocument> Copy = ThtDocument::CreateCopy(*FSectionList);
    const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas(Canvas);
    int32_t ScrollWidth = 0, Curs = 0;
    // Has to come before the background, which needs the height of the document as laid out for
    // this width.
    const int32_t DocHeight = Copy->DoLogic(Measuring.get(), 0, FormatWidth, Height, 300, ScrollWidth, Curs);
    DrawBackgroundOnCanvas(Canvas, YTop, Width, Height, DocHeight);
    Copy->SetYOffset(std::max(0, YTop));
    Copy->Draw(Canvas, TRect{0, 0, Width, Height}, 100000, 0, 0, 0, 0);
}

void THtmlViewer::DrawBackgroundOnCanvas(TCanvas* Canvas, int32_t YTop, int32_t Width, int32_t Height,
                                         int32_t DocHeight) {
    const ThtDocument& Doc = *FSectionList;
    const TRect R{0, 0, Width, Height};
    const TColor Background = ThemedColorToRGB(FPaintPanel->Color(), htseClient);
    ThtImage* Image = ShownBackground(Doc);
    if (!Image) {
        DrawTiledOnColor(Canvas, R, 0, 0, 0, 0, nullptr, 0, 0, Background);
        return;
    }
    const bool Fixed = Doc.BackgroundImagePosition.X.Fixed;
    const int32_t W = Image->Width(), H = Image->Height();
    int32_t X, Y, XEnd, YEnd;
    // A picture that is not fixed is placed over the full DocHeight and seen from YTop, so slices
    // drawn one after another, say at 0 and at 500, join without a break. A fixed one is placed
    // anew within each slice.
    BackgroundTileRange(Doc.BackgroundImagePosition, AsClip(R), 0, Fixed ? 0 : YTop, Width, Fixed ? Height : DocHeight,
                        W, H, X, Y, XEnd, YEnd);
    DrawTiledOnColor(Canvas, R, X, Y, XEnd, YEnd, Image, W, H, Background);
}

void THtmlViewer::DocumentBackgroundChanged(TObject*) {
    FPaintPanel->SetColor(FSectionList->BackGround | PaletteRelativeBitOf(ScreenColorBits));
}

TViewerBase* THtmlViewer::CreateIFrameControl() {
    // A host's handler may supply the viewer, and what it returns is used even if it is null;
    // without a handler the frame gets this viewer's settings.
    TViewerBase* Viewer = OnCreateIFrameControl ? OnCreateIFrameControl(this, FPaintPanel) : CreateCopy(FPaintPanel);
    // Kept out of sight until it is given its place.
    if (Viewer) Viewer->SetLeft(OffScreenLeft);
    return Viewer;
}

void THtmlViewer::MatchMediaQuery(TObject*, const ThtMediaQuery& MediaQuery, bool& MediaMatchesQuery) {
    ThtMediaViewport Viewport;
    Viewport.Width = Width();
    Viewport.Height = Height();
    Viewport.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    Viewport.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    Viewport.FontSize = Font()->Size();
    Viewport.PixelsPerInch = PixelsPerInch();
    // Only ever sets true and leaves the variable alone otherwise, so the caller must start it at
    // false; over several queries, one match is enough.
    if (MediaQueryMatches(MediaQuery, Viewport)) MediaMatchesQuery = true;
}

// ---- File names ----------------------------------------------------------------------

String THtmlViewer::HtmlExpandFilename(const String& Filename, const String& CurrentFilename) {
    const String Current = CurrentFilename.empty() ? FCurrentFile : CurrentFilename;
    String Scheme, Rest, CurrentScheme, CurrentRest;
    SplitUrlScheme(Filename, Scheme, Rest);
    SplitUrlScheme(Current, CurrentScheme, CurrentRest);
    String Result;
    // The page decides first: on a web page even a name with backslashes is turned into a web
    // address. A "file" scheme counts as local, for the page as for the name.
    if (!CurrentScheme.empty() && CurrentScheme != L"file") {
        // A page from the web: names are web addresses.
        Result = Filename.find(L'\\') != String::npos ? DosPathToUrlPath(Filename) : Filename;
        // "//host/a.gif" takes only the scheme from the page; other names without a scheme are
        // resolved against the page's directory.
        if (!HasUrlScheme(Result))
            Result = Result.rfind(L"//", 0) == 0 ? CurrentScheme + L":" + Result
                                                 : ResolveRelativeUrl(UrlDirectoryOf(Current), Result);
    } else if (!Scheme.empty() && Scheme != L"file") {
        Result = Filename;
    } else {
        Result = UrlToDosPathUnderRoot(Filename, ServerRoot());
        // One leading backslash means the root of the current drive: "\pics\a.gif" becomes
        // "C:\pics\a.gif" when that is C. Names with two are complete already.
        if (!Result.empty() && Result[0] == L'\\' && !IsNetworkOrDevicePath(Result)) {
            Result = ExpandFileName(Result);
        } else if (!IsRootedDosPath(Result)) {
            // Without a base the page's own folder counts, and ExpandFileName also resolves "..":
            // from a page in C:\docs, "..\a.gif" gives "C:\a.gif". The base "DosPath" leaves the
            // name relative.
            if (FBase.empty())
                Result = ExpandFileName(ExtractFilePath(UrlToDosPath(Current)) + Result);
            else if (!SameText(FBase, L"DosPath"))
                Result = JoinDosPath(UrlToDosPath(FBase), Result);
        }
        // Tested on the finished path, so a network name that only came about through FBase is
        // caught too.
        if (RefusedNetworkName(Result, Current)) Result.clear();
    }
    // Runs for web and local names alike, and after the refusal, so the handler is given an empty
    // name for a refused one.
    if (OnFilenameExpanded) OnFilenameExpanded(this, Result);
    return Result;
}

// A page on a local disk may not lead to a network or device path, while a page that itself lies
// on such a path may: "\\host\share\a.gif" is refused for C:\docs\p.htm but not for a page on a
// share, whichever host that is.
bool THtmlViewer::RefusedNetworkName(const String& Expanded, const String& CurrentFilename) const {
    return IsNetworkOrDevicePath(Expanded) && !IsNetworkOrDevicePath(UrlToDosPath(CurrentFilename));
}
