// A tree under a style other than the system's: the colours it answers and
// the styled scroll bars laid over its own.
#include <gtest/gtest.h>

#include "frame/Forms.h"
#include "tests/vtree/TestTree.h"

namespace {

// A style with a few colours of its own; system colours become 0x0A0B0C
// except those named.
class TFakeStyle : public TCustomStyleServices {
public:
    bool Enabled() const override { return true; }
    // Together with Enabled this makes the tree take its styled paths; the test without the guard
    // covers the other side.
    bool IsSystemStyle() const override { return false; }
    TColor GetSystemColor(TColor Color) const override {
        if (Color == clBtnShadow) return 0x010203;
        if (Color == clHighlight) return 0x040506;
        if (Color == clHighlightText) return 0x070809;
        // One value for the rest, so a colour that was looked up through the style can be told
        // from a stored one.
        return 0x0A0B0C;
    }
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor Kind, TColor& Color) const override {
        const struct {
            TThemedElementDetails Details;
            TElementColor Kind;
            TColor Color;
        } Known[] = {{ttItemHot, ecTextColor, 0x111111},          {thHeaderItemHot, ecTextColor, 0x222222},
                     {thHeaderItemNormal, ecTextColor, 0x333333}, {ttBranch, ecBorderColor, 0x444444},
                     {ttItemNormal, ecTextColor, 0x555555}};
        // An entry needs both the element and the kind to match. For anything else Color is left
        // alone and the answer is false, so the caller has to turn to another source.
        for (const auto& Entry : Known)
            if (Entry.Details == Details && Entry.Kind == Kind) {
                Color = Entry.Color;
                return true;
            }
        return false;
    }
    TColor GetStyleColor(TStyleColor) const override { return 0x666666; }
};

// The fake style is active for the guard's life.
struct TStyleGuard {
    TFakeStyle Style;
    // Read before the constructor's body puts the fake style in place. The destructor's body
    // restores it while Style still exists, so the manager is not left with a pointer to a dead
    // style.
    TCustomStyleServices* Previous = TStyleManager::ActiveStyle();
    TStyleGuard() { TStyleManager::SetStyle(&Style); }
    ~TStyleGuard() { TStyleManager::SetStyle(Previous); }
};

TEST(VTreeStyleColors, AStyleAnswersItsOwnColoursOrItsSystemColours) {
    // Declared before the window, so the tree is destroyed while the fake style still exists.
    TStyleGuard Guard;
    TSizedWindowTree Windowed(200, 100);
    TTestTree& Tree = Windowed.Tree;
    // A colour that the fake style never answers, so it shows below when the header's own font is
    // used.
    Tree.Header()->Font()->SetColor(0x0000AA);
    TVTColors* Colors = Tree.Colors();
    const struct {
        int32_t Index;
        TColor Expected;
    } Cases[] = {
        {0, 0x010203},  {1, 0x040506},  {5, 0x444444}, {7, 0x0A0B0C},
        {8, 0x111111},  {14, 0x222222}, {15, 0x070809}, {16, 0x0A0B0C},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Colors->GetColorByIndex(Case.Index), Case.Expected) << Case.Index;
    EXPECT_EQ(Colors->HeaderFontColor(), 0x333333);
    EXPECT_EQ(Colors->NodeFontColor(), 0x555555);
    EXPECT_EQ(Colors->BackGroundColor(), 0x666666);
    // Without the elements the tree's own colours stand.
    Tree.SetStyleElements({});
    EXPECT_EQ(Colors->BorderColor(), clBtnFace);
    EXPECT_EQ(Colors->HeaderFontColor(), 0x0000AA);
    EXPECT_EQ(Colors->BackGroundColor(), Tree.Color());
    // The hot colour does not depend on the style elements: it is still the style's.
    EXPECT_EQ(Colors->HotColor(), 0x111111);
}

TEST(VTreeStyleColors, TheSystemStyleKeepsTheStoredColours) {
    // No guard here, so the style active before stays in force.
    TSizedWindowTree Windowed(200, 100);
    TVTColors* Colors = Windowed.Tree.Colors();
    EXPECT_EQ(Colors->HeaderHotColor(), clBtnShadow);
    EXPECT_EQ(Colors->HeaderFontColor(), Windowed.Tree.Header()->Font()->Color());
    EXPECT_EQ(Colors->BackGroundColor(), Windowed.Tree.Color());
}

