// Skinned popup menus for real: items measured by the menu formulas at two
// resolutions, a popup printed through WM_PRINT and probed, and the menu
// driven by posted keys and mouse messages while its modal loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "skins/Item.h"
#include "tests/skins/Pixels.h"
#include "tests/skins/TestStyle.h"
#include "tests/support/Hints.h"
#include "tests/toolbar/MenuScript.h"
#include "tests/support/Gui.h"
#include "toolbar/Common.h"

namespace {

// Creates an item without an owner, hands it to Parent and returns it in its own type, so that
// callers can go on setting members of T. The caption is set before Add, so the parent receives an
// item that already has its text.
template <class T = TSkItem>
T* AddSkinned(TTBCustomItem* Parent, const wchar_t* Caption) {
    auto* Item = new T(nullptr);
    Item->SetCaption(Caption);
    Parent->Add(Item);
    return Item;
}

// The menu items of the tools menu: "Lucida Console" at 90 per cent.
void UseToolsFont(TSkCustomItem* Item) {
    Item->FontSettings()->SetName(L"Lucida Console");
    Item->FontSettings()->SetSize(90);
}

// A section heading of the tools menus: bold in the highlight colour.
TSkLabelItem* AddHeading(TTBCustomItem* Parent, const wchar_t* Caption) {
    auto* Label = AddSkinned<TSkLabelItem>(Parent, Caption);
    // No font name is set, so a heading keeps the face of the view's font. The style replaces the
    // font's style and is not added to it.
    Label->FontSettings()->SetColor(clHighlight);
    Label->FontSettings()->SetSize(90);
    Label->FontSettings()->SetStyle(TFontStyles{fsBold});
    return Label;
}

// An image list of Size-pixel squares, each filled in its colour.
std::unique_ptr<TImageList> SquareImages(int Size, std::initializer_list<TColor> Colors) {
    auto List = std::make_unique<TImageList>(nullptr);
    // The size has to be set before the first image is added, and has to match the squares drawn
    // below.
    List->SetWidth(Size);
    List->SetHeight(Size);
    for (TColor Color : Colors) {
        TBitmap Square(Size, Size);
        Square.Canvas()->Brush()->SetColor(Color);
        Square.Canvas()->FillRect(Rect(0, 0, Size, Size));
        // No mask is passed, so the whole square counts as image. The bitmap is destroyed at the
        // end of the round, and the list goes on with its own pixels.
        List->Add(&Square, nullptr);
    }
    return List;
}

// ---- Measuring --------------------------------------------------------------------------

// A tools menu in a skinned popup window at 96 or 144 pixels per inch, in
// the classic look; one item shows a 32-pixel image, so every item's menu
// margins are taken for that width.
class SkinnedMeasureTest : public StyledTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StyledTest::SetUp();
        // Switched off before the popup is created and measured, because the formulas below hold
        // for the classic look.
        Style.ThemesOn = false;
        Documents = AddSkinned(&Root, L"&Documents");
        Open = AddSkinned(&Root, L"&Open\tCtrl+O");
        Pictures = AddSkinned(&Root, L"&Pictures");
        Separator = AddSkinned<TSkSeparatorItem>(&Root, L"");
        Heading = AddHeading(&Root, L"Folders");
        for (TSkCustomItem* Item : {Documents, Open, Pictures}) UseToolsFont(Item);
        Pictures->SetImages(Images.get());
        Pictures->SetImageIndex(0);
        Window = CreatePopupWindowOf<TSkPopupWindow>(nullptr, nullptr, &Root, false);
        // Scaled before anything is measured. Pixel values set on an item after this point, such
        // as the custom height in the first test, are taken as they are.
        Window->ScaleForPPI(GetParam());
        // The screen's device context serves for measuring text; nothing is drawn on it.
        Screen.SetHandle(GetDC(nullptr));
    }
    void TearDown() override {
        // The context is released while the canvas still knows its handle, and then the handle is
        // taken away from the canvas so that it cannot use a released context.
        ReleaseDC(nullptr, Screen.Handle());
        Screen.SetHandle(nullptr);
        FreeAndNil(Window);
        StyledTest::TearDown();
    }
    // Scales a length given for 96 pixels per inch. MulDiv rounds halves up, so at 144 S(2) is 3
    // and S(1) is 2, not 1.
    int S(int N) const { return MulDiv(N, GetParam(), 96); }
    // The item's measure; the canvas keeps the font the item was measured in.
    TSize Measure(TTBCustomItem* Item) {
        int W = 0, H = 0;
        // Measuring leaves the item's font in Screen. Metrics() and TextSize() read that font, so
        // they must follow the Measure call of an item with the font in question.
        Window->View()->Find(Item)->MeasureSize(&Screen, W, H);
        return {W, H};
    }
    TEXTMETRICW Metrics() {
        TEXTMETRICW M = {};
        GetTextMetricsW(Screen.DrawingHandle(), &M);
        return M;
    }
    TSize TextSize(const wchar_t* Text) {
        SIZE Size = {};
        GetTextExtentPoint32W(Screen.DrawingHandle(), Text, lstrlenW(Text), &Size);
        return {Size.cx, Size.cy};
    }
    // The classic menu formulas for a caption of TextWidth in the canvas font:
    // margins 0, S(2), 0, S(2), image-text space S(1), caption margins S(2),
    // the gutter as tall as the popup's widest image with the margins.
    TSize MenuItemSize(int TextWidth, int TextHeight, int ImageHeight) {
        // With a text height of 12 and no external leading at 96, the gutter is max(12 + 4, 32 +
        // 4) = 36 and the height max(12, 16) + 4 = 20. The width is then the text plus 36 + 1 + 2
        // + 2 + 20, the last 20 being a square for the submenu arrow.
        const TEXTMETRICW M = Metrics();
        // The image's 32 pixels are not scaled, just the margins around them: the gutter is at
        // least 36 at 96 and at least 38 at 144.
        const int Gutter = std::max<int>(M.tmHeight + M.tmExternalLeading + S(4), 32 + S(4));
        const int H = std::max<int>(TextHeight + M.tmExternalLeading, ImageHeight ? ImageHeight : S(16)) + S(4);
        return {TextWidth + Gutter + S(1) + S(2) + S(2) + H, H};
    }

    std::unique_ptr<TImageList> Images = SquareImages(32, {clRed});
    TSkRootItem Root{nullptr};
    TSkItem *Documents, *Open, *Pictures;
    TSkSeparatorItem* Separator;
    TSkLabelItem* Heading;
    TTBPopupWindow* Window = nullptr;
    TCanvas Screen;
};

