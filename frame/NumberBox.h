// The number box: an edit box that holds a whole number within limits.
#pragma once

#include "StdCtrls.h"

// Only figures (and a minus sign when the limits allow one) can be typed.
// The text is taken as the value when the box loses the focus or Enter is
// pressed, a number beyond the limits as the nearest limit; the spin buttons inside its right edge, Up and Down, and the mouse
// wheel while UseMouseWheel is on, step the value by SmallStep.
class TNumberBox : public TCustomEdit {
public:
    explicit TNumberBox(TComponent* AOwner);

    int32_t MinValue() const { return FMinValue; }
    void SetMinValue(int32_t Value);
    int32_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(int32_t Value);
    int32_t SmallStep() const { return FSmallStep; }
    void SetSmallStep(int32_t Value) { FSmallStep = Value; }
    bool UseMouseWheel() const { return FUseMouseWheel; }
    void SetUseMouseWheel(bool Value) { FUseMouseWheel = Value; }

    int32_t Value() const { return FValue; }
    // Kept within the limits; a new value shows and fires OnChangeValue,
    // whoever sets it.
    void SetValue(int32_t Value);

    TNotifyEvent OnChangeValue;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
    // The typed text as the value; text that is no number shows the value
    // again.
    void ValidateText();
    void ShowValue();
    // The spin buttons fill the box's right edge, the text stays left of them.
    void PlaceSpinButtons();

    int32_t FMinValue = 0;
    int32_t FMaxValue = 0;  // MinValue and MaxValue both 0: no limits
    int32_t FSmallStep = 1;
    bool FUseMouseWheel = false;
    int32_t FValue = 0;
    HWND FSpinButtons = nullptr;  // the system's up-down control, a child of the box
};
