// The timer component, the panel, the buttoned edit, the shape and the
// splitter.
#pragma once

#include "Controls.h"
#include "ImgList.h"
#include "StdCtrls.h"

// The properties of a timer: a change of any of them is applied at once by
// UpdateTimer.
template <class Base>
class TTimerProperties : public Base {
public:
    using Base::Base;

    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value) { Apply(FInterval, Value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { Apply(FEnabled, Value); }
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value) {
        FOnTimer = std::move(Value);
        UpdateTimer();
    }

protected:
    virtual void UpdateTimer() = 0;
    // Through a copy: the handler may free the timer.
    void FireOnTimer() {
        if (TNotifyEvent Handler = FOnTimer) Handler(this);
    }

    uint32_t FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;

private:
    template <class T>
    void Apply(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        UpdateTimer();
    }
};

// Fires OnTimer every Interval milliseconds while it is enabled and has a
// handler; the ticks arrive as WM_TIMER of a hidden window it owns.
class TTimer : public TTimerProperties<TComponent> {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    // Ticked by the application's message loop itself, with no timer message:
    // the loop's wait ends when the tick is due, and a wait that ends so
    // costs the window system one request where a timer message costs three.
    // Timers so ticked together tick in one wake. While a message is handled
    // (a menu, a drag or a dialog may hold the loop) the ticks come as timer
    // messages again.
    bool LoopTicked() const { return FLoopTicked; }
    void SetLoopTicked(bool Value);

protected:
    virtual void Timer() { FireOnTimer(); }
    void UpdateTimer() override;

private:
    friend class TApplication;
    void WndProc(TMessage& Message);
    bool Runs() const { return FInterval != 0 && FEnabled && FOnTimer; }
    // The loop's tick, when due at Now (milliseconds of LoopClock); the next
    // is due an interval after the last, or after Now when that has passed.
    void LoopTick(uint64_t Now);
    // Timer messages while the loop is held, or none.
    void CoverLoop(bool Held);

    HWND FWindowHandle;
    bool FLoopTicked = false;
    uint64_t FDue = 0;
};

// A container filled with its colour, with a bevel, a frame and a centred
// caption.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    // bsSingle draws a one-pixel frame around the client area.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    TBevelCut FBevelOuter = bvRaised;
    TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

class TCustomButtonedEdit;

// The button at the right end of a buttoned edit, hidden until made
// Visible: it shows the edit's image ImageIndex, and a click on it fires the
// edit's OnRightButtonClick.
class TEditButton : public TCustomControl {
public:
    explicit TEditButton(TCustomButtonedEdit* AEdit);

    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);

protected:
    void Click() override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    TCustomButtonedEdit* FEdit;
    int32_t FImageIndex = -1;
};

// An edit box with a button inside its right end; the text stops short of
// the button.
class TCustomButtonedEdit : public TCustomEdit {
public:
    explicit TCustomButtonedEdit(TComponent* AOwner);

    TEditButton* RightButton() const { return FRightButton; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);

    TNotifyEvent OnRightButtonClick;

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TEditButton;
    // Puts the button at the right end and keeps the text left of it.
    void ArrangeButton();

    TEditButton* FRightButton;
    TCustomImageList* FImages = nullptr;
};

class TButtonedEdit : public TCustomButtonedEdit {
public:
    using TCustomButtonedEdit::TCustomButtonedEdit;
};

// A rectangle drawn with Pen and filled with Brush, both of which the
// owner sets; a change of either repaints it.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);

    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }

protected:
    void Paint() override;

private:
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// A bar that resizes the control beside it by a drag with the left button.
// Aligned alLeft, it resizes the visible, enabled control whose right edge
// it touches, live as the pointer moves, keeping that control and the room
// the parent's left and right aligned controls leave at least MinSize wide.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);

    int32_t MinSize() const { return FMinSize; }
    void SetMinSize(int32_t Value) { FMinSize = Value; }

    // After a drag that changed the size.
    TNotifyEvent OnMoved;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TControl* FindControl() const;

    int32_t FMinSize = 30;
    // During a drag: the control resized, the pointer's X at the press, the
    // control's width then, and the widest it may become.
    TControl* FControl = nullptr;
    int FDownX = 0;
    int32_t FDownSize = 0;
    int32_t FMaxSize = 0;
};

// Width one-pixel rings inside Rect, each with its top and left edges in
// TopColor and its bottom and right edges in BottomColor; Rect shrinks by
// Width on every side.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width);
