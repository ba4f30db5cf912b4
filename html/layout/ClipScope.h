// A device's clip region held from a scope's making to its end.
#pragma once

#include <windows.h>

#include "frame/Graphics.h"
#include "html/layout/IndentManager.h"

// The region in place when the clip is first changed is put back, and the
// regions deleted, however drawing ends.
class TClipScope {
public:
    explicit TClipScope(HDC DC) : FDC(DC) {}
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;
    ~TClipScope() { Restore(); }

    // Draws without clipping from now on.
    void Unclip() {
        Save();
        SelectClipRgn(FDC, nullptr);
    }
    // Clips to R (canvas coordinates) within the region in place.
    void ClipTo(TCanvas* Canvas, const TRect& R, bool Printing) {
        MakeClipRegion(Canvas, R, Printing, FNew, FOld);
        FSaved = true;
        SelectClipRgn(FDC, FNew);
    }
    // Leaves R (logical coordinates) out of the region in place.
    void Exclude(const TRect& R) {
        if (!FSaved) Save();
        ExcludeClipRect(FDC, R.left, R.top, R.right, R.bottom);
    }
    void Restore() {
        if (!FSaved) return;
        FSaved = false;
        SelectClipRgn(FDC, FOld);
        for (HRGN Region : {FNew, FOld})
            if (Region) DeleteObject(Region);
        FNew = FOld = nullptr;
    }

private:
    void Save() {
        FOld = CreateRectRgn(0, 0, 0, 0);
        if (FOld && GetClipRgn(FDC, FOld) != 1) {
            DeleteObject(FOld);
            FOld = nullptr;
        }
        FSaved = true;
    }

    HDC FDC;
    HRGN FNew = nullptr, FOld = nullptr;
    bool FSaved = false;
};