TEST_P(SkinnedMeasureTest, ItemsFollowTheMenuFormulas) {
    ASSERT_NE(dynamic_cast<TSkPopupWindow*>(Window), nullptr);
    EXPECT_EQ(static_cast<TSkPopupWindow*>(Window)->MaximumImageSize().cx, 32);

    // The first measurement also loads the canvas with the item's font, which the checks up to the
    // shortcut part rely on.
    const TSize Caption = Measure(Documents);
    EXPECT_EQ(Screen.Font()->Name(), L"Lucida Console");
    TFont* ViewFont = Window->View()->GetFont();
    TFont Expected;
    // The resolution is copied before the font, so that Size() converts the height with the same
    // pixels per inch as the view's font does.
    Expected.SetPixelsPerInch(ViewFont->PixelsPerInch());
    Expected.Assign(ViewFont);
    Expected.SetSize((Expected.Size() * 90 + 50) / 100);
    // Rounding happens twice, first to whole points and then to pixels. A 9 point font gives 8
    // points, 11 pixels at 96; at 144 that is 16.5 and so 17 pixels, where 8 points taken directly
    // at 144 would be 16.
    EXPECT_EQ(Screen.Font()->Height(), MulDiv(Expected.Height(), GetParam(), Expected.PixelsPerInch()))
        << "90 per cent of the view's font, at the window's resolution";
    // Measured without the ampersand, which marks the underlined letter and takes no room of its
    // own.
    const TSize Text = TextSize(L"Documents");
    const TSize Formula = MenuItemSize(Text.cx, Text.cy, 0);
    EXPECT_EQ(Caption.cx, Formula.cx) << "caption, gutter from the widest image, margins and the arrow's room";
    EXPECT_EQ(Caption.cy, Formula.cy) << "16 scaled pixels of image row at least";

    const TSize WithShortCut = Measure(Open);
    const TSize Plain = MenuItemSize(TextSize(L"Open").cx, Text.cy, 0);
    // A shortcut adds its own text and a gap of the item's height less S(6). An item 20 pixels
    // high at 96 thus grows by 14 plus the width of "Ctrl+O", while its height stays the same.
    EXPECT_EQ(WithShortCut.cx, Plain.cx + Plain.cy - S(6) + TextSize(L"Ctrl+O").cx);
    EXPECT_EQ(WithShortCut.cy, Plain.cy);

    const TSize WithImage = Measure(Pictures);
    EXPECT_EQ(WithImage.cy, 32 + S(4)) << "the image row is the image's height";
    EXPECT_EQ(WithImage.cx, MenuItemSize(TextSize(L"Pictures").cx, Text.cy, 32).cx);

    // A fixed height that ignores text and images: 10 pixels at 96, 15 at 144.
    EXPECT_EQ(Measure(Separator).cy, S(10));

    const TSize Label = Measure(Heading);
    EXPECT_TRUE(Screen.Font()->Style().Contains(fsBold));
    // Measure(Heading) has just put the heading's bold font into the canvas, so Metrics()
    // describes that font and not the one of the menu items.
    EXPECT_EQ(Label.cy, Metrics().tmHeight) << "a heading is one text line high, without margins";
    // Set after the window was scaled, so 40 stays 40 at both resolutions.
    Heading->SetCustomHeight(40);
    EXPECT_EQ(Measure(Heading).cy, 40) << "a custom height wins, in pixels (a PPI change rescales it)";
}

// The default item of a menu is measured in the bold of its font.
TEST_P(SkinnedMeasureTest, DefaultItemIsMeasuredBold) {
    // Measured before the option is set, for comparison. It also loads the regular font into the
    // canvas for the check on the next line.
    const TSize Regular = Measure(Documents);
    ASSERT_FALSE(Screen.Font()->Style().Contains(fsBold));

    // The option is added to those already set. The item is measured again in the same open
    // window, so the bold has to be derived at measuring time and not when the popup is built.
    Documents->SetOptions(Documents->Options() | tboDefault);
    const TSize Bold = Measure(Documents);
    EXPECT_TRUE(Screen.Font()->Style().Contains(fsBold));
    EXPECT_EQ(Screen.Font()->Name(), L"Lucida Console") << "the item's own font, made bold";
    EXPECT_GT(Bold.cx, Regular.cx) << "the bold caption is wider";
    const TSize Text = TextSize(L"Documents");
    EXPECT_EQ(Bold.cx, MenuItemSize(Text.cx, Text.cy, 0).cx);
}

INSTANTIATE_TEST_SUITE_P(Dpi, SkinnedMeasureTest, testing::Values(96, 144));

// ---- Painting --------------------------------------------------------------------------

