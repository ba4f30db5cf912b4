// Item viewer sizes in menus and toolbars at 96 and 192 pixels per inch:
// captions, shortcuts, image columns, drop-down parts, rotated captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "frame/ImgList.h"
#include "toolbar/Item.h"

namespace {

// Text measures of the view's font at the window's resolution.
class TMetrics {
public:
    TMetrics(int PPI, bool Bold) : FPPI(PPI), FDC(GetDC(nullptr)) {
        TFont Font;
        // The default height is taken as one for 96 pixels per inch; at 192 it doubles.
        Font.SetHeight(MulDiv(Font.Height(), PPI, 96));
        if (Bold) Font.SetStyle({fsBold});
        FFont = CreateFontW(Font.Height(), 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                            DEFAULT_QUALITY, 0, Font.Name().c_str());
        // The previous font is kept because the destructor must select it back: a font may not be
        // deleted while a device context still uses it.
        FOld = SelectObject(FDC, FFont);
        GetTextMetricsW(FDC, &Text);
    }
    ~TMetrics() {
        SelectObject(FDC, FOld);
        DeleteObject(FFont);
        ReleaseDC(nullptr, FDC);
    }
    // The string is measured as it stands, with no special meaning for "&" or a tab. The formulas
    // therefore pass "Open" and "Ctrl+O" separately for the caption "&Open\tCtrl+O".
    int Width(const String& S) const {
        SIZE Size{};
        GetTextExtentPoint32W(FDC, S.c_str(), static_cast<int>(S.size()), &Size);
        return Size.cx;
    }
    // Turns a distance at 96 pixels per inch into one at the case's resolution: S(3) is 3 at 96
    // and 6 at 192.
    int S(int Value) const { return MulDiv(Value, FPPI, 96); }

