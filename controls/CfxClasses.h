// A light timer on a hidden utility window, and time-based animations on it.
#pragma once

#include "frame/ExtCtrls.h"

// Fires OnTimer every Interval milliseconds while enabled. The hidden window
// exists only while the timer runs, and the timer may be freed from its own
// OnTimer.
class TNvTimer : public TTimerProperties<TObject> {
public:
    TNvTimer(uint32_t Interval, TNotifyEvent OnTimer, bool Enabled);
    ~TNvTimer() override;

    void Start() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }

protected:
    virtual void Fire() { FireOnTimer(); }
    // Applies the state: a running timer has its window and Windows timer.
    void UpdateTimer() override;

private:
    void WndProc(TMessage& Message);

    HWND HidenWindow = nullptr;
};

enum class TAnimationMode { Linear, Cubic };

// An animation of Duration milliseconds stepped by a 10 ms timer; the eased
// share of the time comes from the tick count, so late ticks shorten nothing.
class TCustomAnimation : public TObject {
public:
    TCustomAnimation();
    ~TCustomAnimation() override;

    uint32_t Duration() const { return FDuration; }
    void SetDuration(uint32_t Value) { FDuration = Value ? Value : 1; }
    TAnimationMode Mode() const { return FMode; }
    void SetMode(TAnimationMode Value) { FMode = Value; }
    // Mirrors the easing: fast at first, slowing towards the end.
    bool ReverseMode() const { return FReverseMode; }
    void SetReverseMode(bool Value) { FReverseMode = Value; }

    virtual void Start();
    // Ends the animation at its end; OnFinish is the last thing it does, so
    // the handler may free the animation.
    virtual void Stop();

    TNotifyEvent OnProcess;  // at every step, at the start and at the end
    TNotifyEvent OnFinish;

protected:
    virtual void TimerTick(TObject* Sender);
    virtual void Process();
    // The eased share of the time, 0 to 1.
    virtual float CurrentTime();
    // Milliseconds from the system's tick count.
    virtual uint32_t TickCount() { return GetTickCount(); }

    std::unique_ptr<TNvTimer> Timer;
    uint32_t StartTime = 0;
    float FNormalizedTime = 0;

private:
    TAnimationMode FMode = TAnimationMode::Linear;
    uint32_t FDuration = 0;
    bool FReverseMode = false;
};

class TIntegerAnimation : public TCustomAnimation {
public:
    int32_t StartValue() const { return FStartValue; }
    void SetStartValue(int32_t Value) { FStartValue = Value; }
    int32_t EndValue() const { return FEndValue; }
    void SetEndValue(int32_t Value) { FEndValue = Value; }
    // The value at the eased time, rounded half up.
    int32_t Value();

private:
    int32_t FStartValue = 0;
    int32_t FEndValue = 0;
};
