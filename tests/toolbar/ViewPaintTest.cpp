// View painting: a menu painted into a 32-bit bitmap and probed, and the
// repaint of invalidated viewers in a shown window.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "frame/Forms.h"
#include "tests/support/Gui.h"
#include "toolbar/Item.h"

namespace {

// A view whose selection a test may set; the selection logic itself is the
// modal loop's.
class TTestView : public TTBView {
public:
    using TTBView::TTBView;
    // Sets the field alone and triggers no repaint, so it has to be called before the painting
    // that should show the selection.
    void SelectForPaint(TTBItemViewer* Viewer) { FSelected = Viewer; }
};

// How many pixels of R have exactly Color.
int CountColor(const TBitmap& Bitmap, const TRect& R, TColor Color) {
    int Count = 0;
    // The right and bottom edges are excluded, as in a viewer's rectangle, so neighbouring items
    // do not count each other's pixels. A comparison adds 1 when it holds.
    for (int Y = R.top; Y < R.bottom; ++Y)
        for (int X = R.left; X < R.right; ++X) Count += PixelColor(Bitmap, X, Y) == Color;
    return Count;
}

// A menu of Alpha, a separator, a disabled Beta and a selected Gamma on a
// window of the button face colour.
class ViewPaintTest : public testing::TestWithParam<int> {
protected:
    // Does the whole painting once per test: builds the items, lays them out, then draws them into
    // Bitmap. The tests only probe the result.
    ViewPaintTest() {
        // Scaling comes before the view is built and measured, so that sizes are taken at the
        // tested density.
        Window.ScaleForPPI(GetParam());
        Window.SetColor(clBtnFace);
        for (const wchar_t* Caption : {L"Alpha", L"", L"Beta", L"Gamma"}) {
            // An empty caption stands for the separator. The order fixes the indexes the tests
            // use: 0 Alpha, 1 separator, 2 Beta, 3 Gamma.
            TTBCustomItem* Item = *Caption ? new TTBCustomItem(nullptr) : new TTBSeparatorItem(nullptr);
            Item->SetCaption(Caption);
            Root.Add(Item);
        }
        Root.Items(2)->SetEnabled(false);
        View = std::make_unique<TTestView>(nullptr, nullptr, &Root, &Window, false, false, false);
        View->SelectForPaint(View->Viewers(3));
        const TPoint Size = View->UpdatePositions();
        // The bitmap is exactly as large as the laid out content, so a viewer's BoundsRect can be
        // used directly as bitmap coordinates.
        Bitmap.SetSize(Size.x, Size.y);
        Bitmap.Canvas()->Brush()->SetColor(clBtnFace);
        // Gives the bitmap the window's colour first; the inset check of the separator expects to
        // find this colour where nothing was drawn.
        Bitmap.Canvas()->FillRect(Rect(0, 0, Size.x, Size.y));
        View->DrawSubitems(Bitmap.Canvas());
    }
    const TRect& Bounds(int Index) const { return View->Viewers(Index)->BoundsRect(); }
    // Scales a length given for 96 pixels per inch to the tested density: S(12) is 12 at 96 and 24
    // at 192.
    int S(int Value) const { return MulDiv(Value, GetParam(), 96); }

