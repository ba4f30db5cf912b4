// The viewer's hot spots: the mouse over its drawing panel (cursor, hover,
// link, picture and section events), following a link, the tab stops that
// let the keyboard reach links, and handing submitted forms on.
#include <algorithm>

#include "frame/Forms.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/viewer/HtmlViewer.h"

namespace {

// The form Control stands on; nullptr when none holds it.
TCustomForm* ParentForm(TControl* Control) {
    // The search begins with Control itself, so a form passed in is its own answer.
    for (TControl* C = Control; C; C = C->Parent())
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) return Form;
    return nullptr;
}

// Whether the viewer can open Name itself: a local file, a program
// resource or a "source:" text. Other schemes belong to the application.
bool OpensLocally(const String& Name) {
    String Scheme, Rest;
    SplitUrlScheme(Name, Scheme, Rest);
    // For a name such as an "http" or "mailto" one the result is false, and UrlAction then does
    // nothing beyond having offered the link to OnHotSpotClick.
    return Scheme.empty() || Scheme == L"file" || Scheme == L"res" || Scheme == L"source";
}

}  // namespace

// A link's place in the tab order: a 1 x 1 window out of sight on the
// paint panel whose focus and keys go to one run of the link.
class ThtTabControl : public TWinControl, public IHtmlTabControl {
public:
    // The control has no owner component. Whoever holds the pointer from CreateTabControl decides
    // how long it lives.
    ThtTabControl(THtmlViewer* Viewer, TFontObj* Link) : TWinControl(nullptr), FViewer(Viewer) {
        SetBounds(OffScreenLeft, 0, 1, 1);
        SetTabStop(true);
        SetLink(Link);
        SetParent(Viewer->PaintPanel());
    }
    // The focus moves to the panel, so the form keeps it; the run that is
    // going is told nothing more.
    ~ThtTabControl() override {
        OnEnter = nullptr;
        OnExit = nullptr;
        OnKeyDown = nullptr;
        if (HandleAllocated() && Focused() && ParentForm(this) && Parent()->CanFocus()) Parent()->SetFocus();
    }

    void SetTabOrder(int32_t Value) override { TWinControl::SetTabOrder(Value); }
    void SetLink(TFontObj* Link) override {
        // The handlers keep Link as a bare pointer. The run must outlive its use here, or SetLink
        // must be called with another run first.
        OnEnter = [Link](TObject* Sender) { Link->EnterEvent(Sender); };
        OnExit = [Link](TObject* Sender) { Link->ExitEvent(Sender); };
        OnKeyDown = [this, Link](TObject* Sender, WORD& Key, TShiftState Shift) {
            // The run works on a copy of the key, which is written back only if the run handled
            // it. Otherwise the viewer gets the key unchanged and can scroll with it.
            uint16_t LinkKey = Key;
            if (Link->KeyDownEvent(Sender, LinkKey))
                Key = LinkKey;
            else
                FViewer->KeyDown(Key, Shift);
        };
    }

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_GETDLGCODE) {
            // Asks Windows for the arrow keys, which a dialog would otherwise use to move the
            // focus. Tab is not asked for, so it still goes on to the next stop.
            Message.Result = DLGC_WANTARROWS;
            return;
        }
        TWinControl::Dispatch(Message);
    }

private:
    THtmlViewer* FViewer;
};

std::unique_ptr<IHtmlTabControl> THtmlViewer::CreateTabControl(TFontObj* Link) {
    return std::make_unique<ThtTabControl>(this, Link);
}

// ---- What lies under the mouse ---------------------------------------------------------

ThtguResultType THtmlViewer::GetURL(int X, int Y, std::unique_ptr<TUrlTarget>& UrlTarg, TIDObject*& FormControl,
                                    String& ATitle) {
    // Both results are reset first, so nothing from an earlier call is left when the point hits
    // nothing.
    ATitle.clear();
    FormControl = nullptr;
    TUrlTarget* Found = nullptr;
    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas(FPaintPanel->Canvas());
    const ThtguResultType Result =
        FSectionList->GetURL(Canvas.get(), X, Y + FSectionList->YOff, Found, FormControl, ATitle);
    // The document returns a bare pointer that is the caller's to free; UrlTarg takes it over,
    // null or not.
    UrlTarg.reset(Found);
    return Result;
}

bool THtmlViewer::PtInObject(int X, int Y, TObject*& Obj, int& IX, int& IY) {
    Obj = nullptr;
    IX = IY = 0;
    const TRect Client = ClientRect();
    const POINT P{X, Y};
    // True also guarantees that Obj is not null. Points outside the client area are turned down
    // before the document is asked.
    return PtInRect(&Client, P) && FSectionList->PtInObject(X, Y + FSectionList->YOff, Obj, IX, IY) && Obj;
}

