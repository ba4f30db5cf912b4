#include "StdCtrls.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable});
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Transparent() == Value) return;
    SetControlStyle(Value ? ControlStyle() - csOpaque : ControlStyle() | csOpaque);
    Invalidate();
}

void TCustomLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustBounds();
        Invalidate();
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TCustomLabel::DoDrawText(TRect& R, TTextFormat Format) {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    if (!Enabled()) C->Font()->SetColor(clGrayText);
    // An empty caption still measures one line.
    const String Text = Format.Contains(tfCalcRect) && Caption().empty() ? L" " : Caption();
    C->TextRect(R, Text, Format | tfNoPrefix);
}

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || ComponentState().Contains(csLoading)) return;
    HDC DC = GetDC(nullptr);
    TRect R = Rect(0, 0, 0, 0);
    PaintOn(Canvas(), DC, [&] { DoDrawText(R, {tfCalcRect, tfSingleLine}); });
    ReleaseDC(nullptr, DC);
    SetBounds(Left(), Top(), R.right, R.bottom);
}

void TCustomLabel::Paint() {
    TCanvas* C = Canvas();
    TRect R = ClientRect();
    if (!Transparent()) {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
    C->Brush()->SetStyle(bsClear);
    DoDrawText(R, {tfSingleLine});
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"EDIT";
    Params.Style |= ES_AUTOHSCROLL;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}