    // Members are destroyed in reverse order, so View goes before the Root and Window it was built
    // on. Keep it declared after them.
    TWinControl Window{nullptr};
    TTBRootItem Root{nullptr};
    std::unique_ptr<TTestView> View;
    TBitmap Bitmap;
};

TEST_P(ViewPaintTest, SelectedItemIsFilledWithTheHighlight) {
    const TRect R = Bounds(3);
    // Windows uses a different system colour for the selection when flat menus are on, so the
    // expected colour is chosen at run time.
    const TColor Highlight = SysColor(FlatMenusActive() ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT);
    // Probes near the right edge at mid height, clear of the caption, where the fill shows
    // through.
    EXPECT_EQ(PixelColor(Bitmap, R.right - 2, (R.top + R.bottom) / 2), Highlight);
    EXPECT_GT(CountColor(Bitmap, R, SysColor(COLOR_HIGHLIGHTTEXT)), 0) << "its text";
    EXPECT_EQ(CountColor(Bitmap, Bounds(0), Highlight), 0) << "an item not selected";
    EXPECT_GT(CountColor(Bitmap, Bounds(0), SysColor(COLOR_MENUTEXT)), 0) << "enabled text";
}

TEST_P(ViewPaintTest, SeparatorIsAnEtchedLineInset) {
    const TRect R = Bounds(1);
    // The shadow line lies just above the middle. For a separator from 20 to 30 at 96 pixels per
    // inch, the middle is 25 and the shadow is at 24, with the highlight at 25. The highlight is
    // looked for exactly one pixel lower at both densities.
    const int LineY = (R.top + R.bottom) / 2 - S(1);
    const int Middle = (R.left + R.right) / 2;
    EXPECT_EQ(PixelColor(Bitmap, Middle, LineY), SysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelColor(Bitmap, Middle, LineY + 1), SysColor(COLOR_BTNHIGHLIGHT));
    // The last pixel before the line begins: at 96 pixels per inch that is 11 from the left, still
    // in the background colour.
    EXPECT_EQ(PixelColor(Bitmap, R.left + S(12) - 1, LineY), SysColor(COLOR_BTNFACE)) << "inset";
}

TEST_P(ViewPaintTest, DisabledTextIsEmbossedOnTheButtonFace) {
    const TRect R = Bounds(2);
    // Embossed text is drawn twice, in the highlight and in the shadow colour, so both must be
    // present and the normal text colour must be absent.
    EXPECT_GT(CountColor(Bitmap, R, SysColor(COLOR_BTNSHADOW)), 0) << "the text";
    EXPECT_GT(CountColor(Bitmap, R, SysColor(COLOR_BTNHIGHLIGHT)), 0) << "its highlight below and right";
    EXPECT_EQ(CountColor(Bitmap, R, SysColor(COLOR_MENUTEXT)), 0) << "no enabled text";
}

INSTANTIATE_TEST_SUITE_P(PixelsPerInch, ViewPaintTest, testing::Values(96, 192));

// The smallest rectangle holding every pixel of Color (right and bottom inclusive).
TRect ColorBounds(const TBitmap& Bitmap, TColor Color) {
    // Starts inside out, so the first matching pixel replaces all four sides. If no pixel matches,
    // these extremes are returned, which equal no expected rectangle, and the comparison fails.
    TRect R{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        for (int X = 0; X < Bitmap.Width(); ++X)
            if (PixelColor(Bitmap, X, Y) == Color)
                R = {std::min<LONG>(R.left, X), std::min<LONG>(R.top, Y), std::max<LONG>(R.right, X),
                     std::max<LONG>(R.bottom, Y)};
    return R;
}

// Rectangles are compared as text so that a mismatch prints both sets of coordinates.
std::string Describe(const TRect& R) {
    return std::to_string(R.left) + "," + std::to_string(R.top) + "," + std::to_string(R.right) + "," +
           std::to_string(R.bottom);
}

// One item painted alone, not selected, into a white bitmap.
class ViewerMarkTest : public testing::TestWithParam<int> {
protected:
    ViewerMarkTest() { Window.ScaleForPPI(GetParam()); }
    int S(int Value) const { return MulDiv(Value, GetParam(), 96); }
    // The item's first viewer in a view of the kind asked for, painted
    // into Bitmap's whole area with a red font.
    void Paint(TTBCustomItem* Item, bool Toolbar, TTBViewOrientation Orientation, TBitmap& Bitmap) {
        // The item stays in Root when this returns. Callers delete it before painting another,
        // because Viewers(0) below must be the new item.
        Root.Add(Item);
        TTBView View(nullptr, nullptr, &Root, &Window, Toolbar, false, false);
        View.SetOrientation(Orientation);
        const TRect All = Rect(0, 0, Bitmap.Width(), Bitmap.Height());
        Bitmap.Canvas()->Brush()->SetColor(clWhite);
        Bitmap.Canvas()->FillRect(All);
        // The drop-down arrow is drawn in the font's colour, so red on white lets ColorBounds find
        // it.
        Bitmap.Canvas()->Font()->SetColor(clRed);
        // Called directly with the bitmap's whole area, so neither the layout nor the item's own
        // size influences where the marks land.
        View.Viewers(0)->PaintItem(Bitmap.Canvas(), All, false, false, false);
    }

    TWinControl Window{nullptr};
    TTBRootItem Root{nullptr};
};

TEST_P(ViewerMarkTest, DropDownArrowPointsDownOrLeftInAVerticalToolbar) {
    struct TCase {
        TTBViewOrientation Orientation;
        // The arrow's extent from the centre of its drop-down part.
        TRect FromCentre;
    };
    // Both extents include their last pixel. At 96 pixels per inch the arrow is 5 wide and 3 high
    // when it points down, and 3 wide and 5 high when it points left.
    const TCase Cases[] = {
        {tbvoHorizontal, {-S(2), -S(1), S(2), S(1)}},
        {tbvoVertical, {-S(1) - S(2), -S(2), -S(1), S(2)}},
    };
    const int Size = S(40);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Orientation == tbvoVertical ? "vertical" : "horizontal");
        auto* Item = new TTBCustomItem(nullptr);
        Item->SetItemStyle(Item->ItemStyle() | tbisSubmenu);
        Item->SetOptions({tboDropdownArrow});
        TBitmap Bitmap(Size, Size);
        Paint(Item, true, Case.Orientation, Bitmap);
        // The drop-down part: the right end of a row, the bottom of a column.
        const int PartMiddle = (Size - S(8) - S(3) + Size - S(3)) / 2;
        // At 96 pixels per inch the bitmap is 40 square and the part runs from 29 to 37, so its
        // middle is 33. The row's arrow is then expected at 31,19,35,21 and the column's at
        // 17,31,19,35.
        const TPoint Centre =
            Case.Orientation == tbvoVertical ? TPoint{Size / 2, PartMiddle} : TPoint{PartMiddle, Size / 2};
        TRect Expected = Case.FromCentre;
        OffsetRect(&Expected, Centre.x, Centre.y);
        EXPECT_EQ(Describe(ColorBounds(Bitmap, clRed)), Describe(Expected));
        // The next pass paints viewer 0 of the same Root, so this item must be gone by then.
        delete Item;
    }
}

