// The user's part in the moving and sizing loops of dockable windows, played
// by a script: the cursor moves and the mouse and key messages go to the
// window that holds the capture, as the loops read them.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/toolbar/MenuScript.h"

inline TStep MoveTo(TPoint P) {
    return [=] {
        MouseAt(WM_MOUSEMOVE, P, GetCapture());
        return true;
    };
}

inline TStep PostToCapture(UINT Msg, WPARAM WParam = 0) {
    return [=] {
        PostMessageW(GetCapture(), Msg, WParam, 0);
        return true;
    };
}

inline TStep Release() { return PostToCapture(WM_LBUTTONUP); }

// A step that runs Check and goes on.
inline TStep Then(std::function<void()> Check) {
    return [=] {
        Check();
        return true;
    };
}

inline TRect ScreenRectOf(TWinControl* Control) {
    TRect R;
    GetWindowRect(Control->Handle(), &R);
    return R;
}

// Whether SetCursorPos moves the cursor here, which the scripts need.
inline bool CursorFollows() {
    SetCursorPos(321, 234);
    TPoint P;
    GetCursorPos(&P);
    return P.x == 321 && P.y == 234;
}

// Whether the desktop is locked against updates (another window cannot
// lock it then).
inline bool ScreenLocked() {
    if (!LockWindowUpdate(GetDesktopWindow())) return true;
    LockWindowUpdate(nullptr);
    return false;
}

// The screen's pixels in R, row by row.
inline std::vector<uint32_t> ScreenPixels(const TRect& R) {
    const int W = RectWidth(R), H = RectHeight(R);
    BITMAPINFO Info{};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* Bits = nullptr;
    HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    HDC Memory = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(Memory, Bitmap);
    HDC Screen = GetDC(nullptr);
    BitBlt(Memory, 0, 0, W, H, Screen, R.left, R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    GdiFlush();
    const auto* First = static_cast<const uint32_t*>(Bits);
    std::vector<uint32_t> Pixels(First, First + static_cast<size_t>(W) * H);
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    DeleteObject(Bitmap);
    return Pixels;
}