// A popup printed into a bitmap in the classic look: a checked and selected
// item, an item with an image, a separator, a heading and a disabled item.
class SkinnedPaintTest : public StyledTest {
protected:
    void SetUp() override {
        StyledTest::SetUp();
        // The classic look has to be chosen before the popup is built, since the probes compare
        // with plain system colours.
        Style.ThemesOn = false;
        Checked = AddSkinned(&Root, L"&Checked");
        Checked->SetChecked(true);
        Pictures = AddSkinned(&Root, L"&Pictures");
        Pictures->SetImages(Images.get());
        Pictures->SetImageIndex(0);
        Separator = AddSkinned<TSkSeparatorItem>(&Root, L"");
        Heading = AddHeading(&Root, L"Folders");
        Disabled = AddSkinned(&Root, L"&Disabled");
        Disabled->SetEnabled(false);
        for (TSkCustomItem* Item : {Checked, Pictures}) UseToolsFont(Item);
        Window = Root.BuildPopupWindow(nullptr, nullptr, false, true, false, Point(100, 100), tbpaLeft);
        // The bitmap is a snapshot. A test that changes an item or installs a handler has to call
        // Print() again before it probes.
        Print();
    }
    void TearDown() override {
        FreeAndNil(Window);
        StyledTest::TearDown();
    }
    // The item's bounds in the bitmap, past the frame.
    TRect BoundsOf(TTBCustomItem* Item) {
        // BoundsRect counts from the view's corner, while the printed bitmap includes the window
        // frame; the shift by PopupFrame makes up for the difference.
        TRect R = Window->View()->Find(Item)->BoundsRect();
        OffsetRect(&R, PopupFrame, PopupFrame);
        return R;
    }
    TColor At(int X, int Y) { return PixelColor(*Bitmap, X, Y); }
    // The smallest rectangle inside Within holding every pixel of Color.
    TRect Drawn(const TRect& Within, TColor Color) {
        // Starts inside out, with left at the far right and top at the bottom, so the first hit
        // sets all four sides. A single pixel at (5, 7) gives {5, 7, 6, 8}. Without a hit the
        // rectangle stays inverted, which IsRectEmpty reports as empty.
        TRect R = {Within.right, Within.bottom, Within.left, Within.top};
        for (int Y = Within.top; Y < Within.bottom; ++Y)
            for (int X = Within.left; X < Within.right; ++X)
                if (At(X, Y) == Color)
                    R = {std::min<LONG>(R.left, X), std::min<LONG>(R.top, Y), std::max<LONG>(R.right, X + 1),
                         std::max<LONG>(R.bottom, Y + 1)};
        return R;
    }
    // The smallest rectangle inside Within holding every pixel other than
    // Background.
    TRect Inked(const TRect& Within, TColor Background) {
        // Works like Drawn with the test reversed, so it also catches smoothed letter edges, whose
        // mixed colours Drawn would pass over. Background must be the exact colour behind the
        // text, or the whole area counts as ink.
        TRect R = {Within.right, Within.bottom, Within.left, Within.top};
        for (int Y = Within.top; Y < Within.bottom; ++Y)
            for (int X = Within.left; X < Within.right; ++X)
                if (At(X, Y) != Background)
                    R = {std::min<LONG>(R.left, X), std::min<LONG>(R.top, Y), std::max<LONG>(R.right, X + 1),
                         std::max<LONG>(R.bottom, Y + 1)};
        return R;
    }
    void Print() {
        // A fresh bitmap for every print, so nothing of an earlier one can be probed by mistake.
        // It has the size of the whole window because the frame is printed too.
        Bitmap = std::make_unique<TBitmap>(Window->Width(), Window->Height());
        SendMessageW(Window->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(Bitmap->Canvas()->Handle()),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    }

    std::unique_ptr<TImageList> Images = SquareImages(16, {clRed});
    TSkRootItem Root{nullptr};
    TSkItem *Checked, *Pictures, *Disabled;
    TSkSeparatorItem* Separator;
    TSkLabelItem* Heading;
    TTBPopupWindow* Window = nullptr;
    std::unique_ptr<TBitmap> Bitmap;
};

TEST_F(SkinnedPaintTest, GutterSelectionSeparatorAndHeading) {
    // The popup opens with its first item selected. The highlight probes below depend on that, so
    // it is made certain first.
    ASSERT_EQ(Window->View()->Selected(), Window->View()->Find(Checked));
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap->Canvas(), Window->View()->Find(Checked), Info);
    const int Gutter = Info.MenuMargins.GutterSize;

    const TRect C = BoundsOf(Checked);
    const int MiddleY = (C.top + C.bottom) / 2;
    // Probed close to the right edge, past the end of the short caption, so that no letter can lie
    // under the probe.
    EXPECT_EQ(At(C.right - 2, MiddleY), SysColor(COLOR_HIGHLIGHT)) << "the selected item";
    EXPECT_EQ(At(C.left, C.top), SysColor(COLOR_BTNSHADOW)) << "the checked item's box is sunk";
    // The pixel right after the gutter still belongs to the gap between box and highlight, and the
    // highlight begins one further. These two probes fix that border to the pixel.
    EXPECT_NE(At(C.left + Gutter, MiddleY), SysColor(COLOR_HIGHLIGHT)) << "the highlight starts past the box";
    EXPECT_EQ(At(C.left + Gutter + 1, MiddleY), SysColor(COLOR_HIGHLIGHT));

    const TRect P = BoundsOf(Pictures);
    // Red is used by nothing but the image here, so the bounds of red in the whole bitmap are the
    // image's place. A gutter 20 wide would put the 16-pixel image 2 pixels in.
    const TRect Image = PaintedBounds(*Bitmap, [](TColor Color) { return Color == clRed; });
    EXPECT_TRUE(SameRect(Image, Bounds(P.left + (Gutter - 16) / 2, (P.top + P.bottom - 16) / 2, 16, 16)))
        << "the image is centred in the gutter";
    EXPECT_NE(At(P.right - 2, (P.top + P.bottom) / 2), SysColor(COLOR_HIGHLIGHT));

    const TRect Sep = BoundsOf(Separator);
    // The etched line has its shadow row just above the middle: a separator from 0 to 10 has it at
    // 4. It stops 12 pixels short of either side, and the probes sit just inside both ends and
    // just outside the left one.
    const int LineY = (Sep.top + Sep.bottom) / 2 - 1, Inset = 12;
    EXPECT_EQ(At(Sep.left + Inset + 1, LineY), SysColor(COLOR_BTNSHADOW)) << "the etched line";
    EXPECT_EQ(At(Sep.right - Inset - 2, LineY), SysColor(COLOR_BTNSHADOW));
    EXPECT_NE(At(Sep.left + Inset - 2, LineY), SysColor(COLOR_BTNSHADOW)) << "inset on the left";

    const TRect H = BoundsOf(Heading);
    const TRect Text = Drawn(H, SysColor(COLOR_HIGHLIGHT));
    ASSERT_FALSE(IsRectEmpty(&Text)) << "the heading is written in the highlight colour";
    // Centred: all of its ink, the smoothed edges of bold letters too.
    const TRect Ink = Inked(H, At(H.right - 1, H.top));
    EXPECT_NEAR((Ink.left + Ink.right) / 2, (H.left + H.right) / 2, 2) << "and centred";
}

