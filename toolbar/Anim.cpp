/*
 * Reveals a popup window gradually from a picture of it taken beforehand. Start prints the still
 * hidden window into a memory bitmap, records the handles and times in Anim and shows the window,
 * faint for a fade or with an empty region for a slide. AdvancePopupAnimation turns elapsed time
 * into a step and hands it to ApplyStep, which raises the alpha or moves the picture.
 * FinishPopupAnimation puts up the full picture and frees the handles. Anim is thread-local, so
 * these calls must come from the thread that began the animation.
 */
#include "toolbar/Anim.h"

#include <utility>

#include "frame/SysUtils.h"

namespace {

constexpr DWORD FadeDuration = 175, SlideDuration = 150;
// Also added to the fade's later steps, so a fade is complete before FadeDuration is over: at 148
// ms, 148 * 255 / 175 + 40 = 255.
constexpr int32_t FadeStartStep = 40;
constexpr DWORD MinStepInterval = 10;

struct TAnimationState {
    bool Animating = false;
    HWND Wnd = nullptr;
    DWORD Duration = 0;
    bool Blend = false;
    int32_t StartStep = 0;
    int32_t LastStep = 0;
    DWORD StartTime = 0;
    DWORD LastTickTime = 0;
    HDC WindowDC = nullptr;
    HDC BitmapDC = nullptr;
    HBITMAP Bitmap = nullptr;
    TRect ClientScreenRect{};
    int32_t Width = 0, Height = 0;
    TPoint LastCursorPos{};
    TTBAnimationDirection Direction;
};

thread_local TAnimationState Anim;

// The thread that ends the program leaves no window half shown.
struct TAnimationShutdown {
    ~TAnimationShutdown() { FinishPopupAnimation(); }
} AnimationShutdown;

BLENDFUNCTION ConstantAlpha(int32_t Alpha) { return {AC_SRC_OVER, 0, static_cast<BYTE>(Alpha), 0}; }

// Gives the window Region without redrawing; the region is not leaked when
// the window refuses it.
void SetRegion(HRGN Region) {
    if (!SetWindowRgn(Anim.Wnd, Region, FALSE)) DeleteObject(Region);
}

// May throw with Anim partly filled; BeginPopupAnimation then cleans up. Animating is set last, so
// AdvancePopupAnimation ignores a half-built state.
void Start(HWND Wnd, bool ABlend, TTBAnimationDirection ADirection) {
    const TTBAnimationSeams& Seams = AnimationSeams();
    Anim.Wnd = Wnd;
    Anim.Direction = ADirection;
    Anim.Blend = ABlend && Seams.UpdateLayeredWindow;
    Anim.LastCursorPos = Seams.CursorPos();
    // Kept in screen coordinates, because the cursor position it is compared with is in them.
    GetClientRect(Wnd, &Anim.ClientScreenRect);
    MapWindowPoints(Wnd, nullptr, reinterpret_cast<POINT*>(&Anim.ClientScreenRect), 2);
    TRect WindowRect;
    GetWindowRect(Wnd, &WindowRect);
    Anim.Width = WindowRect.right - WindowRect.left;
    Anim.Height = WindowRect.bottom - WindowRect.top;

    Anim.WindowDC = GetDCEx(Wnd, nullptr, DCX_WINDOW | DCX_CACHE);
    if (!Anim.WindowDC) RaiseLastOSError();
    Anim.Bitmap = CreateCompatibleBitmap(Anim.WindowDC, Anim.Width, Anim.Height);
    if (!Anim.Bitmap) RaiseLastOSError();
    Anim.BitmapDC = CreateCompatibleDC(Anim.WindowDC);
    if (!Anim.BitmapDC) RaiseLastOSError();
    SelectObject(Anim.BitmapDC, Anim.Bitmap);
    SendMessageW(Wnd, WM_PRINT, reinterpret_cast<WPARAM>(Anim.BitmapDC),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);

    if (Anim.Blend) {
        // UpdateLayeredWindow fails on a window without this style. The call below supplies
        // position, size and picture; ApplyStep later changes just the alpha.
        SetWindowLongW(Wnd, GWL_EXSTYLE, GetWindowLongW(Wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        Anim.Duration = FadeDuration;
        Anim.LastStep = FadeStartStep;
        POINT Position = {WindowRect.left, WindowRect.top}, Source = {0, 0};
        SIZE Size = {Anim.Width, Anim.Height};
        BLENDFUNCTION Blend = ConstantAlpha(Anim.LastStep);
        if (!Seams.UpdateLayeredWindow(Wnd, nullptr, &Position, &Size, Anim.BitmapDC, &Source, 0, &Blend, ULW_ALPHA))
            RaiseLastOSError();
    } else {
        Anim.Duration = SlideDuration;
        Anim.LastStep = 0;
        // The empty region keeps the whole window from flashing up when SetWindowPos shows it.
        SetRegion(CreateRectRgn(0, 0, 0, 0));
    }
    Anim.StartStep = Anim.LastStep;
    // Read after the printing, so a slow paint doesn't use up the animation's time.
    Anim.StartTime = Anim.LastTickTime = Seams.TickCount();
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW |
                     SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS);
    Anim.Animating = true;
}

// The slide's offset along one side: the part not yet shown, from the
// edge the picture enters at.
int32_t SlideOffset(int32_t Size, int32_t Step, bool TowardsPositive, bool TowardsNegative) {
    // With Size 200 and Step 51, Shown is 40: the offset is -160 towards positive and 160 towards
    // negative.
    const int32_t Shown = MulDiv(Size, Step, 255);
    if (TowardsPositive) return Shown - Size;
    if (TowardsNegative) return Size - Shown;
    return 0;
}

void ApplyStep(int32_t Step) {
    if (Anim.Blend) {
        BLENDFUNCTION Blend = ConstantAlpha(Step);
        AnimationSeams().UpdateLayeredWindow(Anim.Wnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &Blend,
                                             ULW_ALPHA);
        return;
    }
    const int32_t Y = SlideOffset(Anim.Height, Step, Anim.Direction.Contains(tbadDown), Anim.Direction.Contains(tbadUp));
    const int32_t X =
        SlideOffset(Anim.Width, Step, Anim.Direction.Contains(tbadRight), Anim.Direction.Contains(tbadLeft));
    // Region and picture share one rectangle. With Y at -160 and a height of 200, the window shows
    // its top 40 rows, filled with the picture's bottom 40.
    SetRegion(CreateRectRgn(X, Y, X + Anim.Width, Y + Anim.Height));
    BitBlt(Anim.WindowDC, X, Y, Anim.Width, Anim.Height, Anim.BitmapDC, 0, 0, SRCCOPY);
}

}  // namespace

TTBAnimationSeams& AnimationSeams() {
    static TTBAnimationSeams Seams{
        [] { return GetTickCount(); },
        [] {
            TPoint P{};
            GetCursorPos(&P);
            return P;
        },
        reinterpret_cast<TUpdateLayeredWindow>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindow")))};
    return Seams;
}

void BeginPopupAnimation(HWND Wnd, bool ABlend, TTBAnimationDirection ADirection) {
    // Must come first: Start overwrites the handles in Anim, and those of a running animation
    // would be lost.
    FinishPopupAnimation();
    try {
        Start(Wnd, ABlend, ADirection);
    } catch (...) {
        FinishPopupAnimation();
        throw;
    }
}

void AdvancePopupAnimation() {
    if (!Anim.Animating) return;
    const TTBAnimationSeams& Seams = AnimationSeams();
    const DWORD Now = Seams.TickCount();
    // Unsigned subtraction gives the right distance even when the tick counter wraps between the
    // two readings.
    if (Now - Anim.LastTickTime < MinStepInterval) return;
    Anim.LastTickTime = Now;
    // A wrapped counter shows as a negative elapsed time, which ends it too.
    const auto Elapsed = static_cast<int32_t>(Now - Anim.StartTime);
    if (Elapsed < 0 || Elapsed >= static_cast<int32_t>(Anim.Duration)) return FinishPopupAnimation();
    // A slide 60 ms into its 150 gives 102; a fade 70 ms into its 175 gives 102 + 40 = 142.
    const int32_t Step = Elapsed * 255 / static_cast<int32_t>(Anim.Duration) + Anim.StartStep;
    if (Step < 0 || Step >= 255) return FinishPopupAnimation();

    const TPoint Cursor = Seams.CursorPos();
    // Only a moved cursor counts, so a menu that opens under a resting cursor still animates.
    if (Cursor.x != Anim.LastCursorPos.x || Cursor.y != Anim.LastCursorPos.y) {
        // The user reached the menu: show it complete.
        if (PtInRect(&Anim.ClientScreenRect, Cursor)) return FinishPopupAnimation();
        Anim.LastCursorPos = Cursor;
    }
    if (Step <= Anim.LastStep) return;
    Anim.LastStep = Step;
    ApplyStep(Step);
}

// Can be called in any state, also after a failed Start: each handle is tested, and cleared as it
// is freed.
void FinishPopupAnimation() {
    Anim.Animating = false;
    if (Anim.BitmapDC) {
        if (Anim.Blend)
            SetWindowLongW(Anim.Wnd, GWL_EXSTYLE, GetWindowLongW(Anim.Wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        else
            SetWindowRgn(Anim.Wnd, nullptr, FALSE);
        BitBlt(Anim.WindowDC, 0, 0, Anim.Width, Anim.Height, Anim.BitmapDC, 0, 0, SRCCOPY);
        // The DC goes before the bitmap, since a bitmap can't be deleted while selected into a DC.
        DeleteDC(std::exchange(Anim.BitmapDC, nullptr));
    }
    if (Anim.Bitmap) DeleteObject(std::exchange(Anim.Bitmap, nullptr));
    if (Anim.WindowDC) ReleaseDC(Anim.Wnd, std::exchange(Anim.WindowDC, nullptr));
    // Comes last, with Anim already cleared: for a window of this thread the handler runs inside
    // this call and may begin another animation.
    if (Anim.Wnd) SendNotifyMessageW(std::exchange(Anim.Wnd, nullptr), WM_TB_ANIMATIONENDED, 0, 0);
}

void FinishPopupAnimationFor(HWND Wnd) {
    if (Anim.Animating && (!Wnd || Wnd == Anim.Wnd)) FinishPopupAnimation();
}

bool IsPopupAnimating() { return Anim.Animating; }
