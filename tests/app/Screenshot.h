// Screenshots for people to look at, kept in the build's screenshot folder.
#pragma once

#include <windows.h>

#include <filesystem>

#include "frame/PngImage.h"
#include "tests/support/WinePath.h"

// Saves what the screen shows of Window as NAME.png in the build's
// screenshot folder.
inline void SaveScreenshot(HWND Window, const wchar_t* Name) {
    // Painted through before the capture; the round trip waits for it.
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageW(Window, WM_NULL, 0, 0);
    RECT R;
    GetWindowRect(Window, &R);
    TBitmap Bitmap(R.right - R.left, R.bottom - R.top);
    HDC Screen = GetDC(nullptr);
    BitBlt(Bitmap.Canvas()->Handle(), 0, 0, R.right - R.left, R.bottom - R.top, Screen, R.left, R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    TPngImage Png;
    Png.Assign(&Bitmap);
    const std::filesystem::path Folder = WinePath(SCREENSHOT_DIR);
    std::filesystem::create_directories(Folder);
    Png.SaveToFile((Folder / (String(Name) + L".png")).wstring());
}