// A disabled caption without images is embossed: written once a pixel down
// and right in the highlight colour, then in grey over it. The item's
// background is filled navy, so that a white highlight shows on any menu.
TEST_F(SkinnedPaintTest, DisabledCaptionIsEmbossed) {
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap->Canvas(), Window->View()->Find(Disabled), Info);
    // Makes sure the item really is painted as disabled and without a skin; the embossing checked
    // below belongs to that combination.
    ASSERT_EQ(Info.State, sknsDisabled);
    ASSERT_EQ(Info.SkinType, sknNone);
    Disabled->OnDrawItem = [](TObject*, TCanvas* Canvas, const TRect& R, const TSkMenuItemInfo&,
                              TSkPaintStage Stage, bool& PaintDefault) {
        // The handler is also called after painting. Filling then would cover the caption that has
        // just been written.
        if (Stage != pstPrePaint) return;
        Canvas->Brush()->SetColor(clNavy);
        Canvas->FillRect(R);
        // Keeps the item's own background from being painted over the navy. The caption is still
        // drawn, as the checks below need.
        PaintDefault = false;
    };
    Print();

    const TRect D = BoundsOf(Disabled);
    const TRect Grey = Drawn(D, SysColor(COLOR_GRAYTEXT));
    const TRect Highlight = Drawn(D, SysColor(COLOR_BTNHIGHLIGHT));
    ASSERT_FALSE(IsRectEmpty(&Grey)) << "the caption is written in grey";
    ASSERT_FALSE(IsRectEmpty(&Highlight)) << "with a highlight copy";
    EXPECT_EQ(Highlight.right, Grey.right + 1) << "one pixel to the right";
    EXPECT_EQ(Highlight.bottom, Grey.bottom + 1) << "and one pixel down";
    // The grey text is written over the highlight copy and may hide some of its left and top
    // pixels. These two edges are therefore just bounded from below, while the right and bottom
    // edges stick out and must match exactly.
    EXPECT_GE(Highlight.left, Grey.left + 1);
    EXPECT_GE(Highlight.top, Grey.top + 1);
}

// The caption hook of a default item is handed the bold of the item's font;
// the other items keep theirs.
TEST_F(SkinnedPaintTest, DefaultItemCaptionIsWrittenBold) {
    std::map<String, bool> Bold;
    auto NoteBold = [&](TObject*, TCanvas* Canvas, const TRect&, TSkSkinStatesType, String& Caption, TRect&,
                        uint32_t&, bool, TSkPaintStage, bool&) {
        // Keyed by the caption as the hook receives it, ampersand included. A repeated call for
        // the same item, such as for another stage, overwrites the entry.
        Bold[Caption] = Canvas->Font()->Style().Contains(fsBold);
    };
    // The popup is already open and printed once, so the second Print() below has to pick up the
    // new option.
    Pictures->SetOptions(Pictures->Options() | tboDefault);
    for (TSkItem* Item : {Checked, Pictures}) Item->OnDrawCaption = NoteBold;
    Print();
    EXPECT_EQ(Bold, (std::map<String, bool>{{L"&Checked", false}, {L"&Pictures", true}}));
}

// The hint of the selected item comes as a bitmap the size of its text;
// a handler that changes the text gets a bitmap the size of the new one.
TEST_F(SkinnedPaintTest, HintOfTheSelectionIsABitmap) {
    Checked->SetHint(L"Short");
    THintInfo Info;
    // The hint is asked for directly, with no mouse and no waiting. The window answers by filling
    // the THintInfo whose address travels in the message.
    Window->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(Info.HintStr, L"Short");
    EXPECT_TRUE(EqualRect(&Info.CursorRect, &Window->View()->Find(Checked)->BoundsRect()));
    EXPECT_EQ(Info.HintData, SharedHintBitmap);
    EXPECT_EQ(Info.HideTimeout, 60000);
    ASSERT_TRUE(Info.HintWindowClass);
    // Saved as a number, because the one shared bitmap is resized by the next request and would
    // then compare with itself.
    const int ShortWidth = SharedHintBitmap->Width();

    // Hint is passed by reference and the handler runs before the bitmap gets its final size, so
    // the new text decides both the size and the reported HintStr.
    Checked->OnDrawHint = [](TObject*, TBitmap*, String& Hint, bool&) { Hint = L"A much longer hint text"; };
    THintInfo Changed;
    Window->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Changed));
    EXPECT_EQ(Changed.HintStr, L"A much longer hint text");
    EXPECT_GT(SharedHintBitmap->Width(), ShortWidth) << "resized to the new text";

    Window->View()->SetSelected(nullptr);
    THintInfo None;
    // Given a text beforehand, to show that the window clears it and does not just leave the
    // structure untouched.
    None.HintStr = L"stale";
    Window->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&None));
    EXPECT_TRUE(None.HintStr.empty()) << "no selection, no hint";
}

// Under a theme the marks are the style's: a checked item's box background
// covers the gutter of the whole item, its check mark the gutter inside the
// item's margins.
TEST_F(StyledTest, ThemedCheckMarkSitsInsideTheMargins) {
    if (!IsWindowsVistaOrLater()) GTEST_SKIP() << "the themed menus need Vista or later";
    TSkRootItem Root(nullptr);
    TSkItem* Item = AddSkinned(&Root, L"&Checked");
    Item->SetChecked(true);
    TTBPopupWindow* Window = CreatePopupWindowOf<TSkPopupWindow>(nullptr, nullptr, &Root, false);
    // Frees the window on a failed check too. Being declared after Root, it runs before Root is
    // destroyed, while the items shown in the window still exist.
    TFinally Free([&] { FreeAndNil(Window); });
    // The window is never shown, so the layout has to be requested before the bounds are read.
    Window->View()->UpdatePositions();
    TTBItemViewer* Viewer = Window->View()->Find(Item);
    const int W = RectWidth(Viewer->BoundsRect()), H = RectHeight(Viewer->BoundsRect());
    auto Bitmap = WhiteBitmap(W, H);
    TSkMenuItemInfo Info;
    FillMenuItemInfo(Bitmap->Canvas(), Viewer, Info);
    const TSkMenuItemMarginsInfo& M = Info.MenuMargins;
    Viewer->PaintItem(Bitmap->Canvas(), Rect(0, 0, W, H), false, false, false);
    // Looks up the first drawing of a themed part in the style's record. A part that was never
    // drawn gives a rectangle of -1s, which matches none of the expected ones, so a missing
    // drawing fails the check.
    auto Drawn = [&](const TThemedElementDetails& Details) {
        for (const auto& Element : Style.DrawnElements)
            if (Element.Details == Details) return Element.Bounds;
        return TRect{-1, -1, -1, -1};
    };
    EXPECT_TRUE(SameRect(Drawn(tmPopupCheckBackgroundNormal), Rect(0, 0, M.GutterSize, H)));
    // The box background starts at the item's edge, but the mark's area is the gutter moved in by
    // the left margin and shortened by the top and bottom ones. The mark is centred in it at its
    // themed size, not stretched.
    const TRect Inside = Rect(M.Margins.left, M.Margins.top, M.Margins.left + M.GutterSize, H - M.Margins.bottom);
    EXPECT_TRUE(SameRect(Drawn(tmPopupCheckNormal),
                         CenterRect(Inside, Style.ElementSize.cx, Style.ElementSize.cy)));
}

