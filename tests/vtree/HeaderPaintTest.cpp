// The header painted into 32-bit bitmaps: where captions, sort arrows and
// drop marks land, and the pressed cell, at 96 and 144 pixels per inch.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/Gui.h"
#include "tests/vtree/TestTree.h"

namespace {

// The extent of the pixels of one colour inside a rectangle.
struct TSpan {
    int32_t Left = INT32_MAX, Right = INT32_MIN, Top = INT32_MAX, Bottom = INT32_MIN;
    bool Empty() const { return Left > Right; }
    int32_t Center() const { return (Left + Right) / 2; }
};

bool IsRed(TColor C) { return (C & 0xFF) > 150 && ((C >> 8) & 0xFF) < 110 && ((C >> 16) & 0xFF) < 110; }
bool IsGray(TColor C) { return SameColor(C, clGray); }
bool IsBlack(TColor C) { return SameColor(C, clBlack); }

TSpan Find(const TBitmap& Bitmap, const TRect& R, bool (*Matches)(TColor)) {
    TSpan Span;
    for (int32_t Y = R.top; Y < R.bottom; ++Y)
        for (int32_t X = R.left; X < R.right; ++X)
            if (Matches(PixelColor(Bitmap, X, Y))) {
                Span.Left = std::min(Span.Left, X);
                Span.Right = std::max(Span.Right, X);
                Span.Top = std::min(Span.Top, Y);
                Span.Bottom = std::max(Span.Bottom, Y);
            }
    return Span;
}

// A tree of three 120-pixel columns (at 96 dpi) with a red caption each:
// "Left" aligned left, "Mid" centred, "Right" aligned right, painted
// without themes.
struct THeaderFixture {
    TSizedWindowTree<> Windowed{500, 150};
    TTestTree& Tree = Windowed.Tree;
    TVTHeader* Header = Tree.Header();
    TVirtualTreeColumns* Columns = Header->Columns();