// Copies what is needed into the viewer's fields, so the target may be freed before the link is
// followed. UrlAction reads FURL and not the target.
void THtmlViewer::TakeLink(const TUrlTarget& Link) {
    FURL = Link.URL;
    FTarget = Link.Target;
    FLinkAttributes->SetText(Link.Attr);
    FLinkText = GetTextByIndices(Link.Start(), Link.Last());
}

// ---- The drawing panel's mouse handlers ------------------------------------------------

void THtmlViewer::ViewerMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    THtBase::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    ChangeViewerState(vsHotSpotAction, false);
    // The press that ends a middle-button scroll is used up by that; it neither selects nor starts
    // a click.
    if (EndMiddleScrollByPress()) return;
    if (Button == mbMiddle) {
        MiddleScrollPress(Y);
        return;
    }
    if (Button != mbLeft) return;
    ChangeViewerState(vsLeftButtonDown, true);
    bool Hiliting = true;
    if (FOptions.Contains(htNoLinkHilite)) {
        std::unique_ptr<TUrlTarget> UrlTarg;
        TIDObject* FormControl;
        String Title;
        // With htNoLinkHilite set, a press on a link leaves highlighting off.
        Hiliting = !GetURL(X, Y, UrlTarg, FormControl, Title).Contains(guUrl);
    }
    ChangeViewerState(vsHiliting, Hiliting);

    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas(FPaintPanel->Canvas());
    int32_t XR, YR, CaretHt;
    bool InText;
    Sel1 = FSectionList->FindCursor(Canvas.get(), X, Y + FSectionList->YOff, XR, YR, CaretHt, InText);
    // A negative index means no place in the text was found, and the selection stays as it is.
    if (Sel1 >= 0) {
        ThtDocument& Doc = *FSectionList;
        if (Doc.SelB != Doc.SelE || Shift.Contains(ssShift)) FPaintPanel->Invalidate();
        if (Shift.Contains(ssShift)) {
            // The caret is the fixed end and does not move on a Shift press. With the caret at 20,
            // Shift and a press at 12 select 12 to 20, and a further one at 30 selects 20 to 30. A
            // plain press moves the caret and empties the selection.
            Doc.SelB = std::min(FCaretPos, Sel1);
            Doc.SelE = std::max(FCaretPos, Sel1);
        } else {
            Doc.SelB = Doc.SelE = Sel1;
            FCaretPos = Sel1;
        }
    }
    FSectionList->LButtonDown(true);
}

void THtmlViewer::ViewerMouseMove(TShiftState Shift, int X, int Y) {
    THtBase::MouseMove(Shift, X, Y);
    if (MiddleScrollMove(Y)) return;
    // Kept for the comparison further down, which raises OnHotSpotCovered only when the link
    // changes. Leaving a link counts as a change and reports an empty URL.
    const String OldURL = FURL, OldTarget = FTarget;
    TCursor NewCursor = crArrow;
    std::unique_ptr<TUrlTarget> UrlTarg;
    TIDObject* FormControl;
    const ThtguResultType R = GetURL(X, Y, UrlTarg, FormControl, FTitleAttr);
    if (R.Contains(guControl)) NewCursor = crHandPoint;
    if (R.Contains(guUrl) && UrlTarg) {
        NewCursor = crHandPoint;
        TakeLink(*UrlTarg);
    } else {
        FURL.clear();
        FTarget.clear();
    }
    UrlTarg.reset();

    TObject* Obj;
    int IX, IY;
    if (OnSectionOver && PtInObject(X, Y, Obj, IX, IY))
        if (auto* Section = dynamic_cast<TSectionBase*>(Obj)) OnSectionOver(this, Section, Shift, X, Y, IX, IY);
    TImageObj* Image = nullptr;
    // The picture is looked up only if a picture event is set. Without one Image stays null, and
    // the pointer is treated as if over text or blank space.
    if ((OnImageClick || OnImageOver) && PtInObject(X, Y, Obj, IX, IY)) Image = dynamic_cast<TImageObj*>(Obj);
    if (Image) {
        if (OnImageOver) OnImageOver(this, Image, Shift, IX, IY);
    } else {
        const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas(FPaintPanel->Canvas());
        int32_t XR, YR, CaretHt;
        bool InText;
        const int32_t P = FSectionList->FindCursor(Canvas.get(), X, Y + FSectionList->YOff, XR, YR, CaretHt, InText);
        // The viewer's own cursor is used over text, but a link's or control's hand wins over it.
        if (P >= 0 && InText && NewCursor != crHandPoint) NewCursor = Cursor();
    }
    FPaintPanel->SetCursor(NewCursor);
    FHTMLTimer->SetEnabled(NewCursor == crHandPoint || FSectionList->ActiveImage);

    if ((FURL != OldURL || FTarget != OldTarget) && OnHotSpotCovered) OnHotSpotCovered(this, FURL);
    if (Shift.Contains(ssLeft)) {
        DragScrollMove(Y);
        // NoSelect blocks only the selecting; the drag scroll above still runs.
        if (!NoSelect()) ExtendSelectionTo(X, Y);
    }
}