// ---- Driven menus --------------------------------------------------------------------

// A tools-shaped skinned popup menu: Documents, Drives (C:, D:), Empty (a
// submenu with nothing in it), a heading and Exit.
class SkinnedPopupMenuTest : public testing::Test {
protected:
    SkinnedPopupMenuTest() {
        Documents = AddSkinned(Menu.Items(), L"&Documents");
        Drives = AddSkinned<TSkSubmenuItem>(Menu.Items(), L"D&rives");
        C = AddSkinned(Drives, L"&C:");
        D = AddSkinned(Drives, L"&D:");
        Empty = AddSkinned<TSkSubmenuItem>(Menu.Items(), L"&Empty");
        AddSkinned<TSkSeparatorItem>(Menu.Items(), L"");
        System = AddHeading(Menu.Items(), L"System");
        Exit = AddSkinned(Menu.Items(), L"E&xit");
        // Parks the mouse away from the menus, which the tests open at 200, 200 or further out, so
        // that it does not select an item by itself.
        SetCursorPos(5, 5);
        // The popup's sender is the menu's root item or the submenu item. The root has no caption
        // here, so its entries read just "init " and "close ".
        Menu.SetOnInitPopup([this](TObject* Sender, TTBView* View) {
            Events.push_back(L"init " + static_cast<TTBCustomItem*>(Sender)->Caption());
            EXPECT_EQ(View->ParentItem(), Sender);
        });
        Menu.SetOnClosePopup([this](TObject* Sender) {
            Events.push_back(L"close " + static_cast<TTBCustomItem*>(Sender)->Caption());
        });
        // The handlers are given to the submenus one by one. Empty gets no closing handler, so
        // Events holds no "close &Empty" even after it was shown.
        Drives->OnInitPopup = Menu.OnInitPopup();
        Drives->OnClosePopup = Menu.OnClosePopup();
        Empty->OnInitPopup = Menu.OnInitPopup();
    }

    TSkPopupMenu Menu{nullptr};
    TSkItem *Documents, *C, *D, *Exit;
    TSkSubmenuItem *Drives, *Empty;
    TSkLabelItem* System;
    std::vector<String> Events;
};

TEST_F(SkinnedPopupMenuTest, KeysWalkIntoASubmenuAndBack) {
    std::vector<String> Seen;
    bool SkinnedSubmenu = false;
    auto Note = [&](TTBCustomItem* Item) {
        // Item is captured by value: the returned step runs long after Note has returned, when a
        // reference to its parameter would be dangling.
        return [&, Item] {
            Seen.push_back(SelectedCaption(Item));
            return true;
        };
    };
    TTBCustomItem* Chosen;
    {
        // Two Downs pass Documents and reach Drives, and Right opens it with C: selected. Down
        // goes on to D:, Left closes the submenu and returns to Drives, and End with Enter chooses
        // Exit. The steps that test OpenPopupOf hold the script until the popup has opened or
        // gone.
        TMenuScript Script({Key(VK_DOWN), Key(VK_DOWN), Note(Menu.Items()), Key(VK_RIGHT),
                            [&] { return OpenPopupOf(Drives) != nullptr; },
                            [&] {
                                SkinnedSubmenu = dynamic_cast<TSkPopupWindow*>(OpenPopupOf(Drives)) != nullptr;
                                return true;
                            },
                            Note(Drives), Key(VK_DOWN), Note(Drives), Key(VK_LEFT), Note(Menu.Items()),
                            [&] { return OpenPopupOf(Drives) == nullptr; }, Key(VK_END), Key(VK_RETURN)});
        // Runs the modal loop, within which the script's steps are carried out, and returns when
        // the menu closes. The last argument asks for the clicked item to be returned only.
        Chosen = Menu.PopupEx(200, 200, nullptr, true);
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Seen, (std::vector<String>{L"D&rives", L"&C:", L"&D:", L"D&rives"}));
    EXPECT_TRUE(SkinnedSubmenu) << "submenus show in skinned windows";
    EXPECT_EQ(Chosen, Exit);
    EXPECT_EQ(Menu.ClickedItem(), Exit);
    EXPECT_FALSE(Menu.ReturnClickedItemOnly()) << "reset once the popup is over";
    // The popups nest: the submenu is closed before the menu that opened it, even though the
    // closing here was caused by a choice in the outer menu.
    EXPECT_EQ(Events,
              (std::vector<String>{L"init ", L"init D&rives", L"close D&rives", L"close "}))
        << "the menu's and the submenu's popups announce themselves";
    EXPECT_EQ(Menu.PopupPoint().x, 200);
}

