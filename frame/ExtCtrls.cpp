#include "ExtCtrls.h"

#include "Forms.h"

// ---- TTimer -------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner)
    : TTimerProperties(AOwner), FWindowHandle(AllocateHWnd([this](TMessage& Message) { WndProc(Message); })) {}

TTimer::~TTimer() {
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindowHandle);
}

void TTimer::UpdateTimer() {
    KillTimer(FWindowHandle, 1);
    if (FInterval != 0 && FEnabled && FOnTimer && !SetTimer(FWindowHandle, 1, FInterval, nullptr))
        throw EOutOfResources(L"Not enough timers available");
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TIMER) {
        Message.Result = DefWindowProcW(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    try {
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

void TCustomPanel::Dispatch(TMessage& Message) {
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
        C->LineTo(R.left - 1, R.bottom - 1);
        InflateRect(&R, -1, -1);
    }
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    if (Caption().empty()) return;
    C->SetFont(Font());
    C->Brush()->SetStyle(bsClear);
    C->TextRect(R, Caption(), {tfCenter, tfVerticalCenter, tfSingleLine});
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
    Canvas.Rectangle({Inset, Inset, Inset + Width() - Shrink, Inset + Height() - Shrink});
}
