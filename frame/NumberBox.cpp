/*
 * An edit box for a whole number, with spin buttons, arrow keys and the mouse wheel to step it.
 * FValue is the truth and the text its display: typed text counts once ValidateText reads it, on
 * Enter or on leaving the box. Typing, stepping and new bounds all end in SetValue, which clamps,
 * rewrites the text and reports a change.
 */
#include "NumberBox.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t SpinButtonsWidth = 20;

}  // namespace

TNumberBox::TNumberBox(TComponent* AOwner) : TCustomEdit(AOwner) { FCaption = L"0"; }

void TNumberBox::SetMinValue(int32_t Value) {
    FMinValue = Value;
    // Applies the new bound to the present value, which can change it and fire OnChangeValue.
    SetValue(FValue);
}

void TNumberBox::SetMaxValue(int32_t Value) {
    FMaxValue = Value;
    SetValue(FValue);
}

void TNumberBox::SetValue(int32_t Value) {
    // Two zero bounds mean no limits. The inner max keeps the bounds in order while they are set
    // one by one: a minimum of 10 with the maximum still 0 clamps to 10.
    if (FMinValue != 0 || FMaxValue != 0) Value = std::clamp(Value, FMinValue, std::max(FMinValue, FMaxValue));
    const bool Changed = Value != FValue;
    FValue = Value;
    // Needed even when the value is unchanged: with a maximum and value of 100, typing 250 clamps
    // to 100 again, and the text must go back.
    ShowValue();
    if (Changed && OnChangeValue) OnChangeValue(this);
}

void TNumberBox::ShowValue() {
    const String Text = IntToStr(FValue);
    if (this->Text() != Text) SetText(Text);
}

namespace {

// Text of figures with an optional sign, its value held at the bounds of
// int32_t however many figures it has; false for any other text.
bool ReadClampedInteger(const String& Text, int32_t& Value) {
    // A sign counts as one when something follows it; a lone "-" fails in the loop as a non-digit,
    // and empty text fails on the next line.
    size_t At = Text.size() > 1 && (Text[0] == L'-' || Text[0] == L'+') ? 1 : 0;
    if (At == Text.size()) return false;
    const bool Negative = Text[0] == L'-';
    int64_t Number = 0;
    for (; At < Text.size(); ++At) {
        if (Text[At] < L'0' || Text[At] > L'9') return false;
        // Held one above INT32_MAX, so any number of figures fits in 64 bits and -2147483648 can
        // still be reached. "99999999999" stops at 2147483648 and is clamped to 2147483647.
        Number = std::min<int64_t>(Number * 10 + (Text[At] - L'0'), int64_t{INT32_MAX} + 1);
    }
    Value = static_cast<int32_t>(std::clamp<int64_t>(Negative ? -Number : Number, INT32_MIN, INT32_MAX));
    return true;
}

}  // namespace

void TNumberBox::ValidateText() {
    int32_t Number = 0;
    // Text that is no number is replaced by the last value.
    if (!ReadClampedInteger(Trim(Text()), Number)) return ShowValue();
    SetValue(Number);
}

// The spin buttons are a child of the box: the edit's own drawing of the
// text leaves them alone.
void TNumberBox::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
}

void TNumberBox::CreateWnd() {
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_UPDOWN_CLASS};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    // Creates FHandle, the parent the buttons need. If their class could not be registered, the
    // box works without them.
    TCustomEdit::CreateWnd();
    if (!Registered) return;
    // The buttons only report their presses: the box keeps the value.
    FSpinButtons = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FHandle, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // With the lower bound below the upper one, the up button reports a positive iDelta, which
    // Dispatch relies on.
    SendMessageW(FSpinButtons, UDM_SETRANGE32, 0, 100);
    PlaceSpinButtons();
}

void TNumberBox::PlaceSpinButtons() {
    // The box can be sized before its buttons exist.
    if (!FSpinButtons) return;
    // Scaled to the display: 20 at 96 PPI, 30 at 144.
    const int32_t Width = MulDiv(SpinButtonsWidth, CurrentPPI(), USER_DEFAULT_SCREEN_DPI);
    const TRect Client = ClientRect();
    MoveWindow(FSpinButtons, Client.right - Width, 0, Width, Client.bottom, TRUE);
    SendMessageW(FHandle, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, Width));
}

void TNumberBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_EXIT:
        ValidateText();
        break;
    case WM_NOTIFY: {
        const auto& Notify = *reinterpret_cast<const NMUPDOWN*>(Message.LParam);
        // Notifications from other senders, or with other codes, go on to the base class.
        if (Notify.hdr.hwndFrom != FSpinButtons || Notify.hdr.code != UDN_DELTAPOS) break;
        SetValue(FValue + (Notify.iDelta > 0 ? FSmallStep : -FSmallStep));
        Message.Result = 1;  // the buttons keep no position of their own
        return;
    }
    case WM_SIZE:
        // The base handles the new size first; the margin and buttons are then set for the
        // resulting client area.
        TCustomEdit::Dispatch(Message);
        PlaceSpinButtons();
        return;
    case WM_DESTROY:
        FSpinButtons = nullptr;  // goes with the box
        break;
    }
    TCustomEdit::Dispatch(Message);
}

void TNumberBox::KeyDown(WORD& Key, TShiftState Shift) {
    switch (Key) {
    case VK_RETURN:
        ValidateText();
        break;
    case VK_UP:
        SetValue(FValue + FSmallStep);
        // Clears the key so that the base class does not act on the arrow as well.
        Key = 0;
        break;
    case VK_DOWN:
        SetValue(FValue - FSmallStep);
        Key = 0;
        break;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

void TNumberBox::KeyPress(Char& Key) {
    // A minus is accepted when the range goes below zero or there are no limits.
    const bool Sign = Key == L'-' && (FMinValue < 0 || (FMinValue == 0 && FMaxValue == 0));
    // Codes below the space pass, so Backspace still works. Pasted text does not come through
    // here; ValidateText deals with it.
    if (Key >= L' ' && (Key < L'0' || Key > L'9') && !Sign) Key = 0;
    TCustomEdit::KeyPress(Key);
}

bool TNumberBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!FUseMouseWheel || WheelDelta == 0) return false;
    // One step per message, however far the wheel turned: a delta of 240 moves as much as 120.
    SetValue(FValue + (WheelDelta > 0 ? FSmallStep : -FSmallStep));
    return true;
}