    TEXTMETRICW Text{};

private:
    int FPPI;
    HDC FDC;
    HFONT FFont;
    HGDIOBJ FOld;
};

enum TViewKind { Menu, Toolbar, VerticalToolbar };

// The images are wider than high, so that an image column is not square.
constexpr int ImageWidth = 24, ImageHeight = 16;

// Setup prepares the item after it has joined the root and before the view is made. Expected works
// out the size from the metrics alone, never from the item. Bold picks the font for those metrics
// and has no effect on the item, so it must agree with what Setup does.
struct TMeasureCase {
    const char* Name;
    TViewKind Kind;
    std::function<void(TTBCustomItem& Item, TCustomImageList& Images)> Setup;
    std::function<TSize(const TMetrics& M)> Expected;
    bool Bold = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const TMeasureCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TMeasureCase MeasureCases[] = {
    {"MenuCaptionAndShortcut", Menu, [](TTBCustomItem& I, TCustomImageList&) { I.SetCaption(L"&Open\tCtrl+O"); },
     [](const TMetrics& M) {
         // H is the row height. It also enters the width: once for the image column, which is
         // square without images, and once at the right end.
         const int H = M.Text.tmHeight + M.Text.tmExternalLeading + M.S(4);
         // The shortcut adds H - S(6) and its own width to what an item without a shortcut takes;
         // the "&" of the caption adds nothing.
         return TSize{M.Width(L"Open") + M.S(1) + H + M.S(2) + M.S(3) + H - M.S(6) + M.Width(L"Ctrl+O") + H, H};
     }},
    {"MenuImageColumn", Menu,
     [](TTBCustomItem& I, TCustomImageList& Images) {
         I.SetCaption(L"Save");
         // The list is set on the parent and the item names no image, yet its column widens, so
         // that captions in one menu line up.
         I.Parent()->SetSubMenuImages(&Images);
     },
     [](const TMetrics& M) {
         const int C = ImageHeight + M.S(3);
         const int H = std::max<int>(M.Text.tmHeight + M.Text.tmExternalLeading + M.S(4), C);
         // The column grows in proportion to the row. At 96 pixels per inch C is 16 + 3 = 19: a
         // row of 19 gives a column of 24 + 3 = 27, a row of 22 gives 27 * 22 / 19, rounded to 31.
         const int Column = MulDiv(ImageWidth + M.S(3), H, C);
         return TSize{M.Width(L"Save") + M.S(1) + Column + M.S(2) + M.S(3) + H, H};
     }},
    {"MenuDefaultItemIsBold", Menu,
     [](TTBCustomItem& I, TCustomImageList&) {
         I.SetCaption(L"Default");
         // The formula is that of a plain menu item; the case's Bold flag makes the metrics
         // measure the caption in bold.
         I.SetOptions({tboDefault});
     },
     [](const TMetrics& M) {
         const int H = M.Text.tmHeight + M.Text.tmExternalLeading + M.S(4);
         return TSize{M.Width(L"Default") + M.S(1) + H + M.S(2) + M.S(3) + H, H};
     },
     true},
    {"ToolbarCaption", Toolbar, [](TTBCustomItem& I, TCustomImageList&) { I.SetCaption(L"&Go"); },
     [](const TMetrics& M) { return TSize{M.S(6) + M.Width(L"Go") + M.S(6), M.S(6) + M.Text.tmHeight}; }},
    {"ToolbarImageHidesTheCaption", Toolbar,
     [](TTBCustomItem& I, TCustomImageList& Images) {
         I.SetCaption(L"Go");
         I.SetImages(&Images);
         // The caption set above does not enter the size. Distances scale but the image does not:
         // 6 + 24 + 1 by 16 + 6 is 31 by 22 at 96 pixels per inch, and 12 + 24 + 2 by 16 + 12 is
         // 38 by 28 at 192.
         I.SetImageIndex(0);
     },
     [](const TMetrics& M) { return TSize{M.S(6) + ImageWidth + M.S(1), ImageHeight + M.S(6)}; }},
    {"ToolbarImageAndText", Toolbar,
     [](TTBCustomItem& I, TCustomImageList& Images) {
         I.SetCaption(L"Go");
         I.SetImages(&Images);
         I.SetImageIndex(0);
         I.SetDisplayMode(nbdmImageAndText);
     },
     [](const TMetrics& M) {
         // Text and image stand side by side, so their widths add up while the taller one decides
         // the height.
         return TSize{M.S(6) + M.Width(L"Go") + M.S(6) + ImageWidth + M.S(1),
                      std::max<int>(M.S(6) + M.Text.tmHeight, ImageHeight + M.S(6))};
     }},
    {"ToolbarImageAboveCaption", Toolbar,
     [](TTBCustomItem& I, TCustomImageList& Images) {
         // A narrow caption lets the image decide the width: 24 + 7 = 31 at 96 pixels per inch,
         // against 12 plus the letter.
         I.SetCaption(L"I");
         I.SetImages(&Images);
         I.SetImageIndex(0);
         I.SetOptions({tboImageAboveCaption});
     },
     [](const TMetrics& M) {
         return TSize{std::max<int>(M.S(6) + M.Width(L"I") + M.S(6), ImageWidth + M.S(7)),
                      M.S(6) + M.Text.tmHeight + ImageHeight};
     }},
    {"ToolbarDropDownArrow", Toolbar,
     [](TTBCustomItem& I, TCustomImageList&) {
         I.SetCaption(L"Go");
         I.SetItemStyle(I.ItemStyle() | tbisSubmenu);
         I.SetOptions({tboDropdownArrow});
     },
     [](const TMetrics& M) { return TSize{M.S(6) + M.Width(L"Go") + M.S(6) + M.S(8), M.S(6) + M.Text.tmHeight}; }},
    {"ToolbarCombo", Toolbar,
     [](TTBCustomItem& I, TCustomImageList&) {
         I.SetCaption(L"Go");
         // The combo part is 11 wide at 96 pixels per inch where the plain drop-down arrow takes
         // 8.
         I.SetItemStyle(I.ItemStyle() | TTBItemStyle{tbisSubmenu, tbisCombo});
     },
     [](const TMetrics& M) { return TSize{M.S(6) + M.Width(L"Go") + M.S(6) + M.S(11), M.S(6) + M.Text.tmHeight}; }},
    {"VerticalToolbarRotatesTheCaption", VerticalToolbar, [](TTBCustomItem& I, TCustomImageList&) { I.SetCaption(L"Go"); },
     [](const TMetrics& M) { return TSize{M.S(6) + M.Text.tmHeight, M.S(6) + M.Width(L"Go") + M.S(6)}; }},
    {"VerticalToolbarWithoutRotation", VerticalToolbar,
     [](TTBCustomItem& I, TCustomImageList&) {
         I.SetCaption(L"Go");
         // Without rotation the size is the same as in a horizontal toolbar; with it, width and
         // height change places.
         I.SetOptions({tboNoRotation});
     },
     [](const TMetrics& M) { return TSize{M.S(6) + M.Width(L"Go") + M.S(6), M.S(6) + M.Text.tmHeight}; }},
};

class ViewerMeasureTest : public testing::TestWithParam<std::tuple<TMeasureCase, int>> {};

// One item alone in a view takes exactly its measured size.
TEST_P(ViewerMeasureTest, MeasuresByTheFormulas) {
    const auto& [Case, PPI] = GetParam();
    TWinControl Window(nullptr);
    // The window gets its resolution before the view is built on it. Images and Root are declared
    // in this order so that the list outlives the items that refer to it.
    Window.ScaleForPPI(PPI);
    TCustomImageList Images(nullptr);
    // No picture is ever added to the list; its width and height are enough for measuring.
    Images.SetWidth(ImageWidth);
    Images.SetHeight(ImageHeight);
    TTBRootItem Root(nullptr);
    auto* Item = new TTBCustomItem(nullptr);
    Root.Add(Item);
    // The item must already be in the root, since a case may reach for its parent.
    Case.Setup(*Item, Images);
    TTBView View(nullptr, nullptr, &Root, &Window, Case.Kind != Menu, false, false);
    if (Case.Kind == VerticalToolbar) View.SetOrientation(tbvoVertical);
    View.UpdatePositions();
    const TMetrics M(PPI, Case.Bold);
    const TSize Expected = Case.Expected(M);
    EXPECT_EQ(RectWidth(View.Viewers(0)->BoundsRect()), Expected.cx);
    EXPECT_EQ(RectHeight(View.Viewers(0)->BoundsRect()), Expected.cy);
    Root.Clear();
}

// Each case runs at both resolutions. The name generator joins the two, as in "ToolbarComboAt192",
// because test names must be unique and may hold no characters that are unfit for an identifier.
INSTANTIATE_TEST_SUITE_P(Items, ViewerMeasureTest, testing::Combine(testing::ValuesIn(MeasureCases), testing::Values(96, 192)),
                         [](const testing::TestParamInfo<std::tuple<TMeasureCase, int>>& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "At" +
                                    std::to_string(std::get<1>(Info.param));
                         });

}  // namespace
