// Screenshots for people to look at, kept in the build's screenshot folder
// (SCREENSHOT_DIR, a Unix path).
#pragma once

#include <windows.h>

#include <filesystem>

#include "frame/Graphics.h"
#include "frame/PngImage.h"
#include "tests/support/WinePath.h"

// The file NAME.png of the screenshot folder.
inline std::filesystem::path ScreenshotPath(const String& Name) {
    return std::filesystem::path(WinePath(SCREENSHOT_DIR)) / (Name + L".png");
}

// Saves what the screen shows of Window as NAME.png in the screenshot folder.
inline void SaveScreenshot(HWND Window, const String& Name) {
    // The capture reads the screen, where windows of tests running beside
    // this one may lie over Window: it stays on top until the capture ends.
    const bool Topmost = GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_TOPMOST;
    constexpr UINT Keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (!Topmost) SetWindowPos(Window, HWND_TOPMOST, 0, 0, 0, 0, Keep);
    // Painted through before the capture; the round trip waits for it.
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageW(Window, WM_NULL, 0, 0);
    RECT R;
    GetWindowRect(Window, &R);
    TBitmap Bitmap(R.right - R.left, R.bottom - R.top);
    HDC Screen = GetDC(nullptr);
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, R.right - R.left, R.bottom - R.top, Screen, R.left, R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    if (!Topmost) SetWindowPos(Window, HWND_NOTOPMOST, 0, 0, 0, 0, Keep);
    TPngImage Png;
    Png.Assign(&Bitmap);
    std::filesystem::create_directories(ScreenshotPath(Name).parent_path());
    Png.SaveToFile(ScreenshotPath(Name).wstring());
}
