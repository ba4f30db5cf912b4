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
    SetValue(FValue);
}

void TNumberBox::SetMaxValue(int32_t Value) {
    FMaxValue = Value;
    SetValue(FValue);
}

void TNumberBox::SetValue(int32_t Value) {
    if (FMinValue != 0 || FMaxValue != 0) Value = std::clamp(Value, FMinValue, std::max(FMinValue, FMaxValue));
    const bool Changed = Value != FValue;
    FValue = Value;
    ShowValue();
    if (Changed && OnChangeValue) OnChangeValue(this);
}

void TNumberBox::ShowValue() {
    const String Text = IntToStr(FValue);
    if (this->Text() != Text) SetText(Text);
}

void TNumberBox::ValidateText() {
    int64_t Number = 0;
    if (!TryStrToInt64(Trim(Text()), Number)) return ShowValue();
    SetValue(static_cast<int32_t>(std::clamp<int64_t>(Number, INT32_MIN, INT32_MAX)));
}

void TNumberBox::CreateWnd() {
    static const bool Registered = [] {
        INITCOMMONCONTROLSEX Classes = {sizeof(Classes), ICC_UPDOWN_CLASS};
        return InitCommonControlsEx(&Classes) != FALSE;
    }();
    TCustomEdit::CreateWnd();
    if (!Registered) return;
    // The buttons only report their presses: the box keeps the value.
    FSpinButtons = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FHandle, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(FSpinButtons, UDM_SETRANGE32, 0, 100);
    PlaceSpinButtons();
}

void TNumberBox::PlaceSpinButtons() {
    if (!FSpinButtons) return;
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
        if (Notify.hdr.hwndFrom != FSpinButtons || Notify.hdr.code != UDN_DELTAPOS) break;
        SetValue(FValue + (Notify.iDelta > 0 ? FSmallStep : -FSmallStep));
        Message.Result = 1;  // the buttons keep no position of their own
        return;
    }
    case WM_SIZE:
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
        Key = 0;
        break;
    case VK_DOWN:
        SetValue(FValue - FSmallStep);
        Key = 0;
        break;
    }
    TCustomEdit::KeyDown(Key, Shift);
}

bool TNumberBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!FUseMouseWheel || WheelDelta == 0) return false;
    SetValue(FValue + (WheelDelta > 0 ? FSmallStep : -FSmallStep));
    return true;
}