// The styled bars of a tree with a shown header and a vertical scroll bar.
struct TStyledBars {
    // The first member, so the style is in place before the tree's window is made and is taken
    // away after it is gone.
    TStyleGuard Guard;
    TSizedWindowTree<> Windowed{200, 100};
    TTestTree& Tree = Windowed.Tree;
    HWND Vert = nullptr, Horz = nullptr;
    TStyledBars() {
        // A child window counts as visible only while its parents are, so the form must be shown;
        // this does it without activating it.
        ShowWindow(Windowed.Form.Handle(), SW_SHOWNOACTIVATE);
        Tree.Header()->SetOptions(Tree.Header()->Options() | hoVisible);
        // Far more rows than 100 pixels can hold, which brings up the vertical bar.
        Tree.SetRootNodeCount(50);
        Refresh();
    }
    void Refresh() {
        Tree.UpdateScrollBars(true);
        // Forgets the earlier handles, so a bar that no longer exists reads as null.
        Vert = Horz = nullptr;
        // The bars are children of the form beside the tree, not of the tree. Each search goes on
        // after the last window found, and null ends it.
        for (HWND Run = nullptr; (Run = FindWindowExW(Windowed.Form.Handle(), Run, L"NorvaneStyledScrollBar", nullptr));) {
            RECT R;
            GetWindowRect(Run, &R);
            (R.bottom - R.top > R.right - R.left ? Vert : Horz) = Run;
        }
    }
};

TEST(VTreeStyledScrollBars, TheVerticalBarLiesBelowTheHeaderOverTheRealOne) {
    TStyledBars F;
    ASSERT_TRUE(F.Vert);
    EXPECT_TRUE(IsWindowVisible(F.Vert));
    EXPECT_TRUE(IsWindowEnabled(F.Vert));
    // The horizontal bar may be missing altogether; if it exists, it has to be hidden.
    if (F.Horz) {
        EXPECT_FALSE(IsWindowVisible(F.Horz));
    }
    SCROLLBARINFO Real{};
    // The call needs the size filled in beforehand.
    Real.cbSize = sizeof(Real);
    ASSERT_TRUE(GetScrollBarInfo(F.Tree.Handle(), OBJID_VSCROLL, &Real));
    RECT Styled;
    GetWindowRect(F.Vert, &Styled);
    EXPECT_EQ(Styled.left, Real.rcScrollBar.left);
    EXPECT_EQ(Styled.right, Real.rcScrollBar.right);
    RECT Window;
    GetWindowRect(F.Tree.Handle(), &Window);
    const int32_t Edge = GetSystemMetrics(SM_CYEDGE);
    const int32_t HeaderHeight = F.Tree.Header()->Height();
    EXPECT_EQ(Styled.top, Window.top + Edge + HeaderHeight);
    // The edge is taken off at top and bottom. With a tree 104 high, a header of 20 and edges of
    // 2, the bar is 104 - 20 - 4 = 80 high.
    EXPECT_EQ(Styled.bottom - Styled.top, F.Tree.Height() - HeaderHeight - 2 * Edge);
}

TEST(VTreeStyledScrollBars, WithoutTheBorderElementTheBarsHide) {
    TStyledBars F;
    ASSERT_TRUE(F.Vert);
    F.Tree.SetStyleElements({seFont, seClient});
    F.Refresh();
    // The bar's window still exists; it is hidden, not destroyed.
    ASSERT_TRUE(F.Vert);
    EXPECT_FALSE(IsWindowVisible(F.Vert));
}

TEST(VTreeStyledScrollBars, ADisabledBarShowsDisabled) {
    TStyledBars F;
    F.Tree.SetRootNodeCount(1);
    // One row fits easily, so the bar would otherwise go away; this keeps it in view with nothing
    // to scroll.
    F.Tree.ScrollBarOptions()->SetAlwaysVisible(true);
    F.Refresh();
    ASSERT_TRUE(F.Vert);
    SCROLLBARINFO Real{};
    Real.cbSize = sizeof(Real);
    GetScrollBarInfo(F.Tree.Handle(), OBJID_VSCROLL, &Real);
    // Element 0 is the state of the bar as a whole. The styled bar can be checked only where the
    // system reports the real one as disabled.
    if (!(Real.rgstate[0] & STATE_SYSTEM_UNAVAILABLE))
        GTEST_SKIP() << "Wine's GetScrollBarInfo reports no STATE_SYSTEM_UNAVAILABLE for a bar disabled with "
                        "SIF_DISABLENOSCROLL";
    EXPECT_TRUE(IsWindowVisible(F.Vert));
    EXPECT_FALSE(IsWindowEnabled(F.Vert));
}

}  // namespace
