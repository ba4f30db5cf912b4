#pragma once
// A memory device context of the screen's kind with a bitmap selected into
// it for as long as the object lives.
#include <windows.h>

class TBitmapDC {
public:
    explicit TBitmapDC(HBITMAP Bitmap) : DC(CreateCompatibleDC(nullptr)), Old(SelectObject(DC, Bitmap)) {}
    ~TBitmapDC() {
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
    TBitmapDC(const TBitmapDC&) = delete;
    TBitmapDC& operator=(const TBitmapDC&) = delete;
    const HDC DC;

private:
    const HGDIOBJ Old;
};