TEST_P(ViewerMarkTest, CheckedMenuItemShowsADotOrACheckMark) {
    struct TCase {
        bool RadioItem;
        // The mark's extent from the centre of the check box.
        TRect FromCentre;
    };
    // Extents include the last pixel, hence the -1 for the dot: at 96 pixels per inch it runs from
    // -3 to 1, 5 pixels each way. The check mark runs from -4 to 2 across and from -3 to 2 down, 7
    // by 6 pixels.
    const TCase Cases[] = {
        {true, {-S(3), -S(3), S(2) - 1, S(2) - 1}},
        {false, {-S(4), -S(3), S(2), S(2)}},
    };
    const int Height = S(20);
    // Unlike the arrow, the mark ignores the red font and takes the button text colour.
    const TColor Mark = SysColor(COLOR_BTNTEXT);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.RadioItem ? "radio item" : "check item");
        auto* Item = new TTBCustomItem(nullptr);
        Item->SetChecked(true);
        Item->SetRadioItem(Case.RadioItem);
        TBitmap Bitmap(S(100), Height);
        Paint(Item, false, tbvoHorizontal, Bitmap);
        // The image column is a square, pressed in by a pixel when checked.
        const int Centre = S(1) + Height / 2;
        TRect Expected = Case.FromCentre;
        // One value serves both axes because the image column is as wide as the row is high. At 96
        // pixels per inch it is 1 + 20 / 2 = 11, which puts the dot at 8,8,12,12.
        OffsetRect(&Expected, Centre, Centre);
        EXPECT_EQ(Describe(ColorBounds(Bitmap, Mark)), Describe(Expected));
        if (Case.RadioItem) {
            // A filled dot, not an outline.
            for (int Y = Expected.top + S(1); Y < Expected.bottom - S(1); ++Y)
                for (int X = Expected.left + S(1); X < Expected.right - S(1); ++X)
                    ASSERT_EQ(PixelColor(Bitmap, X, Y), Mark) << X << "," << Y;
        }
        delete Item;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelsPerInch, ViewerMarkTest, testing::Values(96, 192));

