// View layout tables: items of fixed sizes laid out as menus and toolbars,
// with separators, wrapping, right alignment, the same-width rule, the
// chevron and the scroll band of a long popup.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/toolbar/MenuItems.h"
#include "toolbar/Item.h"

namespace {

// A view with an optional chevron and a popup's height limit.
class TLayoutView : public TTBView {
public:
    // A null Window gives a view that only computes a layout; the test with hosted controls passes
    // a real one so that hidden controls can be moved about in it.
    TLayoutView(TTBCustomItem* Root, bool Toolbar, TTBCustomItem* Chevron, bool UsePriorityList,
                TWinControl* Window = nullptr)
        : TTBView(nullptr, nullptr, Root, Window, Toolbar, false, UsePriorityList), FChevronItem(Chevron) {
        // While the TTBView constructor runs, virtual calls cannot reach the ChevronItemOfView
        // override below. The viewers are therefore rebuilt here, once FChevronItem is set;
        // without this the chevron could not be picked up through the override.
        RecreateAllViewers();
    }
    TTBCustomItem* ChevronItemOfView() override { return FChevronItem; }
    // Writes the popup limits straight into the view's fields, so it must invalidate the positions
    // itself; the next UpdatePositions then lays out with the new limits. The table passes 0 for
    // views without a limit.
    void SetMaxHeight(int32_t Value, int32_t ScrollOffset) {
        FMaxHeight = Value;
        FScrollOffset = ScrollOffset;
        InvalidatePositions();
    }
    // Up is written before down, so a popup scrolled to its middle gives "updown" and one without
    // arrows gives an empty string.
    std::string Arrows() const { return std::string(FShowUpArrow ? "up" : "") + (FShowDownArrow ? "down" : ""); }

private:
    TTBCustomItem* FChevronItem;
};

// Items as words: "30x20" an item of that size, "|" a separator; suffixes
// "r" right-aligned, "n" no line break, "s" the same-width rule, "p" given
// priority once the view is built.
struct TItemList {
    // Plain pointers to items that are also in Root. They are kept aside because priority is given
    // to viewers, which do not exist until a view is built over Root.
    std::vector<TTBCustomItem*> Prioritised;

