// Helpers of the GUI tests: a bounded message pump, painting a window into a
// bitmap and reading its pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "frame/Controls.h"

// Handles this thread's messages until Done answers true or TimeoutMs pass;
// answers Done().
inline bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 3000) {
    const ULONGLONG End = GetTickCount64() + TimeoutMs;
    while (!Done()) {
        if (GetTickCount64() >= End) return false;
        // As the application's loop, it runs the calls other threads hand over.
        if (CheckSynchronize()) continue;
        MSG Msg;
        if (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Msg);
            DispatchMessageW(&Msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

// The client area of Control as its WM_PRINTCLIENT paints it.
inline void PaintClient(TWinControl& Control, TBitmap& Bitmap) {
    const TRect R = Control.ClientRect();
    Bitmap.SetSize(R.right, R.bottom);
    SendMessageW(Control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()), PRF_CLIENT);
}

// The client area of Control as the screen shows it after a repaint through
// WM_PAINT (the window must be shown and uncovered).
inline void PaintScreen(TWinControl& Control, TBitmap& Bitmap) {
    const TRect R = Control.ClientRect();
    Bitmap.SetSize(R.right, R.bottom);
    RedrawWindow(Control.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC DC = GetDC(Control.Handle());
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, R.right, R.bottom, DC, 0, 0, SRCCOPY);
    ReleaseDC(Control.Handle(), DC);
}

// The pixel at X, Y as a TColor.
// A system colour as a TColor.
inline TColor SysColor(int Index) { return static_cast<TColor>(GetSysColor(Index)); }

inline TColor PixelColor(const TBitmap& Bitmap, int X, int Y) {
    const uint32_t Pixel = static_cast<const uint32_t*>(Bitmap.ScanLine(Y))[X];
    return static_cast<TColor>(RGB((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF));
}

// The pixels of R in Bitmap for which Matches holds.
inline int CountPixels(const TBitmap& Bitmap, const TRect& R, const std::function<bool(TColor)>& Matches) {
    int Count = 0;
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X) Count += Matches(PixelColor(Bitmap, X, Y)) ? 1 : 0;
    return Count;
}

// Dark in every channel, as text is drawn.
inline bool IsDark(TColor C) { return (C & 0xFF) < 0x60 && (C >> 8 & 0xFF) < 0x60 && (C >> 16 & 0xFF) < 0x60; }

// Src drawn with Alpha over Dst.
inline TColor Blend(TColor Src, TColor Dst, int Alpha) {
    auto Channel = [&](int Shift) {
        const int S = (Src >> Shift) & 0xFF, D = (Dst >> Shift) & 0xFF;
        return (S * Alpha + D * (255 - Alpha) + 127) / 255 << Shift;
    };
    return Channel(0) | Channel(8) | Channel(16);
}

// Colours equal within 2 per channel (alpha blending rounds either way).
inline bool SameColor(TColor A, TColor B) {
    for (int Shift : {0, 8, 16})
        if (std::abs(((A >> Shift) & 0xFF) - ((B >> Shift) & 0xFF)) > 2) return false;
    return true;
}

// Sends a mouse message with the left button's key flag where it is down.
inline void SendMouse(TWinControl& Control, UINT Msg, int X, int Y) {
    const WPARAM Keys = Msg == WM_LBUTTONDOWN || Msg == WM_MOUSEMOVE || Msg == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0;
    SendMessageW(Control.Handle(), Msg, Keys, MAKELPARAM(X, Y));
}

inline BOOL CALLBACK CountIfAwaitingPaint(HWND Window, LPARAM Count) {
    RECT R;
    if (GetUpdateRect(Window, &R, FALSE)) ++*reinterpret_cast<int*>(Count);
    return TRUE;
}

// A top-level window and every window within it: EnumChildWindows walks
// all descendants, not only the children.
inline BOOL CALLBACK CountWindowTreeAwaitingPaint(HWND Window, LPARAM Count) {
    CountIfAwaitingPaint(Window, Count);
    EnumChildWindows(Window, CountIfAwaitingPaint, Count);
    return TRUE;
}

// The windows of this thread, children included, that await a repaint.
inline int WindowsAwaitingPaint() {
    int Count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindowTreeAwaitingPaint, reinterpret_cast<LPARAM>(&Count));
    return Count;
}

// The pixels of Icon drawn Size pixels square on black, row by row; none for
// no icon. Destroys the icon.
inline std::vector<uint32_t> TakeIconPixels(HICON Icon, int Size) {
    if (!Icon) return {};
    BITMAPINFO Info = {};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* Bits = nullptr;
    HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Bitmap);
    DrawIconEx(DC, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* Pixels = static_cast<const uint32_t*>(Bits);
    std::vector<uint32_t> Result(Pixels, Pixels + Size * Size);
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
    DestroyIcon(Icon);
    return Result;
}