    explicit THeaderFixture(int PixelsPerInch) {
        TCustomVirtualTreeOptions& Options = *Tree.TreeOptions();
        Options.SetPaintOptions(Options.PaintOptions() - toThemeAware);
        const TAlignment Alignments[] = {taLeftJustify, taCenter, taRightJustify};
        const wchar_t* Texts[] = {L"Left", L"Mid", L"Right"};
        for (int32_t I = 0; I < 3; ++I) {
            TVirtualTreeColumn* Column = Columns->Add();
            Column->SetWidth(120);
            Column->SetText(Texts[I]);
            Column->SetAlignment(Alignments[I]);
        }
        Header->SetOptions(Header->Options() | hoVisible);
        Header->Font()->SetColor(clRed);
        Tree.ScaleForPPI(PixelsPerInch);
    }
    int32_t Scaled(int32_t Pixels) const { return Tree.ScaledPixels(Pixels); }
    // Column I's cell in the painted bitmap.
    TRect Cell(int32_t I) const {
        TVirtualTreeColumn* Column = Columns->Items(I);
        return TRect{Column->Left(), 0, Column->Left() + Column->Width(), Header->Height()};
    }
    // Inside the button edges.
    TRect Inner(int32_t I) const {
        TRect R = Cell(I);
        InflateRect(&R, -3, -3);
        return R;
    }
    void Paint(TBitmap& Bitmap) {
        const int32_t Width = Columns->TotalWidth() + 20;
        Bitmap.SetSize(Width, Header->Height());
        Columns->PaintHeader(Bitmap.Canvas(), TRect{0, 0, Width, Header->Height()}, TPoint{0, 0});
    }
};

class VTreeHeaderPaint : public testing::TestWithParam<int> {};

TEST_P(VTreeHeaderPaint, CaptionsFollowTheirAlignment) {
    THeaderFixture F(GetParam());
    TBitmap Bitmap;
    F.Paint(Bitmap);
    const TSpan Left = Find(Bitmap, F.Cell(0), IsRed);
    const TSpan Mid = Find(Bitmap, F.Cell(1), IsRed);
    const TSpan Right = Find(Bitmap, F.Cell(2), IsRed);
    ASSERT_FALSE(Left.Empty() || Mid.Empty() || Right.Empty());
    // Two pixels of edge, then the margin of 4.
    EXPECT_GE(Left.Left, F.Cell(0).left + 6);
    EXPECT_LE(Left.Left, F.Cell(0).left + 8);
    EXPECT_NEAR(Mid.Center(), (F.Cell(1).left + F.Cell(1).right) / 2, 3);
    // The caption's advance (its extent and 2) ends at the margin.
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(F.Header->Font());
    EXPECT_NEAR(Right.Left, F.Cell(2).right - 6 - Measure.Canvas()->TextWidth(L"Right"), 1);
    EXPECT_LE(Right.Right, F.Cell(2).right - 7);
    // Nothing is drawn right of the last column but the background.
    EXPECT_TRUE(SameColor(PixelColor(Bitmap, F.Cell(2).right + 5, 5), ColorToRGB(clBtnFace)));
}

TEST_P(VTreeHeaderPaint, TheSortArrowFollowsTheCaptionOrSitsAtTheRightMargin) {
    THeaderFixture F(GetParam());
    const int32_t ArrowWidth = 2 * F.Scaled(4);
    for (const TColumnIndex Sorted : {0, 2}) {
        SCOPED_TRACE(Sorted);
        F.Header->SetSortColumn(Sorted);
        TBitmap Bitmap;
        F.Paint(Bitmap);
        const TSpan Text = Find(Bitmap, F.Cell(Sorted), IsRed);
        const TSpan Arrow = Find(Bitmap, F.Inner(Sorted), IsGray);
        ASSERT_FALSE(Arrow.Empty());
        EXPECT_NEAR(Arrow.Right - Arrow.Left + 1, ArrowWidth, 1);
        EXPECT_GT(Arrow.Left, Text.Right) << "right of the caption";
        if (Sorted == 0)
            EXPECT_LE(Arrow.Left - Text.Right, F.Columns->Items(0)->Spacing() + 6);
        else
            EXPECT_NEAR(Arrow.Right, F.Cell(2).right - 2 - 4 - F.Scaled(16) + ArrowWidth, 2);
        // Ascending points up: its top row is the narrow one.
        const auto RowWidth = [&](int32_t Y) { return Find(Bitmap, TRect{Arrow.Left, Y, Arrow.Right + 1, Y + 1}, IsGray); };
        const TSpan Top = RowWidth(Arrow.Top), Bottom = RowWidth(Arrow.Bottom);
        EXPECT_LT(Top.Right - Top.Left, Bottom.Right - Bottom.Left);
        F.Header->SetSortDirection(sdDescending);
        F.Paint(Bitmap);
        const TSpan DownTop = RowWidth(Arrow.Top), DownBottom = RowWidth(Arrow.Bottom);
        EXPECT_GT(DownTop.Right - DownTop.Left, DownBottom.Right - DownBottom.Left);
        F.Header->SetSortDirection(sdAscending);
    }
    // Without sort glyphs nothing grey is drawn.
    F.Header->SetOptions(F.Header->Options() - hoShowSortGlyphs);
    TBitmap Bitmap;
    F.Paint(Bitmap);
    EXPECT_TRUE(Find(Bitmap, F.Inner(2), IsGray).Empty());
}

TEST_P(VTreeHeaderPaint, TheDropMarkShowsWhereTheDraggedColumnWouldLand) {
    THeaderFixture F(GetParam());
    const int32_t Size = F.Scaled(5);
    const struct {
        TColumnIndex Dragged;
        bool Before;
        std::optional<bool> LeftEdge;  // none: no mark
    } Cases[] = {{0, true, true}, {0, false, false}, {1, true, std::nullopt}, {1, false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Dragged << (Case.Before ? " before" : " after"));
        F.Columns->SetDragIndex(Case.Dragged);
        F.Columns->SetDropTarget(2);
        F.Columns->SetDropBefore(Case.Before);
        TBitmap Bitmap;
        F.Paint(Bitmap);
        const TRect Cell = F.Cell(2);
        const TSpan Mark = Find(Bitmap, TRect{Cell.left + 2, 3, Cell.right - 3, Cell.bottom - 3}, IsBlack);
        if (!Case.LeftEdge) {
            EXPECT_TRUE(Mark.Empty());
            continue;
        }
        ASSERT_FALSE(Mark.Empty());
        EXPECT_NEAR(Mark.Right - Mark.Left + 1, Size + 1, 1);
        if (*Case.LeftEdge)
            EXPECT_EQ(Mark.Left, Cell.left + 2);
        else
            EXPECT_EQ(Mark.Left, Cell.right - 2 - Size - Size / 2);
    }
}

TEST_P(VTreeHeaderPaint, ThePressedCellSinksItsCaption) {
    THeaderFixture F(GetParam());
    TBitmap Normal;
    F.Paint(Normal);
    const TSpan Up = Find(Normal, F.Cell(0), IsRed);
    EXPECT_EQ(F.Columns->UpdateDownIndex(TPoint{F.Cell(0).left + 10, -3}), 0);
    EXPECT_EQ(F.Columns->DownIndex(), 0);
    TBitmap Pressed;
    F.Paint(Pressed);
    const TSpan Down = Find(Pressed, F.Cell(0), IsRed);
    EXPECT_EQ(Down.Left, Up.Left + 1);
    EXPECT_EQ(Down.Top, Up.Top + 1);
    // The raised edge of a cell is light at its top left; pressed it is flat.
    EXPECT_NE(PixelColor(Normal, F.Cell(0).left, 5), PixelColor(Pressed, F.Cell(0).left, 5));
    EXPECT_EQ(PixelColor(Normal, F.Cell(1).left, 5), PixelColor(Pressed, F.Cell(1).left, 5));
}

INSTANTIATE_TEST_SUITE_P(Dpi, VTreeHeaderPaint, testing::Values(96, 144));

// WM_PRINT paints the header above the client area. (Wine's default
// handling paints the client area at the DC's origin, over the header, so
// only the frame is asked for.)
TEST(VTreeHeaderPaintWindow, PrintingTheWindowPaintsTheHeader) {
    THeaderFixture F(96);
    RECT Window;
    GetWindowRect(F.Tree.Handle(), &Window);
    TBitmap Bitmap(Window.right - Window.left, Window.bottom - Window.top);
    SendMessageW(F.Tree.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap.Canvas()->Handle()),
                 PRF_NONCLIENT);
    const TSpan Captions = Find(Bitmap, TRect{0, 0, Bitmap.Width(), Bitmap.Height()}, IsRed);
    ASSERT_FALSE(Captions.Empty());
    POINT ClientTop{0, 0};
    ClientToScreen(F.Tree.Handle(), &ClientTop);
    EXPECT_LT(Captions.Bottom, ClientTop.y - Window.top) << "in the header, above the client area";
    EXPECT_GE(Captions.Top, 0);
}

