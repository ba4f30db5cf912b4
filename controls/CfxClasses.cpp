/*
 * Runs a Windows timer on a hidden window and steps time-based animations with it. Start notes the
 * tick count, timer messages then recompute the elapsed share and call OnProcess, and Stop sets
 * the share to 1 before it reports the finish. A handler reads the eased result from Value.
 */
#include "CfxClasses.h"

#include <cmath>

// ---- TNvTimer -------------------------------------------------------------------

TNvTimer::TNvTimer(uint32_t Interval, TNotifyEvent OnTimer, bool Enabled) {
    FInterval = Interval;
    FOnTimer = std::move(OnTimer);
    FEnabled = Enabled;
    UpdateTimer();
}

TNvTimer::~TNvTimer() {
    FEnabled = false;
    UpdateTimer();
}

void TNvTimer::UpdateTimer() {
    if (FEnabled) {
        if (!HidenWindow) HidenWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
        // Applying the state to a running timer starts its interval afresh.
        KillTimer(HidenWindow, 1);
        if (!SetTimer(HidenWindow, 1, FInterval, nullptr)) throw EOutOfResources(L"Error: No timers!");
    } else if (HidenWindow) {
        KillTimer(HidenWindow, 1);
        DeallocateHWnd(std::exchange(HidenWindow, nullptr));
    }
}

void TNvTimer::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER)
        Fire();
    else
        Message.Result = DefWindowProcW(HidenWindow, Message.Msg, Message.WParam, Message.LParam);
}

// ---- TCustomAnimation -------------------------------------------------------------

TCustomAnimation::TCustomAnimation()
    : Timer(std::make_unique<TNvTimer>(
          10, [this](TObject* Sender) { TimerTick(Sender); }, false)) {}

TCustomAnimation::~TCustomAnimation() = default;

void TCustomAnimation::Start() {
    StartTime = TickCount();
    FNormalizedTime = 0;
    Timer->Start();
    Process();
}

void TCustomAnimation::Stop() {
    Timer->Stop();
    FNormalizedTime = 1;
    Process();
    // Called through a local copy, since the handler may free this object and the OnFinish member
    // with it.
    if (TNotifyEvent Finish = OnFinish) Finish(this);
}

void TCustomAnimation::TimerTick(TObject*) {
    // Elapsed time in unsigned arithmetic stays right across a wrap of the
    // tick count.
    const uint32_t Elapsed = TickCount() - StartTime;
    // With a duration of 200, a tick at 50 gives 0.25 and one at 200 or later ends at exactly 1.
    // The test also keeps a duration of 0 out of the division.
    if (Elapsed >= FDuration) return Stop();
    FNormalizedTime = static_cast<float>(static_cast<double>(Elapsed) / FDuration);
    Process();
}

void TCustomAnimation::Process() {
    if (OnProcess) OnProcess(this);
}

float TCustomAnimation::CurrentTime() {
    // Reverse mode flips the curve on both axes: at 0.25 Cubic gives 0.015625, but reversed it
    // cubes 0.75 to 0.421875 and returns 0.578125.
    const double T = FReverseMode ? 1 - FNormalizedTime : FNormalizedTime;
    float Eased = 0;
    switch (FMode) {
    case TAnimationMode::Linear:
        Eased = static_cast<float>(T);
        break;
    case TAnimationMode::Cubic:
        Eased = static_cast<float>(T * T * T);
        break;
    }
    return FReverseMode ? 1 - Eased : Eased;
}

// ---- TIntegerAnimation ------------------------------------------------------------

int32_t TIntegerAnimation::Value() {
    const double C1 = CurrentTime();
    const double C2 = CurrentTime();
    // Rounded down after adding a half, so that negative values reach their
    // end too.
    return static_cast<int32_t>(std::floor(FStartValue * (1 - C1) + FEndValue * C2 + 0.5));
}
