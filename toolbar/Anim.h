// Popup menus fading or sliding in: one animation per thread, started when a
// popup window shows, stepped by the menu loop and finished when it has run
// its course or anything needs the final picture.
#pragma once

#include <windows.h>

#include <functional>

#include "toolbar/Popup.h"

// Sent (notified) to the window when its animation ends.
constexpr UINT WM_TB_ANIMATIONENDED = 0x956;

using TUpdateLayeredWindow = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// The clock, the cursor and the layered-window entry point (nullptr where
// the system has none) behind the animation; tests replace them.
struct TTBAnimationSeams {
    std::function<DWORD()> TickCount;
    std::function<TPoint()> CursorPos;
    TUpdateLayeredWindow UpdateLayeredWindow;
};
TTBAnimationSeams& AnimationSeams();

// Starts animating Wnd, which is not visible yet, and shows it without
// activation: a fade when ABlend and layered windows exist, else a slide
// towards ADirection. Any running animation finishes first.
void BeginPopupAnimation(HWND Wnd, bool ABlend, TTBAnimationDirection ADirection);
// One step, at most every 10 ms; the menu loop calls it every round.
void AdvancePopupAnimation();
// Shows the complete picture and ends the running animation, if any.
void FinishPopupAnimation();
// FinishPopupAnimation when Wnd is nullptr or the animated window.
void FinishPopupAnimationFor(HWND Wnd);
bool IsPopupAnimating();
