#include "NumberBox.h"

#include <algorithm>
#include <climits>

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

void TNumberBox::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_EXIT) ValidateText();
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