// Resting the mouse on an item that shows its hint shows the short hint as a
// bitmap below the mouse while the application's hint is the long one; a key
// or the mouse leaving the menu takes the bitmap away.
TEST_F(SkinnedPopupMenuTest, HoveringAnItemShowsItsHintUntilAKeyOrLeaving) {
    // The part before the bar is the short hint for the hint window, the part after it the long
    // one for the application.
    Documents->SetHint(L"Your documents|Opens the documents folder");
    Documents->SetOptions(Documents->Options() | tboShowHint);
    std::vector<String> ApplicationHints;
    Application->OnHint = [&](TObject*) { ApplicationHints.push_back(Application->Hint()); };
    // The handler refers to a local vector, so it has to be removed before the test ends, however
    // it ends. A hint still pending is cancelled as well.
    TFinally Restore([] {
        Application->OnHint = nullptr;
        Application->CancelHint();
    });
    struct TSeen {
        String Caption;
        TRect Rect;
        bool Bitmap;
        TPoint Mouse;
    };
    std::vector<TSeen> Seen;
    TPoint Over;
    // Adds an entry just when a hint window is showing. While waiting it returns false and records
    // nothing, so the two successful steps leave exactly two entries.
    auto HintShown = [&] {
        THintWindow* Window = ShownHintWindow();
        if (!Window) return false;
        Seen.push_back({Window->Caption(), ScreenRectOf(Window), dynamic_cast<TBitmapHint*>(Window) != nullptr, Over});
        return true;
    };
    auto HintGone = [] { return ShownHintWindow() == nullptr; };
    auto MoveTo = [&](auto Where) {
        return [&, Where] {
            // Stored before the mouse message is sent, so that HintShown records the position the
            // hint belongs to.
            Over = Where();
            SendMouseMove(Over);
            return true;
        };
    };
    auto OverDocuments = [&] { return CentreOf(Documents); };
    {
        // Shift is enough of a key to take the hint away without steering the menu. Moving by a
        // single pixel brings the hint back over the same item, and moving off the windows removes
        // it again before Escape closes the menu.
        TMenuScript Script({[&] { return OpenPopupOf(Menu.Items()) != nullptr; }, MoveTo(OverDocuments), HintShown,
                            Key(VK_SHIFT), HintGone, MoveTo([&] { return TPoint{Over.x + 1, Over.y}; }), HintShown,
                            MoveTo([] { return AwayFromWindows; }), HintGone, Key(VK_ESCAPE)});
        Menu.Popup(200, 200);
        EXPECT_TRUE(Script.Finished());
    }
    ASSERT_EQ(Seen.size(), 2u);
    for (const TSeen& Hint : Seen) {
        EXPECT_EQ(Hint.Caption, L"Your documents");
        EXPECT_TRUE(Hint.Bitmap);
        EXPECT_EQ(RectWidth(Hint.Rect), SharedHintBitmap->Width() - 2) << "the bitmap's size";
        EXPECT_EQ(Hint.Rect.left, Hint.Mouse.x);
        EXPECT_GT(Hint.Rect.top, Hint.Mouse.y) << "below the mouse";
    }
    ASSERT_FALSE(ApplicationHints.empty());
    // The long hint is searched for and not expected at a fixed place, since the application's
    // hint may change several times on the way. Just its last value, the emptied one, is certain.
    EXPECT_NE(std::find(ApplicationHints.begin(), ApplicationHints.end(), L"Opens the documents folder"),
              ApplicationHints.end());
    EXPECT_EQ(ApplicationHints.back(), L"") << "emptied when the menu closes";
}

TEST_F(SkinnedPopupMenuTest, ClickRunsOnClickOnceAfterPopupReturned) {
    std::vector<bool> ClickedAfterReturn;
    bool Returned = false;
    // Records whether Popup had already returned when the click came, and through the vector's
    // length how often it came.
    Documents->OnClick = [&](TObject*) { ClickedAfterReturn.push_back(Returned); };
    {
        // The positions are computed inside the steps, since the item has no place on the screen
        // before the popup is open.
        TMenuScript Script({[&] { return OpenPopupOf(Menu.Items()) != nullptr; },
                            [&] { return MouseAt(WM_MOUSEMOVE, CentreOf(Documents)); },
                            [&] { return MouseAt(WM_LBUTTONDOWN, CentreOf(Documents)); },
                            [&] { return MouseAt(WM_LBUTTONUP, CentreOf(Documents)); }});
        Menu.Popup(200, 200);
        Returned = true;
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Menu.ClickedItem(), Documents);
    EXPECT_TRUE(ClickedAfterReturn.empty()) << "the click waits for the message loop";
    ASSERT_TRUE(PumpUntil([&] { return !ClickedAfterReturn.empty(); }));
    // The condition never holds, so this pumps messages for the full 100 milliseconds and gives a
    // wrong second click time to arrive.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(ClickedAfterReturn, std::vector<bool>{true});
}

// Choosing a heading, even one made selectable, neither clicks it nor
// closes the menu: the menu stays open until it is cancelled.
TEST_F(SkinnedPopupMenuTest, ChoosingAHeadingLeavesTheMenuOpen) {
    // Makes the heading reachable by keys, so that the test covers the choosing itself and not
    // just the skipping of headings.
    System->SetItemStyle(System->ItemStyle() | tbisSelectable);
    int Clicks = 0;
    System->OnClick = [&](TObject*) { ++Clicks; };
    bool OpenAfterEnter = false;
    TTBCustomItem* Chosen;
    {
        // End goes to Exit and Up from there to the heading, past no separator. The script waits
        // for that selection before Enter, so a changed key order stops it here and does not test
        // another item.
        TMenuScript Script({Key(VK_END), Key(VK_UP), [&] { return SelectedCaption(Menu.Items()) == L"System"; },
                            Key(VK_RETURN),
                            [&] {
                                OpenAfterEnter = OpenPopupOf(Menu.Items()) != nullptr;
                                return true;
                            },
                            Key(VK_ESCAPE)});
        Chosen = Menu.PopupEx(200, 200, nullptr, true);
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_TRUE(OpenAfterEnter);
    EXPECT_EQ(Chosen, nullptr);
    EXPECT_EQ(Menu.ClickedItem(), nullptr);
    // A click is delivered through the message loop after the menu has closed, so counting at once
    // would miss one that is still on its way.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Clicks, 0);
}

struct TEmptyCase {
    const char* Name;
    bool HideEmptyPopup;
};

void PrintTo(const TEmptyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SkinnedEmptyPopupTest : public SkinnedPopupMenuTest, public testing::WithParamInterface<TEmptyCase> {};

TEST_P(SkinnedEmptyPopupTest, AnEmptySubmenuShowsNothingWhenItHides) {
    Empty->SetHideEmptyPopup(GetParam().HideEmptyPopup);
    TTBPopupWindow* Shown = nullptr;
    // Starts at -1, so that a popup that was never seen cannot pass for one of size zero.
    TSize Size = {-1, -1};
    {
        // The letter E opens Empty by its accelerator; Exit is marked at the x and does not
        // compete. The window's pointer is good while the popup is open, which is why the size is
        // read within the script.
        TMenuScript Script({Typed(L'e'), [&] { return (Shown = OpenPopupOf(Empty)) != nullptr; },
                            [&] {
                                Size = {Shown->Width(), Shown->Height()};
                                return true;
                            },
                            Key(VK_MENU)});
        Menu.PopupEx(200, 200, nullptr, true);
        EXPECT_TRUE(Script.Finished());
    }
    // Hiding does not mean that no popup is opened: the window is created and OnInitPopup runs,
    // which gives a handler the chance to add items. It merely has no extent.
    if (GetParam().HideEmptyPopup) {
        EXPECT_EQ(Size.cx, 0);
        EXPECT_EQ(Size.cy, 0);
    } else {
        // More than the frame on both sides, so the shown popup has an inner area although the
        // submenu has no items.
        EXPECT_GT(Size.cx, 2 * PopupFrame);
        EXPECT_GT(Size.cy, 2 * PopupFrame);
    }
    EXPECT_EQ(std::count(Events.begin(), Events.end(), L"init &Empty"), 1) << "OnInitPopup still fires";
}

// The names become part of the test names, where googletest accepts letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SkinnedEmptyPopupTest,
                         testing::Values(TEmptyCase{"Hidden", true}, TEmptyCase{"Shown", false}),
                         [](const testing::TestParamInfo<TEmptyCase>& Info) { return Info.param.Name; });

// A windowed control that notes the popup-closed notices it gets.
class TNoticeControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    int Notices = 0;
    WPARAM Menu = 0;

protected:
    // Notes the message and still passes it on, so the control behaves as it would without the
    // counting.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_POPUPCLOSED) {
            ++Notices;
            Menu = Message.WParam;
        }
        TWinControl::Dispatch(Message);
    }
};

