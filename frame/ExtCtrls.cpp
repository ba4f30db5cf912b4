/*
 * Implements a timer and several visual controls, which mostly store a property and then repaint
 * or rearrange themselves. The timer ticks either by WM_TIMER to its hidden window or from the
 * application's loop, and UpdateTimer applies each change to whichever way is in use. The buttoned
 * edit and its button work as a pair: the button reports clicks and visibility changes to the
 * edit, which places the button and sets the text margin. The splitter keeps its drag state from
 * MouseDown to MouseUp, with a null FControl meaning that no drag is on.
 */
#include "ExtCtrls.h"

#include "Forms.h"

// ---- TTimer -------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner)
    : TTimerProperties(AOwner), FWindowHandle(AllocateHWnd([this](TMessage& Message) { WndProc(Message); })) {}

TTimer::~TTimer() {
    // With FEnabled off, Runs() is false, so UpdateTimer stops the window's timer and takes a
    // loop-ticked one off the application's list before the object is gone.
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindowHandle);
}

void TTimer::UpdateTimer() {
    // Killed first in every case: a timer that no longer runs, or has moved to the loop, must get
    // no more WM_TIMER. One that goes on starts a full new interval.
    KillTimer(FWindowHandle, 1);
    if (FLoopTicked) {
        FDue = LoopClock() + FInterval;
        if (Application) Application->LoopTimerChanged(this, Runs());
    } else if (Runs() && !SetTimer(FWindowHandle, 1, FInterval, nullptr)) {
        throw EOutOfResources(L"Not enough timers available");
    }
}

void TTimer::SetLoopTicked(bool Value) {
    if (FLoopTicked == Value) return;
    // Has to come before the flag changes: once FLoopTicked is false, UpdateTimer no longer tells
    // the application, which would keep this timer on its list.
    if (FLoopTicked && Application) Application->LoopTimerChanged(this, false);
    FLoopTicked = Value;
    UpdateTimer();
}

void TTimer::LoopTick(uint64_t Now) {
    if (Now < FDue) return;
    // Behind by a whole interval (the loop was held): on from now.
    FDue = FDue + FInterval > Now ? FDue + FInterval : Now + FInterval;
    Timer();
}

void TTimer::CoverLoop(bool Held) {
    if (!Held)
        KillTimer(FWindowHandle, 1);
    else if (!SetTimer(FWindowHandle, 1, FInterval, nullptr))
        throw EOutOfResources(L"Not enough timers available");
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TIMER) {
        Message.Result = DefWindowProcW(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // An exception must not leave through the system's window procedure call, so it ends here and
    // goes to the application.
    try {
        // A message tick while the loop is held counts as the loop's own, so the loop waits a
        // whole interval after it.
        if (FLoopTicked) FDue = LoopClock() + FInterval;
        Timer();
    } catch (...) {
        Application->HandleException(this);
    }
}

// ---- TCustomPanel -------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(
        {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable});
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is a window style that CreateParams sets, so an existing window is made anew;
    // without one, the next creation picks it up.
    if (FHandle) RecreateWnd();
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
}

void TCustomPanel::Dispatch(TMessage& Message) {
    // Paint draws the caption, so a new text shows only after a repaint.
    if (Message.Msg == CM_TEXTCHANGED) return Invalidate();
    TCustomControl::Dispatch(Message);
}

void TCustomPanel::Paint() {
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    if (FBevelOuter != bvNone) {
        // Light from the top left: a raised panel is lit there, a lowered one shaded.
        const bool Raised = FBevelOuter == bvRaised;
        C->Pen()->SetColor(Raised ? clBtnHighlight : clBtnShadow);
        C->MoveTo(R.left, R.bottom - 1);
        C->LineTo(R.left, R.top);
        C->LineTo(R.right - 1, R.top);
        C->Pen()->SetColor(Raised ? clBtnShadow : clBtnHighlight);
        C->LineTo(R.right - 1, R.bottom - 1);
        // LineTo leaves out its end point, so the line runs on to R.left - 1 to cover the corner
        // pixel. In a panel 185 by 41 the edges lie at x 0 and 184 and y 0 and 40.
        C->LineTo(R.left - 1, R.bottom - 1);
        InflateRect(&R, -1, -1);
    }
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    if (Caption().empty()) return;
    C->SetFont(Font());
    // A clear brush keeps the text from painting a background over the fill.
    C->Brush()->SetStyle(bsClear);
    C->TextRect(R, Caption(), {tfCenter, tfVerticalCenter, tfSingleLine});
}

// ---- TButtonedEdit ------------------------------------------------------------

TEditButton::TEditButton(TCustomButtonedEdit* AEdit) : TCustomControl(AEdit), FEdit(AEdit) {
    SetVisible(false);
    SetParentColor(true);
    SetParent(AEdit);
}

void TEditButton::SetImageIndex(int32_t Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Invalidate();
}

// Shown or hidden, the button takes its room from the text or gives it back.
void TEditButton::Dispatch(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (Message.Msg == CM_VISIBLECHANGED) FEdit->ArrangeButton();
}

void TEditButton::Click() {
    // The handler gets the edit as its sender, not the button.
    if (FEdit->OnRightButtonClick) FEdit->OnRightButtonClick(FEdit);
}

void TEditButton::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());
    TCustomImageList* Images = FEdit->Images();
    // The initial index -1, or one past the list's end, leaves just the background.
    if (!Images || FImageIndex < 0 || FImageIndex >= Images->Count()) return;
    Images->Draw(C, (Width() - Images->Width()) / 2, (Height() - Images->Height()) / 2, FImageIndex, Enabled());
}