// ---- Repainting in a window -------------------------------------------------------------

struct TPaintRecord {
    TTBCustomItem* Item;
    // True when the canvas was a memory device context, that is a bitmap, and false when painting
    // went straight to the window.
    bool Offscreen;
    TColor Background;  // what the canvas held at the viewer's top left before painting
};

// Shared by the recording viewers and the tests below. It keeps growing, so a test must clear it
// just before the painting it wants to count.
std::vector<TPaintRecord> PaintRecords;

// Records its painting and fills its rectangle with lime.
class TRecordingViewer : public TTBItemViewer {
public:
    using TTBItemViewer::TTBItemViewer;
    // The pixel has to be read before the fill, or Background would be lime every time.
    void PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool, bool, bool) override {
        HDC DC = Canvas->Handle();
        PaintRecords.push_back(
            {Item(), GetObjectType(DC) == OBJ_MEMDC, static_cast<TColor>(GetPixel(DC, 0, 0))});
        Canvas->Brush()->SetColor(clLime);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->FillRect(ClientAreaRect);
    }
};

class TRecordingItem : public TTBCustomItem {
public:
    explicit TRecordingItem(const String& Caption) : TTBCustomItem(nullptr) { SetCaption(Caption); }
    TTBItemViewerClass GetItemViewerClass(TTBView*) override { return CreateItemViewer<TRecordingViewer>; }
};

// A control that paints its view.
class TViewHost : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Not owned. It may be null, in which case Paint draws nothing; the fixture clears it before
    // destroying the view.
    TTBView* View = nullptr;

protected:
    void Paint() override {
        if (View) View->DrawSubitems(Canvas());
    }
};

TEST(ViewRepaint, OffScreenPaintWithoutAWindowStillPaints) {
    TTBRootItem Root(nullptr);
    Root.Add(new TRecordingItem(L"Alpha"));
    TTBView View(nullptr, nullptr, &Root, nullptr, false, false, false);
    const TPoint Size = View.UpdatePositions();
    TBitmap Bitmap(Size.x, Size.y);
    // Drops records left by other tests, so that the count below covers this call only.
    PaintRecords.clear();
    View.PaintViewer(View.Viewers(0), Bitmap.Canvas(), true);
    ASSERT_EQ(PaintRecords.size(), 1u);
    EXPECT_TRUE(PaintRecords[0].Offscreen);
    EXPECT_EQ(PixelColor(Bitmap, Size.x / 2, Size.y / 2), clLime);
}

// Differs from the lime the viewers paint, so a recorded background can be told from an earlier
// painting.
constexpr TColor HostColor = 0x306090;