TEST_F(SkinnedPopupMenuTest, AnInvokingControlPlacesTheMenuAndHearsItClose) {
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 300, 200);
    auto* Button = new TNoticeControl(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(20, 30, 80, 25);
    // A child of the button, to tell the two ways of delivery apart: the notice reaches children
    // by broadcast and the control itself by posting.
    auto* Inner = new TNoticeControl(&Form);
    Inner->SetParent(Button);
    Form.Show();
    // The button's lower left corner: 30 + 25 = 55 down in the form's client area, converted to
    // screen coordinates.
    const TPoint Corner = Form.ClientToScreen(Point(20, 30 + 25));
    TPoint Opened = {-1, -1};
    {
        TMenuScript Script({[&] {
                                TTBPopupWindow* Popup = OpenPopupOf(Menu.Items());
                                if (!Popup) return false;
                                Opened = {Popup->Left(), Popup->Top()};
                                return true;
                            },
                            Key(VK_ESCAPE)});
        // The control decides where the menu opens; the point passed along is merely remembered as
        // PopupPoint.
        EXPECT_EQ(Menu.PopupEx(600, 500, Button), nullptr) << "nothing was chosen";
        EXPECT_TRUE(Script.Finished());
    }
    EXPECT_EQ(Opened.x, Corner.x) << "below the control's left edge";
    EXPECT_EQ(Opened.y, Corner.y);
    EXPECT_EQ(Menu.PopupPoint().x, 600);
    EXPECT_EQ(Menu.PopupPoint().y, 500);
    // Checked before any message is pumped. Inner has been told by the time PopupEx returns, while
    // Button's notice is still in the queue.
    EXPECT_EQ(Inner->Notices, 1) << "broadcast to the children at once";
    EXPECT_EQ(Button->Notices, 0) << "posted to the control itself";
    ASSERT_TRUE(PumpUntil([&] { return Button->Notices == 1; }));
    EXPECT_EQ(Button->Menu, reinterpret_cast<WPARAM>(&Menu));

    TMenuScript Again({Key(VK_ESCAPE)});
    // Opened at a point and without a control this time. The pumping afterwards gives a wrongly
    // posted notice time to arrive before the count is compared.
    Menu.Popup(600, 500);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Button->Notices, 1) << "a popup at a point sends no notice";
}

// ---- System menu --------------------------------------------------------------------

// A form that notes the system commands it is sent.
class TCommandForm : public TForm {
public:
    using TForm::TForm;
    std::vector<WPARAM> Commands;

protected:
    void Dispatch(TMessage& Message) override {
        // Windows uses the low four bits of the command for itself, so they are masked off before
        // comparing with SC_ values. The message is then passed on, so the form also carries the
        // command out.
        if (Message.Msg == WM_SYSCOMMAND) Commands.push_back(Message.WParam & 0xFFF0);
        TForm::Dispatch(Message);
    }
};

