// The float and indent manager: edges over rows, float placement below
// other floats, clearing, block indents and pushing floats down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "html/layout/IndentManager.h"
#include "tests/html/IntLimits.h"

namespace {


// Two blocks whose content is laid out against the manager.
TObject OuterBlock, InnerBlock;

// Answers [X, Y] of a float placed at Y with width W.
std::vector<int32_t> PlacedLeft(const TIndentManager& M, int32_t Y, int32_t W) {
    // AlignLeft may move Y down to a row where the float fits. Y is this function's own copy, so a
    // case can start from a literal, and the pair returned holds the row after the move.
    const int32_t X = M.AlignLeft(Y, W);
    return {X, Y};
}
// X is the float's left side here too: 30 wide against a right side of 205 gives 175.
std::vector<int32_t> PlacedRight(const TIndentManager& M, int32_t Y, int32_t W) {
    const int32_t X = M.AlignRight(Y, W);
    return {X, Y};
}
std::vector<int32_t> ClearY(const TIndentManager& M) {
    int32_t CL, CR;
    M.GetClearY(CL, CR);
    return {CL, CR};
}

// Setup and Query run on the same manager, one after the other, and the answers must match
// Expected in number and order.
struct TIndentCase {
    const char* Name;
    std::function<void(TIndentManager&)> Setup;  // after Init(5, 200) with OuterBlock current
    // The manager is passed non-const because some queries change it first, as those that call
    // AdjustY do.
    std::function<std::vector<int32_t>(TIndentManager&)> Query;
    std::vector<int32_t> Expected;
};

const auto NoRecords = [](TIndentManager&) {};
// A left float over rows 10..49, 100 wide.
const auto LeftFloat = [](TIndentManager& M) { M.AddLeft(10, 50, 100); };

// Init(5, 200) puts the edges at 5 and 205, and the expected columns include that 5: a left float
// 100 wide narrows its rows to 105. Bottoms are exclusive, so a float from 10 to 50 still holds
// row 49 but not row 50.
const TIndentCase IndentCases[] = {
    {"empty: left indent is the left edge", NoRecords, [](auto& M) { return std::vector{M.LeftIndent(37)}; }, {5}},
    {"empty: right side is the left edge plus width", NoRecords,
     [](auto& M) { return std::vector{M.RightSide(-3)}; }, {205}},
    {"empty: nothing to clear", NoRecords, ClearY, {0, 0}},
    {"empty: no image bottom", NoRecords, [](auto& M) { return std::vector{M.ImageBottom()}; }, {0}},
    {"empty: next wider row is the row itself", NoRecords, [](auto& M) { return std::vector{M.GetNextWiderY(37)}; },
     {37}},
    {"float covers its top and the row above its bottom", LeftFloat,
     [](auto& M) { return std::vector{M.LeftIndent(9), M.LeftIndent(10), M.LeftIndent(49), M.LeftIndent(50)}; },
     {5, 105, 105, 5}},
    {"clearing passes one row below the float", LeftFloat, ClearY, {51, 0}},
    {"image bottom and next wider row are the float's bottom", LeftFloat,
     [](auto& M) { return std::vector{M.ImageBottom(), M.GetNextWiderY(20), M.GetNextWiderY(50)}; }, {50, 50, 50}},
    {"next wider row is the nearer bottom of either side",
     [](auto& M) {
         // Both floats reach row 0, so the nearer bottom, 30, is the answer there. At row 30 the
         // right one has ended and the left one's 50 remains.
         M.AddLeft(0, 50, 40);
         M.AddRight(0, 30, 40);
     },
     [](auto& M) { return std::vector{M.GetNextWiderY(0), M.GetNextWiderY(30)}; }, {30, 50}},
    {"right float narrows the right side", [](auto& M) { M.AddRight(0, 30, 40); },
     [](auto& M) { return std::vector{M.RightSide(10), M.RightSide(30)}; }, {165, 205}},
    {"a left float stacks beside an earlier one", LeftFloat, [](auto& M) { return PlacedLeft(M, 10, 50); },
     {105, 10}},
    {"a left float never goes above the last left float's top", [](auto& M) { M.AddLeft(40, 60, 50); },
     [](auto& M) { return PlacedLeft(M, 0, 50); }, {55, 40}},
    {"a right float is not held by a left float's top", [](auto& M) { M.AddLeft(40, 60, 50); },
     [](auto& M) { return PlacedRight(M, 0, 30); }, {175, 0}},
    {"a float that does not fit goes below the nearest bottom where it does",
     [](auto& M) {
         // The second float stacks beside the first, so row 0 starts at 125 and leaves 80 of the
         // 100 needed. From row 30 only the first is left, and 205 - 65 = 140 is enough.
         M.AddLeft(0, 100, 60);
         M.AddLeft(0, 30, 60);
     },
     [](auto& M) { return PlacedLeft(M, 0, 100); }, {65, 30}},
    {"between the sides the higher bottom wins",
     [](auto& M) {
         // Row 0 has 105 - 85 = 20 free. Once the right float ends at 40 there are 205 - 85 = 120,
         // so the left float's bottom at 100 need not be waited for.
         M.AddLeft(0, 100, 80);
         M.AddRight(0, 40, 100);
     },
     [](auto& M) { return PlacedLeft(M, 0, 100); }, {85, 40}},
    {"a right float goes below the left float it meets",
     [](auto& M) { M.AddLeft(0, 70, 150); },
     [](auto& M) { return PlacedRight(M, 10, 80); }, {125, 70}},
    {"fitting nowhere: the lowest bottom at the block's own left indent",
     [](auto& M) {
         // The block's own sides are 15 and 95, so 85 does not fit in the 80 between them even
         // without floats. The float then goes to the last bottom, 30, and overhangs.
         M.SetLeftIndent(10, 0);
         M.SetRightIndent(90, 0);
         M.AddLeft(0, 30, 70);
     },
     [](auto& M) { return PlacedLeft(M, 0, 85); }, {15, 30}},
    {"a float goes below only the floats set after its block's own indent",
     [](auto& M) {
         // This float is recorded before InnerBlock's indent. Row 20, where it ends, would have
         // room for 100 between 5 and 155, yet the expected row is 50, the bottom of the right
         // float recorded after the indent.
         M.AddLeft(0, 20, 100);
         M.CurrentID = &InnerBlock;
         M.SetLeftIndent(0, 0);
         M.AddRight(0, 50, 50);
     },
     [](auto& M) { return PlacedLeft(M, 0, 100); }, {5, 50}},
    {"fitting nowhere without an own indent: at the left edge",
     [](auto& M) { M.AddLeft(0, 30, 70); }, [](auto& M) { return PlacedLeft(M, 0, 250); }, {5, 30}},
    {"fitting nowhere on the right: the own right indent less the width",
     [](auto& M) {
         // The own right side is 90 + 5 = 95, so a float 95 wide starts at 0.
         M.SetRightIndent(90, 0);
         M.AddRight(0, 30, 70);
     },
     [](auto& M) { return PlacedRight(M, 0, 95); }, {0, 30}},
    {"fitting nowhere on the right without an own indent: width less the width",
     [](auto& M) { M.AddRight(0, 30, 70); }, [](auto& M) { return PlacedRight(M, 0, 250); }, {-45, 30}},
    {"an outer block's indent does not narrow a nested block",
     [](auto& M) {
         // Block indents count for the block that was current when they were set, so after the
         // switch to InnerBlock the full 5 to 205 is free again.
         M.SetLeftIndent(30, 0);
         M.SetRightIndent(150, 0);
         M.CurrentID = &InnerBlock;
     },
     [](auto& M) { return std::vector{M.LeftIndent(10), M.RightSide(10)}; }, {5, 205}},
    {"a nested block's own indent holds below its top too",
     [](auto& M) {
         M.CurrentID = &InnerBlock;
         // The record's top is 20, yet row 10 above it is expected to be indented to 55 as well:
         // with no float about, the top does not limit an own indent.
         M.SetLeftIndent(50, 20);
     },
     [](auto& M) { return std::vector{M.LeftIndent(10), M.LeftIndent(30)}; }, {55, 55}},
    {"a float narrows every block",
     [](auto& M) {
         M.SetLeftIndent(30, 0);
         M.CurrentID = &InnerBlock;
         // Set while InnerBlock is current, the float still counts for OuterBlock: row 10 gives 5
         // + 70 = 75. At row 20 it has ended and OuterBlock's own 30 gives 35.
         M.AddLeft(0, 20, 70);
         M.CurrentID = &OuterBlock;
     },
     [](auto& M) { return std::vector{M.LeftIndent(10), M.LeftIndent(20)}; }, {75, 35}},
    {"the right edge without a right record follows the own left indent",
     [](auto& M) { M.SetLeftIndent(30, 0); }, [](auto& M) { return std::vector{M.RightSide(10)}; }, {235}},
    {"block indents are no floats to clear", [](auto& M) { M.SetLeftIndent(30, 0); },
     [](auto& M) {
         auto Result = ClearY(M);
         Result.push_back(M.ImageBottom());
         return Result;
     },
     {0, 0, 0}},
    {"freeing an indent leaves the floats",
     [](auto& M) {
         // SetLeftIndent returns the record's index, which is what FreeLeftIndentRec takes. The
         // float added next is stored at 30 + 10 = 40 and keeps that place when the indent goes,
         // hence 45 and one record.
         const int32_t I = M.SetLeftIndent(30, 0);
         M.AddLeft(0, 20, 10);
         M.FreeLeftIndentRec(I);
     },
     [](auto& M) { return std::vector{M.LeftIndent(10), M.L.Count()}; }, {45, 1}},
    {"an indent freed before later floats leaves them in order, and the next record follows them",
     [](auto& M) {
         // The floats stack on the indent to 40 and 50 and move up to indices 0 and 1 when it is
         // freed, so the new indent lands at index 2. Row 10 meets the floats and gives 55; row 30
         // is past them and gives 60 + 5 = 65.
         const int32_t I = M.SetLeftIndent(30, 0);
         M.AddLeft(0, 20, 10);
         M.AddLeft(0, 20, 10);
         M.FreeLeftIndentRec(I);
         M.SetLeftIndent(60, 25);
     },
     [](auto& M) {
         return std::vector{M.L.Count(),   M.L.Get(0)->X,    M.L.Get(1)->X,
                            M.L.Get(2)->X, M.LeftIndent(10), M.LeftIndent(30)};
     },
     {3, 40, 50, 60, 55, 65}},
    {"a line of height 0 moves nothing", LeftFloat,
     [](auto& M) {
         M.AdjustY(0, 0, 5, 0);
         return std::vector{M.L.Get(0)->YT, M.L.Get(0)->YB};
     },
     {10, 50}},
    {"a grown line pushes floats below it, later ones by the same shift",
     [](auto& M) {
         // The line at 5 grows to end at 15. The float at 10 is pushed to 15, a shift of 5 that
         // also takes the one at 30 to 35. The float at 2 starts above the line and stays, though
         // it was added last.
         M.AddLeft(10, 20, 10);
         M.AddLeft(30, 40, 10);
         M.AddLeft(2, 8, 10);
     },
     [](auto& M) {
         M.AdjustY(0, 0, 5, 10);
         return std::vector{M.L.Get(0)->YT, M.L.Get(0)->YB, M.L.Get(1)->YT, M.L.Get(2)->YT};
     },
     {15, 25, 35, 2}},
    {"floats added before the first index stay",
     [](auto& M) {
         M.AddRight(10, 20, 10);
         M.AddRight(10, 20, 10);
     },
     [](auto& M) {
         // The second argument is the first right index to move, so of two equal floats the one at
         // index 0 stays at 10 and the other goes to 15.
         M.AdjustY(0, 1, 5, 10);
         return std::vector{M.R.Get(0)->YT, M.R.Get(1)->YT};
     },
     {10, 15}},
    {"floats pushed below a grown line narrow the rows they moved to",
     [](auto& M) {
         M.AddLeft(0, 40, 10);
         M.AddLeft(10, 20, 20);
         M.AddLeft(12, 14, 5);
         // Index 0 is left out. The line now ends at 55 and both later floats start there with
         // their heights kept: 10..20 becomes 55..65 and 12..14 becomes 55..57. Queries must see
         // the new rows, so row 56 gives 40 and row 60 gives 35.
         M.AdjustY(1, 0, 5, 50);
     },
     [](auto& M) {
         return std::vector{M.LeftIndent(15), M.LeftIndent(56), M.LeftIndent(60), M.GetNextWiderY(41),
                            M.ImageBottom()};
     },
     {15, 40, 35, 57, 65}},
    {"a tall float set before shorter ones holds below them",
     [](auto& M) {
         // The bottoms are not in the order of adding: the first float outlasts both later ones.
         // Row 300 must still find it and give 25, although the records after it ended long
         // before.
         M.AddLeft(0, 500, 20);
         M.AddLeft(0, 10, 30);
         M.AddLeft(10, 20, 10);
     },
     [](auto& M) {
         return std::vector{M.LeftIndent(5),     M.LeftIndent(15),    M.LeftIndent(300),
                            M.GetNextWiderY(0), M.GetNextWiderY(20), M.ImageBottom()};
     },
     {55, 35, 25, 10, 500, 500}},
    {"a float freed by its index narrows no more",
     [](auto& M) {
         M.AddRight(10, 50, 100);
         M.FreeRightIndentRec(0);
     },
     [](auto& M) {
         auto Result = ClearY(M);
         Result.insert(Result.end(), {M.RightSide(20), M.ImageBottom(), M.GetNextWiderY(20)});
         return Result;
     },
     {0, 0, 205, 0, 20}},
    {"page lengths at the 32-bit limits saturate",
     [](auto& M) {
         // Adding the left edge to this width, or one row to this bottom, would overflow an
         // int32_t. The answers stay at IntMax instead of wrapping to negative values.
         M.AddLeft(0, IntMax, IntMax);
         M.AddRight(0, IntMax, IntMax);
     },
     [](auto& M) {
         auto Result = ClearY(M);
         Result.push_back(M.LeftIndent(1));
         return Result;
     },
     {IntMax, IntMax, IntMax}},
};

// GoogleTest finds this overload through the type's namespace, so it has to stay in the same one
// as TIndentCase. Parameters are then printed by name.
void PrintTo(const TIndentCase& Case, std::ostream* Os) { *Os << Case.Name; }

class IndentManagerCases : public testing::TestWithParam<TIndentCase> {};

TEST_P(IndentManagerCases, Answers) {
    const TIndentCase& Case = GetParam();
    TIndentManager M;
    M.Init(5, 200);
    // The current block must be set before Setup, because the indents a case adds are tied to it.
    M.CurrentID = &OuterBlock;
    Case.Setup(M);
    EXPECT_EQ(Case.Query(M), Case.Expected) << Case.Name;
}

INSTANTIATE_TEST_SUITE_P(Edges, IndentManagerCases, testing::ValuesIn(IndentCases));

TEST(IndentManager, InitEmptiesAndResetKeeps) {
    TIndentManager M;
    M.Init(0, 100);
    M.AddLeft(10, 20, 30);
    M.AddRight(40, 50, 30);
    M.CurrentID = &OuterBlock;
    M.Reset(7);
    EXPECT_EQ(M.CurrentID, nullptr);
    EXPECT_EQ(M.LeftIndent(15), 37);  // the record stays, measured from the new edge
    M.Init(0, 100);
    EXPECT_EQ(M.L.Count() + M.R.Count(), 0);
    int32_t Y = 0;
    // The right float's top of 40 from before Init would push Y down if it were still remembered.
    // Y staying 0 and X = 100 - 10 show that it is gone.
    EXPECT_EQ(M.AlignRight(Y, 10), 90);  // no float top holds it any more
    EXPECT_EQ(Y, 0);
}

}  // namespace

