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

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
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
    TTextFormat Format = FWordWrap ? TTextFormat{tfWordBreak} : TTextFormat{tfSingleLine};
    if (FAlignment == taCenter) Format.Include(tfCenter);
    if (FAlignment == taRightJustify) Format.Include(tfRight);
    DoDrawText(R, Format);
}

// ---- TCustomEdit --------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    if (FHandle) SendMessageW(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.BaseClassName = L"EDIT";
    Params.Style |= ES_AUTOHSCROLL;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), FALSE);
    AdjustHeight();
}

// The text goes with the window and comes back with the next one.
void TCustomEdit::DestroyWnd() {
    FCaption = Text();
    TWinControl::DestroyWnd();
}

String TCustomEdit::Text() {
    if (!FHandle) return FCaption;
    String Result(static_cast<size_t>(GetWindowTextLengthW(FHandle)) + 1, L'\0');
    Result.resize(static_cast<size_t>(GetWindowTextW(FHandle, Result.data(), static_cast<int>(Result.size()))));
    return Result;
}

// Set through the window always: what the user typed is not in FCaption.
void TCustomEdit::SetText(const String& Value) {
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

bool TCustomEdit::Modified() { return FHandle && SendMessageW(FHandle, EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SelectAll() {
    if (FHandle) SendMessageW(FHandle, EM_SETSEL, 0, -1);
}

// The height of a line of the font, its leading and the border.
void TCustomEdit::AdjustHeight() {
    if (!FAutoSize || !FHandle) return;
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font()->Handle());
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    const int Border = FBorderStyle == bsSingle ? GetSystemMetrics(SM_CYEDGE) * 2 + 2 : 0;
    SetHeight(Metrics.tmHeight + Border + 2);
}

void TCustomEdit::PaintWindow(HDC DC) {
    TMessage Message{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(Message);
}

void TCustomEdit::CNCtlColor(TMessage& Message) {
    const HDC DC = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(DC, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    SetBkColor(DC, static_cast<COLORREF>(ColorToRGB(Color())));
    Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
}

void TCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // A read-only edit asks for the colours of a static control.
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        CNCtlColor(Message);
        return;
    case CM_FONTCHANGED:
        if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
        AdjustHeight();
        break;
    }
    TWinControl::Dispatch(Message);
}