void THtmlViewer::ViewerMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (MiddleScrollRelease(Button, Y)) return;
    THtBase::MouseUp(Button, Shift, X, Y);
    TObject* Obj;
    int IX, IY;
    if (OnSectionClick && PtInObject(X, Y, Obj, IX, IY))
        if (auto* Section = dynamic_cast<TSectionBase*>(Obj))
            OnSectionClick(this, Section, Button, Shift, X, Y, IX, IY);
    if (OnImageClick || OnRightClick) {
        // One lookup serves both events. IX and IY count for the picture only while Image is not
        // null.
        TImageObj* Image = PtInObject(X, Y, Obj, IX, IY) ? dynamic_cast<TImageObj*>(Obj) : nullptr;
        if (Image && OnImageClick) OnImageClick(this, Image, Button, Shift, IX, IY);
        if (Button == mbRight && OnRightClick) {
            // Freed when this block ends, so a handler must copy whatever it wants to keep.
            const auto Parameters = std::make_unique<TRightClickParameters>();
            if (Image) {
                Parameters->Image = Image;
                Parameters->ImageX = IX;
                Parameters->ImageY = IY;
            }
            std::unique_ptr<TUrlTarget> UrlTarg;
            TIDObject* FormControl;
            String Title;
            if (GetURL(X, Y, UrlTarg, FormControl, Title).Contains(guUrl) && UrlTarg) {
                Parameters->URL = UrlTarg->URL;
                Parameters->Target = UrlTarg->Target;
            }
            int32_t St, En;
            String Word;
            if (GetWordAt(X, Y, St, En, Word)) Parameters->ClickWord = Word;
            FHTMLTimer->SetEnabled(false);
            // The timer comes back on even if the handler throws.
            const TFinally EnableAgain([this] { FHTMLTimer->SetEnabled(true); });
            OnRightClick(this, Parameters.get());
        }
    }
    if (Button != mbLeft || Shift.Contains(ssShift)) return;

    ChangeViewerState(vsMouseScrolling, false);
    ExtendSelectionTo(X, Y);
    ChangeViewerState(vsHiliting, false);
    FSectionList->LButtonDown(false);
    // Read before the flag is cleared below. A release whose press was not taken by
    // ViewerMouseDown as a left press must not follow a link.
    const bool WasDown = FViewerState.Contains(vsLeftButtonDown);
    ChangeViewerState(vsLeftButtonDown, false);
    // A release that ends a selecting drag follows no link.
    if (!WasDown || FSectionList->SelE > FSectionList->SelB) return;
    std::unique_ptr<TUrlTarget> UrlTarg;
    TIDObject* FormControl;
    String Title;
    const ThtguResultType R = GetURL(X, Y, UrlTarg, FormControl, Title);
    // A form control goes before a link. Only an image input is clicked from here; for other
    // controls the release ends at this point.
    if (R.Contains(guControl)) {
        if (auto* Input = dynamic_cast<TImageFormControlObj*>(FormControl)) Input->ImageClick(Input->TheControl());
        return;
    }
    if (!R.Contains(guUrl) || !UrlTarg) return;
    // Set before TakeLink copies the target, so a Ctrl click asks for a new window whatever the
    // link itself says.
    if (Shift.Contains(ssCtrl)) UrlTarg->Target = L"_blank";
    TakeLink(*UrlTarg);
    FocusLinkTabStop(UrlTarg->ID);
    // The target has served its purpose once the tab stop has been looked up by its ID. UrlAction
    // comes last because it can replace the whole document.
    UrlTarg.reset();
    if (!FOptions.Contains(htAllowHotSpotDblClick)) ChangeViewerState(vsHotSpotAction, true);
    UrlAction();
}