// Reaches the manager's index of floats.
class TIndentManagerProbe {
public:
    // Adds up both sides, so a row reached by one left and one right float counts 2.
    static size_t FloatsMet(const TIndentManager& M, int32_t Y) {
        return TIndentManager::FloatsEndingBelow(M.LIndex, Y).size() +
               TIndentManager::FloatsEndingBelow(M.RIndex, Y).size();
    }
};

namespace {

// A page laid down float by float, on the sides by turns, each reaching
// halfway down the one before: a row asks about the floats that reach it
// only, never those that ended above, however many there are.
TEST(IndentManager, ARowMeetsOnlyTheFloatsReachingIt) {
    TIndentManager M;
    M.Init(0, 600);
    M.CurrentID = &OuterBlock;
    M.SetLeftIndent(0, 0);
    M.SetRightIndent(600, 0);
    size_t MostMet = 0;
    for (int32_t I = 0; I < 5000; ++I) {
        const int32_t Y = 10 * I;
        if (I % 2)
            M.AddLeft(Y, Y + 20, 100);
        else
            M.AddRight(Y, Y + 20, 100);
        const int32_t Row = Y + 9;
        if (I > 0) {
            // The two floats take 100 from either side: 100 + 600 - 500 = 200. The first row is
            // left out, having a float on one side only.
            EXPECT_EQ(M.LeftIndent(Row) + 600 - M.RightSide(Row), 200) << I;
        }
        MostMet = std::max(MostMet, TIndentManagerProbe::FloatsMet(M, Row));
    }
    // The 5000 floats are still recorded along with the two block indents, so the small number met
    // per row does not come from dropping old ones.
    EXPECT_EQ(M.L.Count() + M.R.Count(), 5002);
    EXPECT_EQ(MostMet, 2u);
}

TEST(IndentManager, FreeingOutsideTheListRaises) {
    TIndentManager M;
    M.Init(0, 100);
    EXPECT_THROW(M.FreeLeftIndentRec(0), EListError);
    EXPECT_THROW(M.FreeRightIndentRec(-1), EListError);
}

}  // namespace
