// The CSS property set: the typed getters of fresh and filled properties,
// the character set behind a code page, and inheritance from a parent.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "html/css/StyleList.h"
#include "html/input/HtmlBuffer.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/TableFonts.h"
#include "tests/html/IntLimits.h"

namespace {


using TSlots = std::vector<std::pair<ThtPropertyIndex, Variant>>;

// Flags, enum values, colours and lengths all widen to int64_t, so one table can hold their
// expected values as text; true reads as "1".
String Number(int64_t N) { return IntToStr(N); }

// The kind of position is written as its ordinal. Expected strings are built from the enum names
// in the same way, so they do not depend on the order of the enum: "30%" gives the ordinal of
// bpPercent, a colon and 30.
String PositionText(const PositionRec& R) { return Format(L"%d:%d", static_cast<int32_t>(R.PosType), R.Value); }

// Both axes of the background position at em size 16 and ex size 8.
String Positions(TProperties& P) {
    PtPositionRec R;
    // The em size comes from this argument and not from the fixed fonts, so "2em" gives 2 * 16 =
    // 32.
    P.GetBackgroundPos(16, 8, R);
    return PositionText(R.X) + L" " + PositionText(R.Y);
}

// Values go straight into the slots without passing the declaration reader, so the getters
// themselves have to cope with outer blanks, as in " top left ", and with values that are not
// text, such as the number 3 for a font variant.
TEST(CssProperties, GettersOfFreshAndFilledProperties) {
    // Supplies an em of 10 and an ex of 5 to the relative lengths below: 2em is 20, 1.5em is 15,
    // 2ex is 10 and a line height of 120% is 12. The plain factor 2 multiplies the getter's
    // argument 15 instead and gives 30. The object has to stay in scope for the whole loop.
    TFixedPropertyFonts Fonts(10, 5);
    const struct {
        const char* Name;
        // The order matters when an index appears twice: 0x0000FF followed by 0x00FF00 leaves 255,
        // the first colour.
        TSlots Slots;  // assigned as given for the element
        // Each row brings its own callable, so a getter with output parameters can fold its return
        // value and its outputs into one string.
        std::function<String(TProperties&)> Get;
        String Expected;
    } Cases[] = {
        {"fresh: no border width", {}, [](TProperties& P) { return Number(P.HasBorderWidth()); }, L"0"},
        {"fresh: no border spacing", {}, [](TProperties& P) { return Number(P.HasBorderSpacing()); }, L"0"},
        {"fresh: spacing not given", {}, [](TProperties& P) { return Number(P.GetBorderSpacingHorz()); }, L"-1"},
        {"fresh: z-index", {}, [](TProperties& P) { return Number(P.GetZIndex()); }, L"0"},
        {"fresh: visible", {}, [](TProperties& P) { return Number(P.GetVisibility()); }, Number(viVisible)},
        {"fresh: display", {}, [](TProperties& P) { return Number(P.GetDisplay()); }, Number(pdUnassigned)},
        {"fresh: no background", {}, [](TProperties& P) { return Number(P.GetBackgroundColor()); }, L"536870911"},
        {"fresh: line height", {}, [](TProperties& P) { return Number(P.GetLineHeight(15)); }, L"-1"},
        {"fresh: font variant", {}, [](TProperties& P) { return P.GetFontVariant(); }, L"normal"},
        {"font variant given", {{FontVariant, L"small-caps"}}, [](TProperties& P) { return P.GetFontVariant(); },
         L"small-caps"},
        {"font variant not text", {{FontVariant, 3}}, [](TProperties& P) { return P.GetFontVariant(); }, L"normal"},
        {"fresh: empty cells shown", {}, [](TProperties& P) { return Number(P.ShowEmptyCells()); }, L"1"},
        {"first value given wins",
         {{Color, 0x0000FF}, {Color, 0x00FF00}},
         [](TProperties& P) { return Number(P.GetOriginalForegroundColor()); },
         L"255"},
        {"left top", {{BackgroundPosition, L"left top"}},
         Positions,
         Format(L"%d:0 %d:0", int32_t{bpLeft}, int32_t{bpTop})},
        {"top left", {{BackgroundPosition, L" top left "}},
         Positions,
         Format(L"%d:0 %d:0", int32_t{bpLeft}, int32_t{bpTop})},
        {"center alone", {{BackgroundPosition, L"center"}},
         Positions,
         Format(L"%d:0 %d:0", int32_t{bpCenter}, int32_t{bpCenter})},
        {"top alone", {{BackgroundPosition, L"top"}},
         Positions,
         Format(L"%d:0 %d:0", int32_t{bpCenter}, int32_t{bpTop})},
        {"30% 2em", {{BackgroundPosition, L"30% 2em"}},
         Positions,
         Format(L"%d:30 %d:32", int32_t{bpPercent}, int32_t{bpDim})},
        {"center left", {{BackgroundPosition, L"center left"}},
         Positions,
         Format(L"%d:0 %d:0", int32_t{bpLeft}, int32_t{bpCenter})},
        {"repeat-x, fixed", {{BackgroundRepeat, L" repeat-x"}, {BackgroundAttachment, L"fixed "}},
         [](TProperties& P) {
             PtPositionRec R;
             P.GetBackgroundPos(16, 8, R);
             // The first two digits are the repeat flags of X and Y, the last two their fixed
             // flags. "repeat-x" sets only the first axis, giving 10, while a fixed attachment
             // applies to both, giving 11.
             return Format(L"%d%d %d%d", int32_t{R.X.RepeatD}, int32_t{R.Y.RepeatD}, int32_t{R.X.Fixed},
                           int32_t{R.Y.Fixed});
         },
         L"10 11"},
        {"line height 2 of 15", {{LineHeight, L"2"}}, [](TProperties& P) { return Number(P.GetLineHeight(15)); },
         L"30"},
        {"line height normal", {{LineHeight, L"normal"}}, [](TProperties& P) { return Number(P.GetLineHeight(15)); },
         L"-1"},
        {"line height 120% of em 10", {{LineHeight, L"120%"}},
         [](TProperties& P) { return Number(P.GetLineHeight(15)); }, L"12"},
        {"line height 1e300 held in range", {{LineHeight, L"1e300"}},
         [](TProperties& P) { return Number(P.GetLineHeight(15)); }, Number(IntMax)},
        {"text indent 5%", {{TextIndent, L"5%"}},
         [](TProperties& P) {
             bool PC;
             // A percentage is not converted to a length: 5 comes back as it is, and PC tells the
             // caller how to read it.
             const int32_t Indent = P.GetTextIndent(PC);
             return Format(L"%d %d", Indent, int32_t{PC});
         },
         L"5 1"},
        {"text indent 2ex", {{TextIndent, L"2ex"}},
         [](TProperties& P) {
             bool PC;
             // An ex length is converted, 2 * 5 = 10, and PC has to be written as false.
             const int32_t Indent = P.GetTextIndent(PC);
             return Format(L"%d %d", Indent, int32_t{PC});
         },
         L"10 0"},
        {"text indent 2em", {{TextIndent, L"2em"}},
         [](TProperties& P) {
             bool PC = true;
             return Number(P.GetTextIndent(PC));
         },
         L"20"},
        {"spacing 2.5 rounds to even", {{BorderSpacingHorz, L"2.5"}},
         [](TProperties& P) { return Number(P.GetBorderSpacingHorz()); }, L"2"},
        {"spacing 1.5em", {{BorderSpacingVert, L"1.5em"}},
         [](TProperties& P) { return Number(P.GetBorderSpacingVert()); }, L"15"},
        {"spacing -1e300 held in range", {{BorderSpacingVert, L"-1e300"}},
         [](TProperties& P) { return Number(P.GetBorderSpacingVert()); }, Number(IntMin)},
        {"z-index text", {{ZIndex, L"7"}}, [](TProperties& P) { return Number(P.GetZIndex()); }, L"7"},
        {"z-index not a number", {{ZIndex, L"x"}}, [](TProperties& P) { return Number(P.GetZIndex()); }, L"0"},
        {"hidden", {{Visibility, 1}}, [](TProperties& P) { return Number(P.GetVisibility()); }, Number(viHidden)},
        {"display", {{piDisplay, L"table-row"}}, [](TProperties& P) { return Number(P.GetDisplay()); },
         Number(pdTableRow)},
        {"float none", {{Float, L"none"}},
         [](TProperties& P) {
             // The starting value differs from the expected result, which proves that "none"
             // counts as a given float and writes aNone.
             ThtAlignmentStyle A = aJustify;
             const bool Given = P.GetFloat(A);
             return Format(L"%d %d", int32_t{Given}, int32_t{A});
         },
         Format(L"1 %d", int32_t{aNone})},
        {"float unknown", {{Float, L"inherit"}},
         [](TProperties& P) {
             ThtAlignmentStyle A = aJustify;
             // The word is not a known float, so the call returns false and A must still hold the
             // aJustify it started with.
             const bool Given = P.GetFloat(A);
             return Format(L"%d %d", int32_t{Given}, int32_t{A});
         },
         Format(L"0 %d", int32_t{aJustify})},
        {"vertical text-bottom not known", {{VerticalAlign, L"text-bottom"}},
         [](TProperties& P) {
             // Only the return value is read here, so A needs no starting value.
             ThtAlignmentStyle A;
             return Number(P.GetVertAlign(A));
         },
         L"0"},
        {"vertical super", {{VerticalAlign, L"super"}},
         [](TProperties& P) {
             // Starts as aNone, so the expected aJs can only come from the call.
             ThtAlignmentStyle A = aNone;
             P.GetVertAlign(A);
             return Number(A);
         },
         Number(aJs)},
        {"position", {{Position, L"fixed"}}, [](TProperties& P) { return Number(P.GetPosition()); },
         Number(posFixed)},
        {"text transform byte", {{TextTransform, 2}}, [](TProperties& P) { return Number(P.GetTextTransform()); },
         Number(txLower)},
        {"list style", {{ListStyleType, L"lower-roman"}},
         [](TProperties& P) { return Number(P.GetListStyleType()); }, Number(lbLowerRoman)},
        {"list style image", {{ListStyleImage, L"url(a(1).png)"}},
         [](TProperties& P) { return P.GetListStyleImage(); }, L"a(1).png"},
        {"url in quotes", {{BackgroundImage, L"url( 'a b.png' ) no-repeat"}},
         [](TProperties& P) {
             // The quotes and the blanks around them are removed, the blank inside the quoted name
             // stays, and the text after the closing parenthesis is ignored.
             String Image;
             return Number(P.GetBackgroundImage(Image)) + L" " + Image;
         },
         L"1 a b.png"},
        {"url ends at a blank", {{BackgroundImage, L"url(a b.png)"}},
         [](TProperties& P) {
             // Without quotes the first blank ends the address, so "a b.png" is cut to "a".
             String Image;
             return Number(P.GetBackgroundImage(Image)) + L" " + Image;
         },
         L"1 a"},
        {"no background image", {{BackgroundImage, L"none"}},
         [](TProperties& P) {
             // Starts with text in it to show that "none" counts as given and also empties the
             // output.
             String Image = L"x";
             return Number(P.GetBackgroundImage(Image)) + L" " + Image;
         },
         L"1 "},
        {"border style none is not blank", {{BorderLeftStyle, L"none"}},
         [](TProperties& P) { return Format(L"%d %d", int32_t{P.BorderStyleNotBlank()}, int32_t{P.HasBorderStyle()}); },
         L"1 0"},
        {"border style ordinal 9 is none", {{BorderTopStyle, 9}},
         [](TProperties& P) { return Format(L"%d %d", int32_t{P.BorderStyleNotBlank()}, int32_t{P.HasBorderStyle()}); },
         L"0 0"},
        {"border style dotted", {{BorderBottomStyle, int32_t{bssDotted}}},
         [](TProperties& P) { return Number(P.HasBorderStyle()); }, L"1"},
        {"border width", {{BorderRightWidth, L"1px"}}, [](TProperties& P) { return Number(P.HasBorderWidth()); },
         L"1"},
        {"page breaks", {{PageBreakBefore, L"always"}, {PageBreakInside, L"avoid"}},
         [](TProperties& P) {
             // The outputs are the breaks before, after and inside, in that order. Only before and
             // inside are assigned in this row, so the middle digit is 0.
             bool B, A, I;
             P.GetPageBreaks(B, A, I);
             return Format(L"%d%d%d", int32_t{B}, int32_t{A}, int32_t{I});
         },
         L"101"},
        {"collapse, hidden, hide",
         {{BorderCollapse, L"collapse"}, {OverFlow, L"hidden"}, {piEmptyCells, L"hide"}},
         [](TProperties& P) {
             // The last digit has the opposite sense to the slot: "hide" makes ShowEmptyCells
             // false, hence 110.
             return Format(L"%d%d%d", int32_t{P.Collapse()}, int32_t{P.IsOverflowHidden()},
                           int32_t{P.ShowEmptyCells()});
         },
         L"110"},
    };
    for (const auto& C : Cases) {
        // The arguments are quirks mode off and 96 pixels per inch. Each row needs a new object,
        // because a value once given is not replaced by a later one.
        TProperties Prop(false, 96);
        // The pairs hold the index first, while Assign takes the value first.
        for (const auto& [Index, Value] : C.Slots) Prop.Assign(Value, Index);
        EXPECT_EQ(C.Get(Prop), C.Expected) << C.Name;
    }
}

// Each vertical-align word and its alignment; other words, a prefix or a
// longer word give none and leave the alignment.
TEST(CssProperties, EachVerticalAlignWordGivesItsAlignment) {
    // Align is the expected output, and where Given is false it repeats the starting value used in
    // the loop. The match is exact, including case: "su", "superb" and "TOP" all fail although
    // "super" and "top" are known.
    const struct {
        const wchar_t* Word;
        bool Given;
        ThtAlignmentStyle Align;
    } Cases[] = {{L"top", true, aTop},       {L"text-top", true, aTop},    {L"middle", true, aMiddle},
                 {L"baseline", true, aBaseline}, {L"bottom", true, aBottom}, {L"sub", true, aSub},
                 {L"super", true, aJs},       {L"text-bottom", false, aJustify}, {L"", false, aJustify},
                 {L"su", false, aJustify},    {L"superb", false, aJustify}, {L"TOP", false, aJustify}};
    for (const auto& C : Cases) {
        TProperties Prop(false, 96);
        Prop.Assign(Variant(String(C.Word)), VerticalAlign);
        // No word in the table maps to aJustify, so finding it afterwards means the call left the
        // output alone.
        ThtAlignmentStyle Align = aJustify;
        EXPECT_EQ(Prop.GetVertAlign(Align), C.Given) << C.Word;
        EXPECT_EQ(Align, C.Align) << C.Word;
    }
}

TEST(CssProperties, CharacterSetsComeFromTheFontsThePlatformGives) {
    // Answers a request for set 238 with 204 and records in Asked what was requested. It has to
    // stay alive while the properties below look up their sets.
    TTableFonts CharSets(std::map<TFontCharset, TFontCharset>{{238, 204}});
    TProperties Prop(false, 96);
    // Two steps lead to 204: page 1250 is looked up as set 238, and the table turns that into 204.
    // The 31 passed in does not reach the result.
    Prop.AssignCharSetAndCodePage(31, 1250);
    EXPECT_EQ(Prop.CharSet(), 204);  // looked up as 238
    EXPECT_EQ(Prop.CodePage(), 1250);
    // Added only now, so the calls that follow have to carry the character set into the link fonts
    // as well as into the property set itself.
    Prop.FIArray = std::make_unique<TFontInfoArray>();
    // Set 1 is stored without a lookup, which is why Asked still holds just the 238 from the first
    // call.
    Prop.SetCodePage(65001);
    EXPECT_EQ(Prop.CharSet(), 1);
    EXPECT_EQ(Prop.FIArray->Ar[3].iCharSet, 1);
    EXPECT_EQ(CharSets.Asked, std::vector<TFontCharset>{238});  // the default set is never asked for
    // The expected value is worked out from the page by a function, so the test fixes the link
    // between page and set and not a number.
    Prop.SetCodePage(1251);
    EXPECT_EQ(Prop.CharSet(), WindowsCharSetOfCodePage(1251));
    EXPECT_EQ(Prop.FIArray->Ar[0].iCharSet, WindowsCharSetOfCodePage(1251));
}

TEST(CssProperties, ThePlatformGivesTheAnsiCharacterSetAsAsked) {
    // No font table is set up in this test, so the platform's own fonts give the answer.
    EXPECT_EQ(SystemPlatformFonts().RealCharSet(0), 0);  // ANSI_CHARSET
}

TEST(CssProperties, InheritFromSpanRowGroupDivAndIntoTable) {
    TFixedPropertyFonts Fonts(10, 5);
    // TColor keeps red in the lowest byte, so 0x00FFFF is full red plus full green, and the
    // 0x0000FF used below is pure red.
    const TColor Yellow = 0x00FFFF;
    const struct {
        const char* Name;
        const wchar_t* ParentTag;
        const wchar_t* Tag;
        // 0x1FFFFFFF means no colour; it is the 536870911 of the getter table. Getter and slot can
        // differ: under a span the child's slot holds yellow, yet the getter reports no colour,
        // because yellow was not given for the child itself.
        TColor Background;     // GetBackgroundColor of the child
        bool KeepsBackground;  // the slot itself
        bool KeepsMargin;      // or unset
        bool KeepsPosition;
        // Only the step into a table sets wrapping back to "normal"; the other rows carry the
        // parent's "break-word" on.
        const wchar_t* WordWrap;
    } Cases[] = {
        {"span parent", L"span", L"b", 0x1FFFFFFF, true, true, true, L"break-word"},
        {"row group parent", L"tbody", L"tr", Yellow, true, true, true, L"break-word"},
        {"div parent", L"div", L"p", 0x1FFFFFFF, false, false, false, L"break-word"},
        {"into a table", L"div", L"table", 0x1FFFFFFF, false, false, false, L"normal"},
    };
    for (const auto& C : Cases) {
        TProperties Parent(false, 96);
        // Has to be set before the child inherits, because the result depends on the parent's tag
        // as well as on the child's: the same slots are kept under a span and dropped under a div.
        Parent.PropTag = C.ParentTag;
        Parent.PropTitle = L"tip";
        Parent.DefFontname = L"Serif";
        Parent.SetDefPointSize(12);
        Parent.FontBG = 0x123456;
        Parent.Assign(Yellow, BackgroundColor);
        Parent.Assign(L"8px", MarginTop);
        Parent.Assign(L"relative", Position);
        Parent.Assign(0x0000FF, Color);
        Parent.Assign(L"break-word", WordWrap);
        TProperties Child(false, 96);
        Child.Inherit(C.Tag, Parent);
        EXPECT_EQ(Child.GetBackgroundColor(), C.Background) << C.Name;
        EXPECT_EQ(Child.Props[BackgroundColor] == Parent.Props[BackgroundColor], C.KeepsBackground) << C.Name;
        // A margin that is not inherited holds the sentinel for unset, not an empty value, so the
        // two must not be confused when a slot is tested.
        EXPECT_EQ(Child.Props[MarginTop], C.KeepsMargin ? Variant(L"8px") : Variant(UnsetSentinel)) << C.Name;
        EXPECT_EQ(Child.GetPosition(), C.KeepsPosition ? posRelative : posStatic) << C.Name;
        EXPECT_EQ(Child.Props[WordWrap].AsString(), C.WordWrap) << C.Name;
        // The colour reaches the slot in all four rows, even where the next check finds no colour
        // given for the child.
        EXPECT_EQ(Child.Props[Color].AsInt64(), 0x0000FF) << C.Name;
        // Foreground and background go together: under a row group both count as given for the
        // child, so the getter returns the parent's red, and elsewhere it returns no colour.
        // Testing for Yellow picks out that row, which works only while no other row expects
        // Yellow.
        EXPECT_EQ(Child.GetOriginalForegroundColor(), C.Background == Yellow ? 0x0000FF : 0x1FFFFFFF) << C.Name;
        EXPECT_EQ(Child.PropTitle, L"tip") << C.Name;
        EXPECT_EQ(Child.DefFontname, L"Serif") << C.Name;
        EXPECT_EQ(Child.DefPointSize(), 12) << C.Name;
        EXPECT_EQ(Child.FontBG, 0x123456) << C.Name;

        // A cell of the table inherits what the table was given.
        TProperties Cell(false, 96);
        // The cell inherits from Child and not from Parent. In the last row it therefore gets
        // "normal", and the "break-word" of the div does not reach through the table.
        Cell.Inherit(L"td", Child);
        EXPECT_EQ(Cell.Props[WordWrap].AsString(), C.WordWrap) << C.Name;
    }
}

// The steps build on each other: Inside takes over the link fonts, is given values of its own, and
// is then moved, where those values decide what survives.
TEST(CssProperties, InsideALinkTheLinkFontsFollowAndUpdateDropsThem) {
    TFixedPropertyFonts Fonts(10, 5);
    TProperties Link(false, 96);
    Link.PropTag = L"a";
    Link.PropPseudo = L"link";
    Link.InLink = true;
    Link.FIArray = std::make_unique<TFontInfoArray>();
    // A name set by hand in one entry shows further down that the contents of the array are taken
    // over and not built anew.
    Link.FIArray->Ar[1].iName = L"Visited";
    TProperties Inside(false, 96);
    Inside.Inherit(L"b", Link);
    ASSERT_TRUE(Inside.InLink);
    // A fatal check, because the lines below go through this pointer and a null one would end the
    // whole run.
    ASSERT_TRUE(Inside.FIArray);
    EXPECT_EQ(Inside.FIArray->Ar[1].iName, L"Visited");
    // One Assign has to reach the slot and each entry of the link fonts; the loop below checks the
    // entries, and the slot is checked after the move.
    Inside.Assign(L"Mono", FontFamily);
    Inside.Assign(14.5, FontSize);
    Inside.Assign(0x00FF00, Color);
    for (const ThtFontInfo& Info : Inside.FIArray->Ar) {
        EXPECT_EQ(Info.iName, L"Mono");
        EXPECT_EQ(Info.iSize, 14.5);
        EXPECT_EQ(Info.iColor, 0x00FF00);
    }

    // Moved under a plain element, it keeps what it was given and drops the link fonts.
    TProperties Plain(false, 96);
    // This family must lose against the "Mono" that Inside was given, while the weight below fills
    // a slot Inside was never given.
    Plain.Assign(L"serif", FontFamily);
    Plain.Assign(L"bold", FontWeight);
    Inside.Update(Plain, nullptr, 2);
    EXPECT_EQ(Inside.Props[FontFamily].AsString(), L"Mono");
    EXPECT_EQ(Inside.Props[FontWeight].AsString(), L"bold");
    EXPECT_FALSE(Inside.InLink);
    EXPECT_FALSE(Inside.FIArray);

    // A link itself rebuilds its link fonts there.
    Link.Update(Plain, nullptr, 3);
    // The fixed fonts record each request to build link fonts. A count of one also shows that the
    // earlier update of Inside asked for none.
    ASSERT_EQ(Fonts.LinkFonts.size(), 1u);
    EXPECT_EQ(Fonts.LinkFonts[0].Prop, &Link);
    EXPECT_EQ(Fonts.LinkFonts[0].Index, 3);
    EXPECT_TRUE(Link.InLink);
}

TEST(CssProperties, CopiesAndClones) {
    // Quirks mode and 120 pixels per inch differ from the settings used in the other tests, so a
    // copy that fell back to those would be noticed.
    TProperties Source(true, 120);
    // The last argument marks the value as important. That flag is what separates the two ways of
    // copying below.
    Source.AddPropertyByName(L"color", L"red", true);
    Source.Assign(L"2px", MarginLeft);
    Source.PropTag = L"em";
    Source.SetDefPointSize(11);
    const TProperties Copy(Source);
    // The copy shares the ID of its source, so an ID alone does not tell the two objects apart.
    EXPECT_EQ(Copy.ID, Source.ID);
    EXPECT_EQ(Copy.Props, Source.Props);
    EXPECT_EQ(Copy.Originals, Source.Originals);
    EXPECT_FALSE(Copy.Important[Color]);  // a copy is not important
    EXPECT_TRUE(Copy.UseQuirksMode());
    EXPECT_EQ(Copy.PixelsPerInch(), 120);
    EXPECT_EQ(Copy.PropTag, L"em");
    // Unlike the copy constructor, Clone keeps the important flag.
    const std::shared_ptr<TProperties> Clone = Source.Clone();
    EXPECT_TRUE(Clone->Important[Color]);
    EXPECT_EQ(Clone->Props, Source.Props);

    TProperties Default(false, 96);
    // Takes over the values and the point size, but the tag becomes "default" instead of "em", and
    // the margin no longer counts as given for the element.
    Default.CopyDefault(Source);
    EXPECT_EQ(Default.PropTag, L"default");
    EXPECT_EQ(Default.Props, Source.Props);
    EXPECT_EQ(Default.DefPointSize(), 11);
    EXPECT_FALSE(Default.Originals[MarginLeft]);
}

TEST(CssProperties, DefaultsFillOnlyEmptyOrUnsetSlots) {
    TProperties Prop;
    Prop.Assign(L"1px", PaddingTop);
    // A default cannot override an earlier value: PaddingTop stays at 1px, the untouched
    // PaddingLeft and FontFamily take 3px, and ZIndex still reads 0.
    Prop.SetPropertyDefaults({PaddingTop, PaddingLeft, FontFamily, ZIndex}, L"3px");
    EXPECT_EQ(Prop.Props[PaddingTop].AsString(), L"1px");
    EXPECT_EQ(Prop.Props[PaddingLeft].AsString(), L"3px");
    EXPECT_EQ(Prop.Props[FontFamily].AsString(), L"3px");
    EXPECT_EQ(Prop.Props[ZIndex].AsInt64(), 0);
    EXPECT_EQ(Prop.FontBG, 0x1FFFFFFF);
    // Written directly and not through Assign, so the slot has a value while its mark in Originals
    // stays false.
    Prop.Props[BackgroundColor] = 0x0000FF;
    Prop.SetFontBG();  // not given for the element itself
    EXPECT_EQ(Prop.FontBG, 0x1FFFFFFF);
    // With the mark set by hand, the same slot value is now accepted as the font background.
    Prop.Originals[BackgroundColor] = true;
    Prop.SetFontBG();
    EXPECT_EQ(Prop.FontBG, 0x0000FF);
}

TEST(CssProperties, PropertyNamesInAnyCase) {
    // Starts with an index that none of the lookups below returns, so a lookup that reports
    // success without writing would show.
    ThtPropertyIndex Index = FontFamily;
    EXPECT_TRUE(FindPropertyIndex(L"Border-Spacing", Index));
    EXPECT_EQ(Index, BorderSpacing);
    // The long-hand names that the border-spacing shorthand expands to have their own entries,
    // separate from the shorthand found above.
    EXPECT_TRUE(FindPropertyIndex(L"thv-border-spacing-vert", Index));
    EXPECT_EQ(Index, BorderSpacingVert);
    EXPECT_TRUE(FindPropertyIndex(L"WHITE-SPACE", Index));
    EXPECT_EQ(Index, piWhiteSpace);
    // A failed lookup must not touch Index, so the next check still finds the result of the lookup
    // before.
    EXPECT_FALSE(FindPropertyIndex(L"colour", Index));
    EXPECT_EQ(Index, piWhiteSpace);
}

}  // namespace
