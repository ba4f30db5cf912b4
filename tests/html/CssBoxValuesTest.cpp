// The box values of an element in pixels, and the rules that follow:
// min and max widths, box sizing, cell padding, inline boxes and replaced
// sizes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "html/css/BoxValues.h"
#include "tests/html/IntLimits.h"

namespace {


// The box slots of an element given these declarations.
ThtVMarginArray Declared(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> Declarations) {
    TProperties Prop(false, 96);
    // The slots keep the values as Variants, still unconverted, so a case can overwrite one with a
    // string, a number or an empty Variant before converting.
    for (const auto& [Name, Value] : Declarations) Prop.AddPropertyByName(Name, Value, false);
    ThtVMarginArray VM;
    Prop.GetVMarginArray(VM);
    return VM;
}

// Converted against a base of 400 x 300, a 16-pixel font and 3-pixel borders.
ThtMarginArray Converted(const ThtVMarginArray& VM, int32_t* AutoCount = nullptr) {
    ThtMarginArray MA;
    int32_t Count;
    // The conversion itself sets Count, the number of auto values that matter horizontally;
    // callers that don't need it leave AutoCount null.
    ConvertBoxArray(VM, 400, 300, 16, 8, 3, Count, MA, 96);
    if (AutoCount) *AutoCount = Count;
    return MA;
}

String Size(int32_t W, int32_t H, int32_t MinW, int32_t MaxW, int32_t MinH, int32_t MaxH) {
    int32_t NewW, NewH;
    // A limit of -1 means there is none: 400 x 200 with four of them stays 400x200.
    ConstrainReplacedSize(W, H, MinW, MaxW, MinH, MaxH, NewW, NewH);
    return Format(L"%dx%d", NewW, NewH);
}

// A frame of 10 + 10 + 1 + 1 = 22 pixels across and nothing above or below. The styles are needed
// because a border width without a style converts to 0.
const std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> Paddings10Borders1 = {{L"padding-left", L"10px"},      {L"padding-right", L"10px"},
                                 {L"border-left-width", L"1px"},         {L"border-right-width", L"1px"},
                                 {L"border-left-style", L"solid"},       {L"border-right-style", L"solid"}};

// Each case builds its own arrays and returns its results as one string, so the cases don't depend
// on each other and the numbers in Expected stand in the order of the Format arguments.
TEST(CssBoxValues, Conversions) {
    const struct {
        const char* Name;
        std::function<String()> Run;
        String Expected;
    } Cases[] = {
        {"auto side margins count, a top one is 0",
         [] {
             // Three margins are auto but Count is 2: only the left and right ones are counted,
             // and the width is fixed so that it adds nothing.
             const ThtVMarginArray VM = Declared(
                 {{L"margin-left", L"auto"}, {L"margin-right", L"auto"}, {L"margin-top", L"auto"}, {L"width", L"9px"}});
             int32_t Count;
             ThtMarginArray MA = Converted(VM, &Count);
             ThtBoxScaleRec Rec;
             // The record starts from the horizontal count, and converting the vertical values
             // leaves it at 2 although the auto top margin is among them.
             InitBoxScaleRec(Rec, 400, 300, 16, 8, 3, Count);
             ConvertVerticalBoxValues(VM, Rec, MA, 96);
             return Format(L"%d %d %d %d", Count, int32_t{MA[MarginLeft] == AutoSentinel}, MA[MarginTop], Rec.AutoCount);
         },
         L"2 1 0 2"},
        {"border widths: none, medium, unset, em",
         [] {
             // Style none beats the thick width and gives 0. Medium gives 4, a styled side without
             // a width takes the default of 3 passed in, and 2em is 2 x 16 = 32.
             const ThtMarginArray MA = Converted(Declared({{L"border-top-style", L"none"},
                                                           {L"border-top-width", L"thick"},
                                                           {L"border-right-style", L"solid"},
                                                           {L"border-right-width", L"medium"},
                                                           {L"border-bottom-style", L"solid"},
                                                           {L"border-left-style", L"dashed"},
                                                           {L"border-left-width", L"2em"}}));
             return Format(L"%d %d %d %d", MA[BorderTopWidth], MA[BorderRightWidth], MA[BorderBottomWidth],
                           MA[BorderLeftWidth]);
         },
         L"0 4 3 32"},
        {"paragraph margin",
         [] {
             ThtVMarginArray VM = Declared({});
             // The sentinel becomes 14 pixels, and the side is noted in ParagraphMargins, so a
             // later step can tell it from a declared margin. The unset bottom margin gives 0 and
             // is not noted.
             VM[MarginTop] = ParagraphMarginSentinel;
             ThtMarginArray MA;
             ThtBoxScaleRec Rec;
             InitBoxScaleRec(Rec, 400, 300, 16, 8, 3, 0);
             ConvertVerticalBoxValues(VM, Rec, MA, 96);
             return Format(L"%d %d %d %d", MA[MarginTop], MA[MarginBottom],
                           int32_t{Rec.ParagraphMargins.Contains(MarginTop)},
                           int32_t{Rec.ParagraphMargins.Contains(MarginBottom)});
         },
         L"14 0 1 0"},
        {"percent sizes are of the base, whatever the frame",
         [] {
             ThtVMarginArray VM = Declared(Paddings10Borders1);
             // Widths are taken of 400 and heights of 300: 200, 40 and 30. The 22 pixels of
             // padding and border don't reduce the base, and the unset maximum width reads as 0.
             VM[piWidth] = L"50%";
             VM[piMinWidth] = L"10%";
             VM[piMaxHeight] = L"10%";
             VM[PaddingTop] = L"5px";
             const ThtMarginArray MA = Converted(VM);
             return Format(L"%d %d %d %d", MA[piWidth], MA[piMinWidth], MA[piMaxHeight], MA[piMaxWidth]);
         },
         L"200 40 30 0"},
        {"width auto counts",
         [] {
             // Both sizes come back as AutoSentinel, but only the width raises the count, hence 1.
             int32_t Count;
             const ThtMarginArray MA = Converted(Declared({{L"width", L"auto"}, {L"height", L"auto"}}), &Count);
             return Format(L"%d %d %d", int32_t{MA[piWidth] == AutoSentinel}, int32_t{MA[piHeight] == AutoSentinel}, Count);
         },
         L"1 1 1"},
        {"colours, box sizing, offsets and spacing",
         [] {
             ThtVMarginArray VM = Declared({{L"box-sizing", L"border-box"}, {L"left", L"1em"}, {L"top", L"10%"}});
             VM[BackgroundColor] = L"red";
             VM[BorderTopColor] = L"nocolour";
             VM[BorderBottomColor] = Variant();
             VM[BorderSpacingVert] = 6;
             ThtMarginArray MA;
             // Set beforehand to show that a colour that can't be parsed leaves the slot as it
             // was. An empty Variant, by contrast, writes 0x1FFFFFFF. ConvertBoxArray is called
             // directly because Converted would start from an array of its own.
             MA[BorderTopColor] = 7;
             int32_t Count;
             ConvertBoxArray(VM, 400, 300, 16, 8, 3, Count, MA, 96);
             return Format(L"%d %d %d %d %d %d %d", MA[BackgroundColor], MA[BorderTopColor], MA[BorderBottomColor],
                           MA[BoxSizing], MA[piLeft], MA[piTop], MA[BorderSpacingVert]);
         },
         Format(L"255 7 %d 1 16 30 6", 0x1FFFFFFF)},
        {"content box: a width of 0 is not clamped",
         [] {
             // The width stays 0 despite the minimum of 50.
             ThtMarginArray MA = Converted(Declared({{L"width", L"0"}, {L"min-width", L"50px"}}));
             ApplyBoxSizing(MA, false);
             return Format(L"%d", MA[piWidth]);
         },
         L"0"},
        {"a border width counts only where the side has a style",
         [] {
             // The top has a style but no width and gets the default 3; the bottom has a width but
             // no style and gets 0.
             ThtVMarginArray VM = Declared({{L"border-top-style", L"solid"}, {L"border-bottom-width", L"5px"}});
             const ThtMarginArray MA = Converted(VM);
             return Format(L"%d %d %d", MA[BorderTopWidth], MA[BorderBottomWidth], MA[BorderLeftWidth]);
         },
         L"3 0 0"},
        {"border box: the frame comes off",
         [] {
             ThtVMarginArray VM = Declared(Paddings10Borders1);
             VM[piWidth] = L"100px";
             VM[piHeight] = L"50px";
             // The maximum counts as well as the frame: 90 - 22 = 68, where the width alone would
             // give 100 - 22 = 78. The height keeps its 50 because the frame has no vertical part.
             VM[piMaxWidth] = L"90px";
             VM[BoxSizing] = L"border-box";
             ThtMarginArray MA = Converted(VM);
             ApplyBoxSizing(MA, false);
             return Format(L"%d %d", MA[piWidth], MA[piHeight]);
         },
         L"68 50"},
        {"min-width wins over max-width",
         [] {
             ThtMarginArray MA = Converted(Declared({{L"width", L"250px"}, {L"min-width", L"300px"}, {L"max-width", L"200px"}}));
             // Both are read and written by the call: the element's own limits turn 0 and 1000
             // into 300 and 200.
             int32_t MinWidth = 0, MaxWidth = 1000;
             ApplyMinMaxWidth(MA, MinWidth, MaxWidth, false);
             const String Applied = Format(L"%d %d %d", MA[piWidth], MinWidth, MaxWidth);
             // With the last argument true the width is left at 250, outside both limits.
             MA[piWidth] = 250;
             ApplyMinMaxWidth(MA, MinWidth, MaxWidth, true);
             const String Skipped = Format(L" %d", MA[piWidth]);
             // Without a minimum the maximum applies and gives 200. MinWidth still holds 300 from
             // the first call, so the width is clamped by the array's limits and not by the
             // running ones.
             MA[piMinWidth] = 0;
             ApplyMinMaxWidth(MA, MinWidth, MaxWidth, false);
             return Applied + Skipped + Format(L" %d", MA[piWidth]);
         },
         L"300 300 200 250 200"},
        {"replaced sizes", [] {
             // One limit scales both sides: a maximum width of 100 turns 400 x 200 into 100x50.
             // Where a minimum height of 80 joins it, the ratio gives way and the result is
             // 100x80. A minimum of 50 beats a maximum of 20, giving 50x50.
             return Size(400, 200, -1, 100, -1, -1) + L" " + Size(50, 100, 100, -1, -1, -1) + L" " +
                    Size(400, 200, -1, 100, 80, -1) + L" " + Size(400, 200, -1, -1, -1, -1) + L" " +
                    Size(100, 400, -1, -1, -1, 200) + L" " + Size(100, 20, -1, -1, 40, -1) + L" " +
                    Size(100, 100, 50, 20, -1, -1);
         },
         L"100x50 100x200 100x80 400x200 50x200 200x40 50x50"},
        {"a natural side of 0 keeps each side to its limits",
         [] { return Size(0, 100, -1, 50, 150, -1) + L" " + Size(0, 0, 10, -1, 20, -1) + L" " + Size(80, 0, -1, 50, -1, -1); },
         L"0x150 10x20 50x0"},
        {"cell paddings",
         [] {
             ThtVMarginArray VM = Declared({{L"padding-top", L"10%"}, {L"padding-right", L"5px"}, {L"padding-left", L"1%"}});
             ThtMarginArray MA;
             // Percentages come back negated, 10% as -10, so the sign tells them from pixels. An
             // undeclared padding is -1, the same value as 1%.
             ConvertCellPadding(VM, 16, 8, MA, 96);
             return Format(L"%d %d %d %d", MA[PaddingTop], MA[PaddingRight], MA[PaddingBottom], MA[PaddingLeft]);
         },
         L"-10 5 -1 -1"},
        {"inline boxes",
         [] {
             ThtVMarginArray VM = Declared({{L"height", L"50%"}, {L"margin-left", L"2em"}, {L"padding-left", L"9px"}});
             ThtMarginArray MA;
             // Paddings are not written by the inline conversion, so this 7 survives the declared
             // 9px.
             MA[PaddingLeft] = 7;
             // The percent height is taken of the first base, 400, giving 200, and not of the 100.
             // Undeclared width and top margin stay UnsetSentinel, and the undeclared top border
             // comes out as 4, not the 3 passed in.
             ConvertInlineBoxArray(VM, 400, 100, 16, 8, 3, MA, 96);
             return Format(L"%d %d %d %d %d %d", MA[piHeight], int32_t{MA[piWidth] == UnsetSentinel}, MA[MarginLeft],
                           int32_t{MA[MarginTop] == UnsetSentinel}, MA[BorderTopWidth], MA[PaddingLeft]);
         },
         L"200 1 32 1 4 7"},
        {"paddings of 2e9 pixels stay in range",
         [] {
             ThtVMarginArray VM = Declared(Paddings10Borders1);
             VM[PaddingLeft] = VM[PaddingRight] = VM[PaddingTop] = VM[PaddingBottom] = L"2000000000px";
             VM[piWidth] = L"50%";
             VM[piHeight] = L"2000000000px";
             VM[BoxSizing] = L"border-box";
             ThtMarginArray MA = Converted(VM);
             // Read before the slot is overwritten: 50% is still 200, however large the paddings.
             const int32_t PercentWidth = MA[piWidth];
             MA[piWidth] = 100;
             // The two paddings add up to 4000000000, more than int32_t holds, so the sum needs a
             // wider type. 100 less the frame is held at IntMin, while 2000000000 - 4000000000 =
             // -2000000000 fits and is kept.
             ApplyBoxSizing(MA, false);
             // The scaled width is 2000000000 x 2000000000 / 2100000000, cut down to 1904761904.
             // In the second size the ratio would give a width far beyond the range, so it stops
             // at IntMax.
             return Format(L"%d %d %d", PercentWidth, MA[piWidth], MA[piHeight]) + L" " +
                    Size(2000000000, 2100000000, -1, -1, -1, 2000000000) + L" " +
                    Size(2000000000, 1, -1, -1, 2000000000, -1);
         },
         Format(L"%d %d %d 1904761904x2000000000 %dx2000000000", 200, IntMin, -2000000000, IntMax)},
    };
    for (const auto& C : Cases) EXPECT_EQ(C.Run(), C.Expected) << C.Name;
}

}  // namespace