// The header lies in the frame: the system's repaint of the frame alone,
// with no WM_PAINT after it, paints the captions again over what the band
// showed before.
TEST(VTreeHeaderPaintWindow, RepaintingTheFrameAlonePaintsTheHeader) {
    THeaderFixture F(96);
    ShowWindow(F.Windowed.Form.Handle(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(PumpUntil([] { return WindowsAwaitingPaint() == 0; }));
    const HWND Window = F.Tree.Handle();
    RECT Frame;
    GetWindowRect(Window, &Frame);
    POINT ClientTop{0, 0};
    ClientToScreen(Window, &ClientTop);
    const TRect Band{0, 0, Frame.right - Frame.left, ClientTop.y - Frame.top};
    TBitmap Shown(Band.right, Band.bottom);
    const auto ReadBand = [&] {
        HDC DC = GetWindowDC(Window);
        BitBlt(Shown.Canvas()->Handle(), 0, 0, Band.right, Band.bottom, DC, 0, 0, SRCCOPY);
        ReleaseDC(Window, DC);
    };
    HDC DC = GetWindowDC(Window);
    FillRect(DC, &Band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(Window, DC);
    ReadBand();
    ASSERT_TRUE(Find(Shown, Band, IsRed).Empty()) << "the band wiped";

    SendMessageW(Window, WM_NCPAINT, 1, 0);
    ReadBand();
    EXPECT_FALSE(Find(Shown, Band, IsRed).Empty());
}

}  // namespace