void THtmlViewer::FocusLinkTabStop(int32_t LinkID) {
    TLinkList& Links = FSectionList->LinkList;
    for (int32_t I = 0; I < Links.Count(); ++I) {
        const TFontObj* Run = Links.GetFont(I);
        // Several runs can share a link's ID, for example when its text wraps, so runs without a
        // tab control are passed over until one that has it is found.
        if (Run->UrlTarget().ID != LinkID || !Run->TabControl) continue;
        auto* TabStop = dynamic_cast<ThtTabControl*>(Run->TabControl.get());
        if (TabStop && ParentForm(TabStop) && TabStop->CanFocus()) {
            // While this is set FormControlEnter does not scroll for a link, so the view stays put
            // under the mouse. It is reset even if SetFocus throws.
            NoJump = true;
            const TFinally Reset([this] { NoJump = false; });
            TabStop->SetFocus();
        }
        return;
    }
}

void THtmlViewer::ControlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (auto* Control = dynamic_cast<TFormControlObj*>(Sender)) {
        FTitleAttr = Control->Attributes() ? Control->Attributes()->TheTitle() : String();
        if (FTitleAttr.empty()) {
            std::unique_ptr<TUrlTarget> UrlTarg;
            TIDObject* FormControl;
            // Reached only when the control has no title of its own. The mouse position is
            // relative to the control and DrawYY is a document position, so YOff is subtracted
            // because GetURL adds it again. With DrawYY = 1200, Y = 5 and YOff = 1000, 205 is
            // passed and 1205 is searched.
            GetURL(X + Control->DrawXX, Y + Control->DrawYY - FSectionList->YOff, UrlTarg, FormControl, FTitleAttr);
        }
    }
    THtBase::MouseMove(Shift, X, Y);
}

// ---- Following a link ------------------------------------------------------------------

void THtmlViewer::ActivateLink(const TUrlTarget& Link) {
    TakeLink(Link);
    TriggerUrlAction();
}

// Posted and not sent, so the caller returns before the link is followed and is not still running
// when the document is replaced.
void THtmlViewer::TriggerUrlAction() { PostMessageW(Handle(), WM_URL_ACTION, 0, 0); }

bool THtmlViewer::DoHotSpotClick() {
    // Without a handler the answer is false, and the viewer goes on to follow the link itself.
    bool Handled = false;
    if (OnHotSpotClick) OnHotSpotClick(this, FURL, Handled);
    return Handled;
}

void THtmlViewer::UrlAction() {
    bool Handled = false;
    // Order matters here: an expanding link is dealt with first and never reaches OnHotSpotClick,
    // and the viewer acts only when neither has taken the link.
    ToggleIDExpand(FURL, Handled);
    if (Handled || DoHotSpotClick()) return;
    // Taken before PositionTo scrolls, because BumpHistory needs the place being left and compares
    // it with the new one.
    const int32_t OldPos = Position();
    String FilePart, Fragment;
    SplitUrlFragment(FURL, FilePart, Fragment);
    auto JumpHere = [&] {
        // A name that is not found leaves the history alone.
        if (PositionTo(Fragment)) BumpHistory(FCurrentFile, FTitle, OldPos, nullptr, FCurrentFileType);
    };
    if (FilePart.empty()) {
        JumpHere();
        return;
    }
    const String File = HtmlExpandFilename(FilePart);
    if (File.empty() || !OpensLocally(File)) return;
    const ThtDocType DocType = FileTypeOfName(File);
    switch (DocType) {
    case TextType:
    case ImgType:
        LoadByUrl(File + Fragment, DocType);
        break;
    case HTMLType:
    case XHtmlType:
        // A link that spells out the current file's name jumps within it, which keeps the document
        // and its form values instead of loading it again.
        if (File == FCurrentFile) {
            JumpHere();
        } else {
            LoadByUrl(File + Fragment, DocType);
            // Comes after the load, so a load that throws does not list the link as visited.
            AddVisitedLink(File + Fragment);
        }
        break;
    default:
        break;
    }
}

// ---- Expanding elements ----------------------------------------------------------------

void THtmlViewer::ToggleIDExpand(const String& URL, bool& Handled) {
    static const String Prefix = L"IDEXPAND_";
    // Handled is left untouched for any other link. The prefix is compared without regard to case,
    // and the length test keeps short URLs out.
    if (URL.size() < Prefix.size() || !SameText(URL.substr(0, Prefix.size()), Prefix)) return;
    const String ID = URL.substr(Prefix.size());
    // Saved because the next line overwrites it. For "IDEXPAND_Menu" the sections "MenuPlus" and
    // "MenuMinus" trade display styles, so the hidden one appears and the shown one goes, and a
    // second click swaps them back.
    const ThtDisplayStyle PlusDisplay = GetIDDisplay(ID + L"Plus");
    SetIDDisplay(ID + L"Plus", GetIDDisplay(ID + L"Minus"));
    SetIDDisplay(ID + L"Minus", PlusDisplay);
    Reformat();
    Handled = true;
}

