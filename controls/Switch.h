// The animated on/off switch: a pill-shaped track with a round thumb that
// slides between off (left) and on (right), with an optional caption.
#pragma once

#include "BaseControls.h"
#include "CfxClasses.h"
#include "ExGraphics.h"

enum class TSwitchAlignment { Left, Right };  // the side of the caption
enum class TSwitchLayout { Fixed, AutoSize, Client };

// The switch's colours: 21 ARGB colours (GetColor(Index)) derived from three
// base colours; a colour of 0 leaves its part undrawn. Index 3 k + part, with
// part 0 fill, 1 frame, 2 thumb and k 0 off, 1 off hot, 2 off disabled, 3 on,
// 4 on hot, 5 on disabled, 6 dragged.
class TSwitchStyle : public TPersistent {
public:
    TColor MainColor() const { return FMainColor; }
    void SetMainColor(TColor Value);
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    TColor ThumbColor() const { return FThumbColor; }
    void SetThumbColor(TColor Value);

    TWinControl* Control() const { return FControl; }
    void SetControl(TWinControl* Value) { FControl = Value; }

    virtual TAlphaColor GetColor(int Index);

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    void AssignTo(TPersistent* Dest) override;

private:
    void SetBase(TColor& Field, TColor Value);

    TWinControl* FControl = nullptr;
    TColor FMainColor = clDefault;
    TColor FFrameColor = clDefault;
    TColor FThumbColor = clDefault;
};

class TNvCustomSwitch;

// Links an action's Checked to the switch; following the action never
// fires the switch's click.
class TNvCustomSwitchActionLinkClass : public TWinControlActionLink {
public:
    explicit TNvCustomSwitchActionLinkClass(TNvCustomSwitch* AClient);

    bool IsCheckedLinked() override;
    void SetChecked(bool Value) override;

private:
    TNvCustomSwitch* Switch() const;
};

class TNvCustomSwitch : public TNvCustomControl {
public:
    enum TSwitchState { ssOffNormal, ssOffHot, ssDrag, ssOnNormal, ssOnHot };

    explicit TNvCustomSwitch(TComponent* AOwner);
    ~TNvCustomSwitch() override;

    // Setting Checked by code fires the click like a user's toggle, without
    // sliding.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    int ThumbBorder() const { return FThumbBorder; }  // 1..100
    void SetThumbBorder(int Value);
    const String& TextOn() const { return FTextOn; }
    void SetTextOn(const String& Value);
    const String& TextOff() const { return FTextOff; }
    void SetTextOff(const String& Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool Animated() const { return FAnimated; }
    void SetAnimated(bool Value) { FAnimated = Value; }
    int SwitchWidth() const { return FSwitchWidth; }
    void SetSwitchWidth(int Value);
    int SwitchHeight() const { return FSwitchHeight; }
    void SetSwitchHeight(int Value);
    TSwitchLayout SwitchLayout() const { return FSwitchLayout; }
    void SetSwitchLayout(TSwitchLayout Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    uint32_t VerticalSpace() const { return FVerticalSpace; }
    void SetVerticalSpace(uint32_t Value) { FVerticalSpace = Value; }  // applies at the next size adjustment
    TSwitchAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TSwitchAlignment Value);
    TColor FrameColor() const { return Style->FrameColor(); }
    void SetFrameColor(TColor Value) { Style->SetFrameColor(Value); }
    TColor MainColor() const { return Style->MainColor(); }
    void SetMainColor(TColor Value) { Style->SetMainColor(Value); }
    TColor ThumbColor() const { return Style->ThumbColor(); }
    void SetThumbColor(TColor Value) { Style->SetThumbColor(Value); }

    void Loaded() override;

protected:
    friend class TNvCustomSwitchActionLinkClass;

    virtual TAlphaColor StateFrameColor(TSwitchState AState);
    virtual TAlphaColor StateFillColor(TSwitchState AState);
    virtual TAlphaColor StateThumbColor(TSwitchState AState);
    // The thumb's box: the square at the track's end.
    virtual TSize ThumbSize();
    virtual std::unique_ptr<TSwitchStyle> CreateStyle() { return std::make_unique<TSwitchStyle>(); }
    virtual void UpdateTextSize();
    virtual void AdjustSwitchSize();

    void CreateWnd() override;
    void Paint() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    // The click comes from the switch's own mouse and key handling only.
    void Click() override {}
    TControlActionLink* CreateActionLink() override { return new TNvCustomSwitchActionLinkClass(this); }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

    // The track in client coordinates.
    TRect GetSwitchRect();
    // The thumb's x at rest for a state, and now.
    int ThumbPosFor(bool AChecked);
    int ThumbPos();
    void DoSwitchClick();
    void AnimateThumb(int From, bool ToChecked);
    TSwitchState RestingState(bool Hot) const;
    void SetText(String& Field, const String& Value);
    void AdjustAndRepaint();

    std::unique_ptr<TSwitchStyle> Style;
    bool FChecked = false;
    int FThumbBorder = 3;
    String FTextOn = L"On";
    String FTextOff = L"Off";
    bool FShowCaption = false;
    TSize TextSize = {};   // cx: the wider caption + 3; cy: the height of "Lb|y"
    TPoint StartPos = {};  // the mouse at the press
    int32_t DeltaPos = 0;  // press x minus the thumb's x at the press
    int32_t Pos = 0;       // the thumb's x while dragging or sliding
    std::unique_ptr<TIntegerAnimation> Animation;
    bool ClicksDisabled = false;
    bool FAnimated = true;
    int32_t FSwitchWidth = 44;
    int32_t FSwitchHeight = 20;
    bool FAutoSize = true;
    TSwitchLayout FSwitchLayout = TSwitchLayout::Fixed;
    uint32_t FVerticalSpace = 0;
    TSwitchAlignment FAlignment = TSwitchAlignment::Right;
    int FSwitchBorder = 2;
    TSwitchState State = ssOffNormal;
    bool IsTracking = false;
    bool IsAnimating = false;
    bool CanAutoCheck = false;  // the press has not moved more than 3 pixels
};

class TNvSwitch : public TNvCustomSwitch {
public:
    using TNvCustomSwitch::TNvCustomSwitch;
};