TEST(SkinnedSystemMenuTest, OpeningMirrorsTheFormsSystemMenu) {
    TCommandForm Form(nullptr);
    Form.SetBounds(50, 50, 300, 200);
    Form.Show();
    // A maximized window is a telling state for the mirror: Restore is available, while Move, Size
    // and Maximize are greyed.
    Form.SetWindowState(TWindowState::wsMaximized);
    TSkSystemMenuItem Item(nullptr);
    Item.SetParentComponentField(&Form);
    // Clicking the item is what fills it from the form's system menu.
    Item.Click();
    ASSERT_GT(Item.Count(), 0) << "the system menu was mirrored";
    // Finds an entry by its command, which the mirror keeps in Tag. It has to be asked again after
    // each Item.Click(), because the entries are rebuilt and earlier pointers no longer count.
    auto Entry = [&](WPARAM Command) -> TTBCustomItem* {
        for (int I = 0; I < Item.Count(); ++I)
            if (static_cast<WPARAM>(Item.Items(I)->Tag()) == Command) return Item.Items(I);
        return nullptr;
    };
    for (WPARAM Command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
        ASSERT_NE(Entry(Command), nullptr) << Command;
    EXPECT_TRUE(Entry(SC_RESTORE)->Enabled());
    EXPECT_FALSE(Entry(SC_MOVE)->Enabled());
    EXPECT_FALSE(Entry(SC_SIZE)->Enabled());
    EXPECT_FALSE(Entry(SC_MAXIMIZE)->Enabled());
    EXPECT_TRUE(Entry(SC_CLOSE)->Options().Contains(tboDefault));
    EXPECT_EQ(Entry(SC_CLOSE)->Images(), SystemGlyphImageList);
    EXPECT_EQ(Entry(SC_CLOSE)->ImageIndex(), 0);
    EXPECT_EQ(Entry(SC_RESTORE)->ImageIndex(), 3);
    EXPECT_FALSE(Entry(SC_MOVE)->Images());

    const int Before = Item.Count();
    Item.Click();
    EXPECT_EQ(Item.Count(), Before) << "rebuilt, not added to";
    Entry(SC_MINIMIZE)->Click();
    EXPECT_EQ(Form.Commands, std::vector<WPARAM>{SC_MINIMIZE}) << "sent to the form";
    // Restored from the icon to maximized, then to normal.
    Form.SetWindowState(TWindowState::wsNormal);
    Form.SetWindowState(TWindowState::wsNormal);
    ASSERT_EQ(Form.WindowState(), TWindowState::wsNormal);
    // Opened again so that the entries take over the enabled states of the normal window; the
    // mirror does not follow the form between openings.
    Item.Click();
    ASSERT_TRUE(Entry(SC_MAXIMIZE)->Enabled());
    Entry(SC_MAXIMIZE)->Click();
    EXPECT_EQ(Form.WindowState(), TWindowState::wsMaximized) << "set directly";
    // Still just the minimize command from before: Maximize changes the form's window state itself
    // and sends no WM_SYSCOMMAND.
    EXPECT_EQ(Form.Commands.size(), 1u);
}

// The item shows the main form's icon; without one (a main form whose window
// has no icon, or no main form) the program's own, not the system's.
TEST(SkinnedSystemMenuTest, TheItemShowsTheMainFormsIconElseTheProgramsOwn) {
    TSkRootItem Root(nullptr);
    auto* Item = AddSkinned<TSkSystemMenuItem>(&Root, L"&-");
    TTBPopupWindow* Window = CreatePopupWindowOf<TSkPopupWindow>(nullptr, nullptr, &Root, false);
    TFinally Free([&] { FreeAndNil(Window); });
    Window->View()->UpdatePositions();
    TTBItemViewer* Viewer = Window->View()->Find(Item);
    ASSERT_NE(Viewer, nullptr);
    const int W = RectWidth(Viewer->BoundsRect()), H = RectHeight(Viewer->BoundsRect());
    auto Pixels = [&](const TBitmap& Bitmap) {
        // Compares the item pixel by pixel, so background, icon and position all have to agree.
        std::vector<TColor> All;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) All.push_back(PixelColor(Bitmap, X, Y));
        return All;
    };
    auto Shown = [&] {
        // Painted anew on each call, on the same background colour as the expected picture, so the
        // result shows the icon in force at that moment.
        auto Bitmap = FilledBitmap(W, H, Paper);
        Viewer->PaintItem(Bitmap->Canvas(), Rect(0, 0, W, H), false, false, false);
        return Pixels(*Bitmap);
    };
    // Icon at the size of the item less a pixel all round.
    auto Drawn = [&](HICON Icon) {
        auto Bitmap = FilledBitmap(W, H, Paper);
        // The flag has Windows load the icon again from its resource in the nearest size where it
        // can, and not stretch the one already loaded. The expected picture depends on it, since
        // the two ways give different pixels.
        auto Copy = static_cast<HICON>(CopyImage(Icon, IMAGE_ICON, W - 2, H - 2, LR_COPYFROMRESOURCE));
        DrawIconEx(Bitmap->Canvas()->Handle(), 1, 1, Copy, 0, 0, 0, nullptr, DI_NORMAL);
        // The copy belongs to this function and has to be destroyed. The icons passed in come from
        // LoadIconW, are shared and must not be.
        DestroyIcon(Copy);
        return Pixels(*Bitmap);
    };
    const HICON Program = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    ASSERT_NE(Program, nullptr);
    // Were both icons to look alike, the checks below could not tell the program's icon from the
    // system's default one.
    ASSERT_NE(Drawn(Program), Drawn(LoadIconW(nullptr, IDI_APPLICATION))) << "the two can be told apart";
    ASSERT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Shown(), Drawn(Program)) << "no main form";
    TForm* Main = nullptr;
    // The first form created through the application becomes its main form, which a form built
    // with new would not.
    Application->CreateForm(Main);
    // Declared after Free, so the main form is deleted before the popup window is freed.
    TFinally Close([&] { delete Main; });
    // Gives the form a real window, so the next check covers a window that has no icon and not a
    // form that has no window.
    Main->HandleNeeded();
    EXPECT_EQ(Shown(), Drawn(Program)) << "a main form without an icon";
    const HICON Own = LoadIconW(nullptr, IDI_WARNING);
    SendMessageW(Main->Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Own));
    EXPECT_EQ(Shown(), Drawn(Own)) << "the main form's icon";
}

TEST(SkinnedSystemMenuTest, MirrorCopiesEntriesButNotNestedMenus) {
    HMENU Menu = CreatePopupMenu(), Nested = CreatePopupMenu();
    // Destroys Nested too, since it is attached to Menu as a submenu below and Windows destroys
    // submenus along with their menu.
    TFinally Destroy([&] { DestroyMenu(Menu); });
    AppendMenuW(Nested, MF_STRING, 30, L"Inner");
    AppendMenuW(Menu, MF_STRING | MF_GRAYED, 10, L"&Open");
    AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(Menu, MF_STRING | MF_CHECKED, 20, L"&Check");
    // FALSE means that 20 is a command identifier and not a position.
    SetMenuDefaultItem(Menu, 20, FALSE);
    AppendMenuW(Menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Nested), L"&More");
    TSkRootItem Root(nullptr);
    // A null menu is refused with false and adds nothing; otherwise the count of four below would
    // not come out.
    EXPECT_FALSE(MirrorMenu(nullptr, &Root));
    ASSERT_TRUE(MirrorMenu(Menu, &Root));
    ASSERT_EQ(Root.Count(), 4);
    EXPECT_EQ(Root[0]->Caption(), L"&Open");
    EXPECT_EQ(Root[0]->Tag(), 10);
    EXPECT_FALSE(Root[0]->Enabled());
    EXPECT_NE(dynamic_cast<TSkSeparatorItem*>(Root[1]), nullptr);
    EXPECT_TRUE(Root[2]->Enabled());
    EXPECT_TRUE(Root[2]->Checked());
    EXPECT_TRUE(Root[2]->Options().Contains(tboDefault));
    EXPECT_FALSE(Root[0]->Options().Contains(tboDefault));
    ASSERT_NE(dynamic_cast<TSkSubmenuItem*>(Root[3]), nullptr);
    // The entry for the nested menu is a submenu item so that it looks like one, but "Inner" is
    // not carried over.
    EXPECT_EQ(Root[3]->Count(), 0) << "nested menus are not mirrored";
    // The text is looked up by position, as a popup entry has no command of its own to be found
    // by, and keeps its ampersand.
    EXPECT_EQ(GetMenuItemText(Menu, 3), L"&More");
}

}  // namespace