namespace {

TSectionBase* SectionNamed(TIDObjectList& Names, const String& ID) {
    int32_t Index;
    // Names can also belong to objects that are not sections; these give nullptr, just like an
    // unknown name.
    return Names.Find(ID, Index) ? dynamic_cast<TSectionBase*>(Names.GetIDObject(Index)) : nullptr;
}

}  // namespace

ThtDisplayStyle THtmlViewer::GetIDDisplay(const String& ID) {
    const TSectionBase* Section = SectionNamed(*FNameList, ID);
    return Section ? Section->Display() : pdUnassigned;
}

void THtmlViewer::SetIDDisplay(const String& ID, ThtDisplayStyle Value) {
    TSectionBase* Section = SectionNamed(*FNameList, ID);
    // Nothing to change means the controls are not hidden for nothing. The new style takes effect
    // only with a layout, which is the caller's job: ToggleIDExpand does one Reformat after both
    // calls.
    if (!Section || Section->Display() == Value) return;
    FSectionList->HideControls();
    Section->SetDisplay(Value);
}

// ---- Focus and forms -------------------------------------------------------------------

void THtmlViewer::FormControlEnter(TObject* Sender) {
    // P and P + C bound the visible part of the document. With P = 1000 and C = 400, a control at
    // 1390 lies past 1380, so the view moves to 1190 and the control ends up halfway down; one at
    // 1300 causes no scroll.
    const int32_t P = VScrollBarPosition(), C = ClientHeight();
    if (const auto* Control = dynamic_cast<const TFormControlObj*>(Sender)) {
        const int32_t Y = Control->DrawYY;
        if (Y < P || Y > P + C - 20) {
            SetVScrollBarPosition(Y - C / 2);
            Invalidate();
        }
    } else if (const auto* Link = dynamic_cast<const TFontObj*>(Sender); Link && !NoJump) {
        const int32_t Y = Link->DrawYY();
        // A link above the view is brought to its top edge, one near or below the bottom to the
        // middle. With P = 1000 and C = 400, a link at 900 scrolls to 900 and one at 1380 to 1180.
        if (Y < P)
            SetVScrollBarPosition(Y);
        else if (Y > P + C - 30)
            SetVScrollBarPosition(Y - C / 2);
        Invalidate();
    }
}

std::unique_ptr<TFormData> THtmlViewer::FormData() const {
    // No forms gives nullptr rather than an empty set, and SetFormData ignores a null, so the
    // history can pass the result on untested.
    if (!FSectionList || FSectionList->HtmlFormList.Count() == 0) return nullptr;
    auto Result = std::make_unique<TFormData>();
    FSectionList->GetFormControlData(*Result);
    return Result;
}

void THtmlViewer::SetFormData(const TFormData* Value) {
    if (Value) FSectionList->SetFormControlData(*Value);
}

void THtmlViewer::SetOnFormSubmit(const TFormSubmitEvent& Handler) {
    FOnFormSubmit = Handler;
    FSectionList->SubmitForm = nullptr;
    if (Handler)
        FSectionList->SubmitForm = [this](TObject* Sender, const String& Action, const String& Target,
                                          const String& EncType, const String& Method, TStringList* Results) {
            QueueFormSubmit(Sender, Action, Target, EncType, Method, Results);
        };
}

void THtmlViewer::QueueFormSubmit(TObject*, const String& Action, const String& Target, const String& EncType,
                                  const String& Method, TStringList* Results) {
    // Takes the results over at once, so they are freed even if no handler is set.
    std::unique_ptr<TStringList> Owned(Results);
    if (!FOnFormSubmit) return;
    // Queued before the message is posted, so each message posted here has its submission waiting.
    FQueuedSubmissions.push_back({Action, Target, EncType, Method, std::move(Owned)});
    PostMessageW(Handle(), WM_FORM_SUBMIT, 0, 0);
}

void THtmlViewer::RunQueuedFormSubmit() {
    if (FQueuedSubmissions.empty()) return;  // freed by Clear meanwhile
    // Moved out and removed before the handler runs, since the handler may load a page or cause
    // another submission and so change the queue. One call deals with one submission, the oldest
    // first.
    TQueuedSubmission Submission = std::move(FQueuedSubmissions.front());
    FQueuedSubmissions.erase(FQueuedSubmissions.begin());
    // The handler takes the results.
    if (FOnFormSubmit)
        FOnFormSubmit(this, Submission.Action, Submission.Target, Submission.EncType, Submission.Method,
                      Submission.Results.release());
}
