// The drawing panel's paint and the viewer's palette.
#include "html/pictures/HtmlGlobals.h"
#include "html/pictures/HtmlGlobalsWin.h"
#include "html/viewer/HtmlViewer.h"

namespace {

// An off-screen copy of a clip rectangle of a DC, drawn in the DC's
// coordinates; every object it made goes with it.
class TOffScreen {
public:
    TOffScreen(HDC Target, const TRect& Clip) : FTarget(Target), FClip(Clip) {
        const int32_t W = RectWidth(Clip), H = RectHeight(Clip);
        FDC = CreateCompatibleDC(Target);
        FBitmap = CreateCompatibleBitmap(Target, W, H);
        // An empty clip may leave no bitmap, which is not an error. In the failing case the DC is
        // deleted by hand, since the destructor doesn't run for a constructor that raises.
        if (!FBitmap && W != 0 && H != 0) {
            DeleteDC(FDC);
            throw EOutOfResources(L"Out of Resources");
        }
        FOldBitmap = SelectObject(FDC, FBitmap);
        // Moves the origin so that document coordinates fit the small bitmap: for a clip at (40,
        // 100), drawing at (40, 100) lands on pixel (0, 0).
        SetWindowOrgEx(FDC, Clip.left, Clip.top, nullptr);
    }
    TOffScreen(const TOffScreen&) = delete;
    TOffScreen& operator=(const TOffScreen&) = delete;
    ~TOffScreen() {
        if (FPaletteSelected) SelectPalette(FTarget, FOldPalette, TRUE);
        // The bitmap has to be selected out of the DC before it can be deleted.
        SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
        if (FBitmap) DeleteObject(FBitmap);
    }
    HDC DC() const { return FDC; }
    // Copies the picture to the target through the screen palette.
    void CopyToTarget() {
        FOldPalette = SelectPalette(FTarget, ScreenPalette, FALSE);
        FPaletteSelected = true;
        RealizePalette(FTarget);
        BitBlt(FTarget, FClip.left, FClip.top, RectWidth(FClip), RectHeight(FClip), FDC, FClip.left, FClip.top,
               SRCCOPY);
    }

private:
    HDC FTarget;
    TRect FClip;
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    HPALETTE FOldPalette = nullptr;
    bool FPaletteSelected = false;
};

// A canvas over a DC it does not own.
class TBorrowedCanvas : public TCanvas {
public:
    explicit TBorrowedCanvas(HDC DC) { SetHandle(DC); }
    // Lets go of the DC, which belongs to TOffScreen and is deleted there.
    ~TBorrowedCanvas() override { SetHandle(nullptr); }
};

// A palette with Source's colours, or nullptr.
HPALETTE CopyOfPalette(HPALETTE Source) {
    const UINT Count = GetPaletteEntries(Source, 0, 0, nullptr);
    if (Count == 0) return nullptr;
    // LOGPALETTE already contains one entry, so this is one entry more than needed.
    std::vector<BYTE> Memory(sizeof(LOGPALETTE) + Count * sizeof(PALETTEENTRY));
    auto* Log = reinterpret_cast<LOGPALETTE*>(Memory.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = static_cast<WORD>(Count);
    GetPaletteEntries(Source, 0, Count, Log->palPalEntry);
    return CreatePalette(Log);
}

}  // namespace

void TPaintPanel::Paint() {
    // During a load or layout the section list is in between two states, so nothing is drawn; the
    // code that sets the flag has to see to a later repaint.
    if (FViewer->ViewerState().Contains(vsDontDraw)) return;
    HDC PanelDC = Canvas()->Handle();
    RECT Box{};
    GetClipBox(PanelDC, &Box);
    const TRect Clip{Box.left, Box.top, Box.right, Box.bottom};
    TOffScreen OffScreen(PanelDC, Clip);
    {
        TBorrowedCanvas Temp(OffScreen.DC());
        Temp.Font()->Assign(Font());
        Temp.Font()->SetColor(FViewer->ThemedColorToRGB(Font()->Color(), htseFont));
        Temp.Brush()->SetColor(FViewer->ThemedColorToRGB(Color(), htseClient));
        Temp.Brush()->SetStyle(bsSolid);
        FViewer->UpdateBorder();
        FViewer->PaintDocument(&Temp, Clip);
    }
    OffScreen.CopyToTarget();
}

// The caller gets a copy of its own, so freeing it leaves the shared ScreenPalette intact.
HPALETTE THtmlViewer::Palette() const { return ScreenColorBits == 8 ? CopyOfPalette(ScreenPalette) : nullptr; }

void THtmlViewer::SetPalette(HPALETTE Value) {
    if (!Value || ScreenColorBits != 8) return;
    // Copying comes before deleting: a failed copy leaves the old palette in use, and passing
    // ScreenPalette itself works too.
    HPALETTE Copy = CopyOfPalette(Value);
    if (!Copy) return;
    if (ScreenPalette) DeleteObject(ScreenPalette);
    ScreenPalette = Copy;
}

// The shared screen palette is preferred to the inherited one, and every call also asks for a
// repaint.
HPALETTE THtmlViewer::GetPalette() {
    HPALETTE Result = ScreenPalette ? ScreenPalette : THtBase::GetPalette();
    Invalidate();
    return Result;
}