    void Build(TTBCustomItem& Root, const std::string& Words) {
        std::istringstream In(Words);
        std::string Word;
        // Extraction skips white space, so an empty word list adds no items; the empty view case
        // relies on this.
        while (In >> Word) {
            TTBCustomItem* Item;
            // Only the first character decides the kind, so "|n" is still a separator and its
            // suffix is handled below with the others.
            if (Word[0] == '|') {
                Item = new TTBSeparatorItem(nullptr);
            } else {
                int Width = 0, Height = 0;
                // Parsing stops after the second number, so in "30x20r" the width is 30, the
                // height 20, and the "r" is left for the suffix search.
                sscanf(Word.c_str(), "%dx%d", &Width, &Height);
                Item = new TSizedItem(Width, Height);
            }
            // Starts from the style the item already has and adds to it; a fresh set would drop
            // what the item's own class put there.
            TTBItemStyle Style = Item->ItemStyle();
            if (Word.find('r') != std::string::npos) Style.Include(tbisRightAlign);
            if (Word.find('n') != std::string::npos) Style.Include(tbisNoLineBreak);
            Item->SetItemStyle(Style);
            if (Word.find('s') != std::string::npos) Item->SetOptions({tboImageAboveCaption, tboSameWidth});
            if (Word.find('p') != std::string::npos) Prioritised.push_back(Item);
            Root.Add(Item);
        }
    }
};

// Each viewer: its rectangle, "-" when hidden, "off" off the edge, "clip"
// outside the scroll band, "div" before a row divider's rectangle.
std::string Placement(TTBView& View) {
    std::string Result;
    for (int32_t I = 0; I < View.ViewerCount(); ++I) {
        const TTBItemViewer* Viewer = View.Viewers(I);
        if (I > 0) Result += " | ";
        // The first match wins: a viewer that is off the edge reads "off" whatever its other
        // states are, and "-" is left for those hidden for another reason, such as a dropped
        // separator.
        if (Viewer->OffEdge()) {
            Result += "off";
        } else if (Viewer->Clipped()) {
            Result += "clip";
        } else if (!Viewer->Show()) {
            Result += "-";
        } else {
            const TRect& R = Viewer->BoundsRect();
            if (Viewer->State.Contains(ivsRowDivider)) Result += "div ";
            Result += std::to_string(R.left) + "," + std::to_string(R.top) + "," + std::to_string(R.right) + "," +
                      std::to_string(R.bottom);
        }
    }
    return Result;
}

// The table names the fields it sets, and C++ accepts such initializers only in declaration order,
// so moving a field here means reordering the cases too. Fields with a default may be left out.
struct TLayoutCase {
    const char* Name;
    const char* Items;
    std::string Expected;
    // The size UpdatePositions must return. It leaves the chevron out: with items ending at 60 and
    // the chevron at 68 to 80, the expected width is 60.
    TPoint Content;
    bool Toolbar = true;
    TTBViewOrientation Orientation = tbvoHorizontal;
    // The limit along a row, or along a column when vertical; 0 means no wrapping. With 70, two
    // items 30 wide reach 60 and a third would reach 90, so it starts a new row at y 20. In the
    // vertical case with 50, a second item 30 high would reach 60 and so opens a new column to the
    // left.
    int32_t Wrap = 0;
    // Where the chevron must end; 0 also means that the view gets no chevron item. With 80 and a
    // chevron 12 wide, 68 is left for items. Widths 30, 30, 6 and 30 add up to 96, so the last
    // item goes, then the separator it leaves trailing, and the chevron sits at 68 to 80. One item
    // stays even when it does not fit, and then the chevron follows it.
    int32_t ChevronOffset = 0;
    bool UsePriorityList = false;
    int32_t MaxHeight = 0;
    // Subtracted from each top, up to the end of the content. Eight items of 20 make 160, so under
    // a limit of 100 the offset cannot pass 60: asking for 100 puts the fifth item at 80 - 60 =
    // 20. Items in the bands taken by the arrows read "clip".
    int32_t ScrollOffset = 0;
    std::string Arrows = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const TLayoutCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The expected strings show the separator sizes: 10 high in a menu, 6 wide in a toolbar row, and 6
// high across the full wrap width as a divider. In the first wrapping case the third item already
// broke the row, so the separator becomes the divider 0,40,70,46 and the next group starts at y
// 46. With "n" the separator stays in the row at 30 to 36, since the item after it ends at 66,
// within 70.
const TLayoutCase LayoutCases[] = {
    {.Name = "MenuDropsRepeatedAndTrailingSeparatorsAndSharesTheWidestWidth",
     .Items = "40x20 | | 60x20 |",
     .Expected = "0,0,60,20 | 0,20,60,30 | - | 0,30,60,50 | -",
     .Content = {60, 50},
     .Toolbar = false},
    {.Name = "MenuHidesALeadingSeparator",
     .Items = "| 40x20",
     .Expected = "- | 0,0,40,20",
     .Content = {40, 20},
     .Toolbar = false},
    {.Name = "ToolbarRowCentresButtonsAndSpansSeparators",
     .Items = "30x20 30x30 | 20x10",
     .Expected = "0,5,30,25 | 30,0,60,30 | 60,0,66,30 | 66,10,86,20",
     .Content = {86, 30}},
    {.Name = "WrapInsideAGroupMakesTheNextSeparatorADivider",
     .Items = "30x20 30x20 30x20 | 30x20 30x20",
     .Expected = "0,0,30,20 | 30,0,60,20 | 0,20,30,40 | div 0,40,70,46 | 0,46,30,66 | 30,46,60,66",
     .Content = {70, 66},
     .Wrap = 70},
    {.Name = "NoLineBreakKeepsASeparatorWhoseGroupFits",
     .Items = "30x20 30x20 30x20 |n 30x20",
     .Expected = "0,0,30,20 | 30,0,60,20 | 0,20,30,40 | 30,20,36,40 | 36,20,66,40",
     .Content = {70, 40},
     .Wrap = 70},
    {.Name = "SeparatorBeforeAGroupThatWouldNotFitBecomesADivider",
     .Items = "30x20 30x20 | 30x20 30x20",
     .Expected = "0,0,30,20 | 30,0,60,20 | div 0,20,80,26 | 0,26,30,46 | 30,26,60,46",
     .Content = {80, 46},
     .Wrap = 80},
    {.Name = "VerticalToolbarColumnsRunRightToLeft",
     .Items = "20x30 20x30",
     .Expected = "20,0,40,30 | 0,0,20,30",
     .Content = {40, 50},
     .Orientation = tbvoVertical,
     .Wrap = 50},
    {.Name = "RightAlignedItemGoesToTheEndOfItsWrappedRow",
     .Items = "30x20 30x20 30x20r",
     .Expected = "0,0,30,20 | 30,0,60,20 | 40,20,70,40",
     .Content = {70, 40},
     .Wrap = 70},
    {.Name = "SameWidthItemsTakeTheWidest",
     .Items = "30x20s 50x20s 20x20",
     .Expected = "0,0,50,20 | 50,0,100,20 | 100,0,120,20",
     .Content = {120, 20}},
    {.Name = "ChevronHidesTheLastItemThenTheTrailingSeparator",
     .Items = "30x20 30x20 | 30x20",
     .Expected = "0,0,30,20 | 30,0,60,20 | - | off | 68,0,80,20",
     .Content = {60, 20},
     .ChevronOffset = 80},
    {.Name = "ChevronRemovesATrailingSeparatorBeforeAnItem",
     .Items = "30x20 30x20 | 30x20",
     .Expected = "0,0,30,20 | 30,0,60,20 | - | off | 60,0,72,20",
     .Content = {60, 20},
     .ChevronOffset = 72},
    {.Name = "ChevronKeepsOneItem",
     .Items = "30x20 30x20 | 30x20",
     .Expected = "0,0,30,20 | off | - | off | 30,0,42,20",
     .Content = {30, 20},
     .ChevronOffset = 20},
    {.Name = "ChevronHidesInPriorityOrder",
     .Items = "30x20 30x20 | 30x20p",
     .Expected = "0,0,30,20 | off | 30,0,36,20 | 36,0,66,20 | 68,0,80,20",
     .Content = {66, 20},
     .ChevronOffset = 80,
     .UsePriorityList = true},
    {.Name = "ChevronDropsASeparatorLeftBesideAnother",
     .Items = "30x20 | 30x20 | 30x20p",
     .Expected = "0,0,30,20 | 30,0,36,20 | off | - | 36,0,66,20 | 78,0,90,20",
     .Content = {66, 20},
     .ChevronOffset = 90,
     .UsePriorityList = true},
    {.Name = "PopupTallerThanItsLimitShowsTheDownArrow",
     .Items = "40x20 40x20 40x20 40x20 40x20 40x20 40x20 40x20",
     .Expected = "0,0,40,20 | 0,20,40,40 | 0,40,40,60 | 0,60,40,80 | clip | clip | clip | clip",
     .Content = {40, 100},
     .Toolbar = false,
     .MaxHeight = 100,
     .Arrows = "down"},
    {.Name = "ScrolledPopupShowsBothArrows",
     .Items = "40x20 40x20 40x20 40x20 40x20 40x20 40x20 40x20",
     .Expected = "clip | clip | clip | 0,20,40,40 | 0,40,40,60 | 0,60,40,80 | clip | clip",
     .Content = {40, 100},
     .Toolbar = false,
     .MaxHeight = 100,
     .ScrollOffset = 40,
     .Arrows = "updown"},
    {.Name = "ScrollOffsetStopsAtTheEnd",
     .Items = "40x20 40x20 40x20 40x20 40x20 40x20 40x20 40x20",
     .Expected = "clip | clip | clip | clip | 0,20,40,40 | 0,40,40,60 | 0,60,40,80 | 0,80,40,100",
     .Content = {40, 100},
     .Toolbar = false,
     .MaxHeight = 100,
     .ScrollOffset = 100,
     .Arrows = "up"},
    {.Name = "EmptyViewHasTheDefaultBaseSize", .Items = "", .Expected = "", .Content = {23, 22}},
};

class ViewLayoutTest : public testing::TestWithParam<TLayoutCase> {};

TEST_P(ViewLayoutTest, PlacesViewers) {
    const TLayoutCase& Case = GetParam();
    // Root and Chevron are declared before the view, so the view is destroyed first, while the
    // items its viewers refer to still exist.
    TTBRootItem Root(nullptr);
    TItemList Items;
    Items.Build(Root, Case.Items);
    TTBCustomItem Chevron(nullptr);
    TLayoutView View(&Root, Case.Toolbar, Case.ChevronOffset ? &Chevron : nullptr, Case.UsePriorityList);
    View.SetOrientation(Case.Orientation);
    View.SetWrapOffset(Case.Wrap);
    View.SetChevronOffset(Case.ChevronOffset);
    // The chevron's extent along the row, seen in the table as rectangles 12 wide, such as 68 to
    // 80.
    View.SetChevronSize(12);
    View.SetMaxHeight(Case.MaxHeight, Case.ScrollOffset);
    // Find maps an item to its viewer, so this has to wait until the view is built; it also has to
    // precede UpdatePositions, which picks the items to hide.
    for (TTBCustomItem* Item : Items.Prioritised) View.GivePriority(View.Find(Item));
    // Placement and Arrows read what this call leaves in the viewers and the view, so it must run
    // after the last setter and before the checks.
    const TPoint Content = View.UpdatePositions();
    EXPECT_EQ(Placement(View), Case.Expected);
    EXPECT_EQ(Content.x, Case.Content.x);
    EXPECT_EQ(Content.y, Case.Content.y);
    EXPECT_EQ(View.Arrows(), Case.Arrows);
    // In each case with a chevron at least one sized item goes off the edge, which is what enables
    // the chevron item.
    if (Case.ChevronOffset) {
        EXPECT_TRUE(Chevron.Enabled()) << "items went off the edge";
    }
}

// The case name becomes part of the test's name, so it must be unique within the table and made of
// letters and digits, with no spaces.
INSTANTIATE_TEST_SUITE_P(Tables, ViewLayoutTest, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& Info) { return Info.param.Name; });

// The items need 90 but only 50 - 12 = 38 is left beside the chevron, so both hosted controls go
// off the edge. No other item does, and the chevron stays disabled.
TEST(ViewLayout, ChevronIsDisabledWhenOnlyControlsWentOffTheEdge) {
    TWinControl Window(nullptr);
    // The size matters below: a hidden control is expected at 200,100, the window's bottom right
    // corner, where none of it shows.
    Window.SetBounds(0, 0, 200, 100);
    TTBRootItem Root(nullptr);
    Root.Add(new TSizedItem(30, 20));
    for (int I = 0; I < 2; ++I) {
        auto* Hosted = new TWinControl(nullptr);
        Hosted->SetBounds(0, 0, 30, 20);
        Hosted->SetParent(&Window);
        auto* ControlItem = new TTBControlItem(nullptr);
        ControlItem->SetControl(Hosted);
        Root.Add(ControlItem);
    }
    TTBCustomItem Chevron(nullptr);
    TLayoutView View(&Root, true, &Chevron, false, &Window);
    View.SetChevronOffset(50);
    View.SetChevronSize(12);
    View.UpdatePositions();
    EXPECT_EQ(Placement(View), "0,0,30,20 | off | off | 38,0,50,20");
    EXPECT_FALSE(Chevron.Enabled());
    // Index 2 is the second control item, after the sized item and the first control.
    auto* Hidden = static_cast<TTBControlItem*>(Root.Items(2))->Control();
    EXPECT_EQ(Hidden->Left(), 200) << "moved out of sight";
    EXPECT_EQ(Hidden->Top(), 100) << "moved out of sight";
}

TEST(ViewLayout, ChevronHidesAControlOfAViewWithoutAWindow) {
    TTBRootItem Root(nullptr);
    Root.Add(new TSizedItem(30, 20));
    auto* Hosted = new TControl(nullptr);  // no parent, as the view has no window
    Hosted->SetBounds(5, 6, 30, 20);
    auto* ControlItem = new TTBControlItem(nullptr);
    ControlItem->SetControl(Hosted);
    Root.Add(ControlItem);
    TTBCustomItem Chevron(nullptr);
    TLayoutView View(&Root, true, &Chevron, false);
    View.SetChevronOffset(50);
    View.SetChevronSize(12);
    // The control would end at 60, past the 38 left beside the chevron, so it is marked off the
    // edge just as in a view with a window; only the move is left out.
    View.UpdatePositions();
    EXPECT_EQ(Placement(View), "0,0,30,20 | off | 38,0,50,20");
    EXPECT_EQ(Hosted->Left(), 5) << "no window to move it out of";
    EXPECT_EQ(Hosted->Top(), 6) << "no window to move it out of";
}

TEST(ViewLayout, NewItemsGoBeforeTheChevron) {
    TTBRootItem Root(nullptr);
    TItemList Items;
    Items.Build(Root, "30x20");
    TTBCustomItem Chevron(nullptr);
    TLayoutView View(&Root, true, &Chevron, false);
    // Added after the view was built, so the view has to follow the change in Root by itself;
    // nothing here asks it to rebuild.
    Root.Add(new TSizedItem(30, 20));
    // An assertion that stops the test, because the lines below index the viewers up to 2.
    ASSERT_EQ(View.ViewerCount(), 3);
    EXPECT_EQ(View.Viewers(1)->Item(), Root.Items(1));
    EXPECT_EQ(View.Viewers(2)->Item(), &Chevron);
}

// A viewer that is always chosen when executed.
class TChosenViewer : public TSizedViewer {
public:
    using TSizedViewer::TSizedViewer;
    bool ExecuteChosen() override { return true; }
};

class TChosenItem : public TSizedItem {
public:
    using TSizedItem::TSizedItem;
    // The view asks each item for its viewer class; returning the factory of TChosenViewer is what
    // ties this item to the overridden ExecuteChosen.
    TTBItemViewerClass GetItemViewerClass(TTBView*) override { return CreateItemViewer<TChosenViewer>; }
};

TEST(ViewLayout, ExecutedViewersTakePriorityWhenAsked) {
    TTBRootItem Root(nullptr);
    Root.Add(new TSizedItem(30, 20));
    Root.Add(new TChosenItem(30, 20));
    TLayoutView View(&Root, true, nullptr, true);
    // The argument tells whether an executed viewer should take priority. With false the order is
    // unchanged and the first item still leads; with true the chosen viewer moves ahead of it.
    View.Viewers(1)->Execute(false);
    EXPECT_EQ(View.HighestPriorityViewer(), View.Viewers(0));
    View.Viewers(1)->Execute(true);
    EXPECT_EQ(View.HighestPriorityViewer(), View.Viewers(1));
}

TEST(ViewLayout, HighestPriorityViewerFollowsGivenPriority) {
    TTBRootItem Root(nullptr);
    TItemList Items;
    Items.Build(Root, "| 30x20 30x20");
    TLayoutView View(&Root, true, nullptr, true);
    // Without any priority given, the earliest item leads; here that is index 1, as index 0 is the
    // separator.
    EXPECT_EQ(View.HighestPriorityViewer(), View.Viewers(1)) << "separators never count";
    View.GivePriority(View.Viewers(2));
    EXPECT_EQ(View.HighestPriorityViewer(), View.Viewers(2));
}

}  // namespace