class ViewRepaintTest : public testing::Test {
protected:
    // Leaves a shown window that is fully painted and has no records, so each test sees only the
    // painting it causes itself.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        // The form is the host's owner and parent, so the fixture keeps only a plain pointer and
        // does not delete the host.
        Host = new TViewHost(Form.get());
        Host->SetColor(HostColor);
        Host->SetBounds(0, 0, 200, 150);
        Host->SetParent(Form.get());
        for (const wchar_t* Caption : {L"&Alpha", L"Beta", L"Gamma"}) Root.Add(new TRecordingItem(Caption));
        View = std::make_unique<TTBView>(nullptr, nullptr, &Root, Host, false, false, false);
        // Set before the form is shown, so that the first painting already goes through the view.
        Host->View = View.get();
        Form->Show();
        View->ValidatePositions();
        // Makes the pending paint happen now. Otherwise the update region would still cover the
        // whole host, and checks of what awaits painting would always succeed.
        UpdateWindow(Host->Handle());
        PaintRecords.clear();
    }
    void TearDown() override {
        // The order matters: the host must not paint through a destroyed view, and the view must
        // go while the host's window still exists.
        Host->View = nullptr;
        View.reset();
        Form.reset();
    }
    TPoint Centre(int Index) const {
        const TRect& R = View->Viewers(Index)->BoundsRect();
        return {(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    }
    // Whether the window awaits a repaint at P.
    bool AwaitsPaint(const TPoint& P) {
        HRGN Region = CreateRectRgn(0, 0, 0, 0);
        // GetUpdateRgn fills an existing region, hence the empty one created above. FALSE leaves
        // the background unerased, so asking does not disturb what is being tested.
        GetUpdateRgn(Host->Handle(), Region, FALSE);
        const bool Inside = PtInRegion(Region, P.x, P.y);
        DeleteObject(Region);
        return Inside;
    }

    std::unique_ptr<TForm> Form;
    TViewHost* Host = nullptr;
    TTBRootItem Root{nullptr};
    std::unique_ptr<TTBView> View;
};

TEST_F(ViewRepaintTest, InvalidatedViewerRepaintsAloneOffScreenOverTheBackground) {
    TTBItemViewer* Beta = View->Viewers(1);
    View->Invalidate(Beta);
    TRect Update;
    // The update region must be read before UpdateWindow, which paints and thereby empties it.
    ASSERT_TRUE(GetUpdateRect(Host->Handle(), &Update, FALSE));
    EXPECT_TRUE(EqualRect(&Update, &Beta->BoundsRect())) << "only its rectangle awaits painting";
    UpdateWindow(Host->Handle());
    ASSERT_EQ(PaintRecords.size(), 1u);
    EXPECT_EQ(PaintRecords[0].Item, Beta->Item());
    EXPECT_TRUE(PaintRecords[0].Offscreen);
    EXPECT_EQ(PaintRecords[0].Background, HostColor) << "the bitmap got the window's background first";
    // Painting must clear the mark that Invalidate set on the viewer.
    EXPECT_FALSE(Beta->State.Contains(ivsInvalidated));

    HDC DC = GetDC(Host->Handle());
    const TPoint P = Centre(1);
    EXPECT_EQ(static_cast<TColor>(GetPixel(DC, P.x, P.y)), clLime) << "the bitmap reached the window";
    ReleaseDC(Host->Handle(), DC);
}

TEST_F(ViewRepaintTest, FullPaintDrawsDirectly) {
    // With the whole client area invalid, each of the three viewers paints to the window itself;
    // the bitmap is used when a viewer is repainted on its own.
    InvalidateRect(Host->Handle(), nullptr, TRUE);
    UpdateWindow(Host->Handle());
    ASSERT_EQ(PaintRecords.size(), 3u);
    for (const TPaintRecord& Record : PaintRecords) EXPECT_FALSE(Record.Offscreen);
}

TEST_F(ViewRepaintTest, ShowingUnderlinesRepaintsItemsWithAccelerators) {
    BOOL Cues = TRUE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &Cues, 0);
    SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
    // The cues are a system-wide setting, so the saved value is put back however the test ends,
    // including through the skip below.
    TFinally Restore([Cues] { SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(intptr_t{Cues}), 0); });
    if (AccelUnderlinesShown()) GTEST_SKIP() << "SystemParametersInfoW(SPI_SETKEYBOARDCUES) does not hide the cues here";
    // Without this style the underlines stay shown whatever is asked for, as the next test checks.
    View->SetStyle({vsUseHiddenAccels});
    View->UpdateAccelUnderlines(false);
    EXPECT_FALSE(View->State().Contains(vsShowAccels)) << "hidden";
    View->UpdateAccelUnderlines(true);
    EXPECT_TRUE(View->State().Contains(vsShowAccels));
    // Only a caption with an accelerator looks different once underlines show, so Alpha is
    // invalidated and Beta is left alone.
    EXPECT_TRUE(AwaitsPaint(Centre(0))) << "&Alpha";
    EXPECT_FALSE(AwaitsPaint(Centre(1))) << "Beta";
}

TEST_F(ViewRepaintTest, UnderlinesAlwaysShowWithoutHiddenAccelerators) {
    // False asks for hidden underlines, but the view lacks vsUseHiddenAccels, so the state still
    // turns on and the item with an accelerator is invalidated.
    View->UpdateAccelUnderlines(false);
    EXPECT_TRUE(View->State().Contains(vsShowAccels));
    EXPECT_TRUE(AwaitsPaint(Centre(0))) << "&Alpha";
    EXPECT_FALSE(AwaitsPaint(Centre(2))) << "Gamma";
}

}  // namespace