TCustomButtonedEdit::TCustomButtonedEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FRightButton(new TEditButton(this)) {}

void TCustomButtonedEdit::SetImages(TCustomImageList* Value) {
    if (!ReferTo(FImages, Value)) return;
    ArrangeButton();
    FRightButton->Invalidate();
}

void TCustomButtonedEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    // The list is being freed, and ArrangeButton and the button's Paint would still read it.
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TCustomButtonedEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    ArrangeButton();
}

// As wide as an image, at least as wide as a scroll bar, over the whole
// client height.
void TCustomButtonedEdit::ArrangeButton() {
    // Without a window there is nothing to measure; CreateWnd calls again once there is one.
    if (!HandleAllocated()) return;
    const int32_t ButtonWidth =
        FImages ? std::max(FImages->Width(), GetSystemMetrics(SM_CXVSCROLL)) : GetSystemMetrics(SM_CXVSCROLL);
    const TRect Client = ClientRect();
    FRightButton->SetBounds(Client.right - ButtonWidth, 0, ButtonWidth, Client.bottom);
    // A hidden button is placed all the same, but takes no room from the text.
    const int32_t Margin = FRightButton->Visible() ? ButtonWidth : 0;
    SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, Margin));
}

void TCustomButtonedEdit::Dispatch(TMessage& Message) {
    TCustomEdit::Dispatch(Message);
    if (Message.Msg == WM_SIZE) ArrangeButton();
}

// ---- TShape ---------------------------------------------------------------------

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 65, 65);
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

// The pen's line lies inside the bounds.
void TShape::Paint() {
    TCanvas& Canvas = *this->Canvas();
    Canvas.Pen()->Assign(FPen.get());
    Canvas.Brush()->Assign(FBrush.get());
    const int32_t Inset = FPen->Width() / 2;
    const int32_t Shrink = FPen->Width() == 0 ? 0 : FPen->Width() - 1;
    // A pen 3 wide in a shape 65 by 65 gives Inset 1 and Shrink 2, so the rectangle runs from 1 to
    // 64. Its right and bottom edges are exclusive, so the line is centred on pixels 1 and 63 and
    // covers 0 to 64.
    Canvas.Rectangle({Inset, Inset, Inset + Width() - Shrink, Inset + Height() - Shrink});
}

// ---- TSplitter ------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetWidth(3);
    SetCursor(crHSplit);
}

TControl* TSplitter::FindControl() const {
    if (!Parent() || Align() != alLeft) return nullptr;
    // The pixel just left of the bar: with Left() 100 it is x 99, inside a control that spans 0 to
    // 100, as PtInRect leaves out the right edge.
    const TPoint Beside = {Left() - 1, Top()};
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        TControl* Control = Parent()->Controls(I);
        const TRect R = Control->BoundsRect();
        if (Control != this && Control->Visible() && Control->Enabled() && PtInRect(&R, Beside)) return Control;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FControl = FindControl();
    if (!FControl) return;
    FDownX = X;
    FDownSize = FControl->Width();
    // What the other side aligned controls (this one too) leave, less MinSize.
    FMaxSize = Parent()->ClientWidth() - FMinSize + FDownSize;
    // The control's own width was added above because this loop takes it off again. With a client
    // width of 400, MinSize 30, a left aligned control of 100, this bar of 3 and a right aligned
    // control of 80, FMaxSize is 470 - 183 = 287, which leaves 30 free.
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        TControl* Control = Parent()->Controls(I);
        if (Control->Visible() && (Control->Align() == alLeft || Control->Align() == alRight))
            FMaxSize -= Control->Width();
    }
}

// X is in this control's coordinates, which follow the resized control's
// edge: the offset from the press is what the size still lacks.
void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FControl || !Shift.Contains(ssLeft)) return;
    // Pressed at X 1 and dragged to X 11, a control 100 wide should become 110. The bar then moves
    // along, the pointer reads X 1 again, and the wanted width stays 110.
    const int32_t Wanted = FControl->Width() + X - FDownX;
    const int32_t NewSize = Wanted < FMinSize ? FMinSize : std::min(Wanted, FMaxSize);
    if (NewSize == FControl->Width()) return;
    FControl->SetWidth(NewSize);
    Update();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FControl) return;
    // Compared with the width at the press, so a drag that ends where it began fires nothing.
    // FControl is cleared first, so the drag is over when the handler runs.
    const bool Moved = FControl->Width() != FDownSize;
    FControl = nullptr;
    if (Moved && OnMoved) OnMoved(this);
}

// ---- Frame3D --------------------------------------------------------------------

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width) {
    Canvas->Pen()->SetWidth(1);
    // A Rect from 0 to 10 each way with Width 2 gets rings on pixels 0 to 9 and 1 to 8, and comes
    // back as 2 to 8. A Width of 0 or less draws nothing and leaves Rect as it is.
    for (; Width > 0; --Width) {
        const int32_t Right = Rect.right - 1, Bottom = Rect.bottom - 1;
        Canvas->Pen()->SetColor(TopColor);
        Canvas->MoveTo(Rect.left, Bottom);
        Canvas->LineTo(Rect.left, Rect.top);
        Canvas->LineTo(Right, Rect.top);
        Canvas->Pen()->SetColor(BottomColor);
        Canvas->LineTo(Right, Bottom);
        Canvas->LineTo(Rect.left - 1, Bottom);
        InflateRect(&Rect, -1, -1);
    }
}
