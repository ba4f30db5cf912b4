// The cascade: elements stacked as the document stacks them, each combined
// with the rules of a style sheet, and the slots it ends with; the fonts of
// a link's four states.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "html/css/Fonts.h"
#include "html/css/StyleSheets.h"
#include "html/input/Attributes.h"
#include "tests/html/TableFonts.h"
#include "tests/html/SheetList.h"

namespace {

// One element: its symbol, name, attributes ("class=a b;id=x;align=char"),
// style attribute and pseudo-class.
struct TElement {
    // Nothing derives the symbol from the tag name or checks one against the other. Push hands on
    // both as they stand, so a case must give a pair that belongs together.
    TElemSymb Sym;
    const wchar_t* Tag;
    const wchar_t* Attributes = L"";
    // Null and empty differ: for null, Push passes Combine no style properties at all, while a
    // text, even an empty one, gets a TProperties of its own.
    const wchar_t* Style = nullptr;
    const wchar_t* Pseudo = L"";
};

// Splits Text at each semicolon and each pair at its first equals sign, so "class=b a;id=x"
// becomes two attributes with the values "b a" and "x". A name missing from the table below is
// dropped without a word; a test that needs another attribute has to add it there first.
std::unique_ptr<TAttributeList> AttributesOf(const String& Text) {
    static const struct {
        const wchar_t* Name;
        TAttrSymb Sym;
    } Names[] = {{L"class", ClassSy}, {L"id", IDSy}, {L"align", AlignSy}, {L"border", BorderSy},
                 {L"title", TitleSy}, {L"cellspacing", CellSpacingSy}, {L"valign", VAlignSy}};
    auto List = std::make_unique<TAttributeList>();
    for (size_t Start = 0; Start < Text.size();) {
        // For the last pair find reports no semicolon, and min turns that into the text's length.
        // Start then becomes the length plus one, which ends the loop; the unclamped value plus
        // one would wrap round to 0 and start over.
        const size_t End = std::min(Text.find(L';', Start), Text.size());
        const String Pair = Text.substr(Start, End - Start);
        const size_t Equals = Pair.find(L'=');
        for (const auto& N : Names)
            if (Pair.substr(0, Equals) == N.Name)
                List->Add(std::make_unique<TAttribute>(N.Sym, 0, N.Name, Pair.substr(Equals + 1), 1252));
        Start = End + 1;
    }
    return List;
}

// A document's style list read from a sheet, and its property stack with
// the defaults at the bottom; Push does what the document does for an
// element it opens.
class TCascadeFixture {
public:
    // The order matters. The parser takes its quirks setting from the style list, so that is set
    // before the sheet is read, and the defaults must lie on the stack before the first Push,
    // which inherits from the stack's last entry.
    explicit TCascadeFixture(const String& Sheet, bool Quirks = false) {
        Styles.SetPixelsPerInch(96);
        Styles.SetUseQuirksMode(Quirks);
        // Colours here hold red in the lowest byte, so 0xFF0000 is blue. The tests below meet
        // these values again: 12 as the size that relative sizes start from, 0xFF0000 as the
        // colour of a plain link and 0x800080 as that of a visited one.
        Styles.Initialize(L"Times New Roman", L"Courier New", 12, 0x000000, 0xFF0000, 0x800080, 0x0000FF, true, 1252,
                          1, 8, 10);
        ReadSheet(Sheet);
        auto Defaults = std::make_unique<TProperties>(&Stack, Quirks, 96);
        Defaults->CopyDefault(*Styles.DefProp());
        Stack.Add(std::move(Defaults));
    }

    // Adds the rules of Sheet to the style list.
    void ReadSheet(const String& Sheet) {
        // The buffer and the parser live for this one call, while the rules go into Styles. The
        // function can therefore be called again later, and a further sheet adds to the rules
        // already there.
        TBuffer Buffer(Sheet, L"sheet.css", 1200);
        THtmlStyleTagParser Parser(Styles.UseQuirksMode());
        Char Stop;
        Parser.DoStyle(&Styles, Stop, &Buffer, String(), String(), false);
    }

    // Opens E as a child of the element pushed last. The stack owns the new entry, so the
    // reference returned holds until that entry is deleted from the stack; later pushes leave it
    // valid, and the tests rely on that when they open an element inside a link and go on using
    // the link.
    TProperties& Push(const TElement& E) {
        auto Prop = std::make_unique<TProperties>(&Stack, Styles.UseQuirksMode(), 96);
        Prop->PropSym = E.Sym;
        Prop->Inherit(E.Tag, *Stack.Last());
        // Taken before the move, since Prop is null once the stack has the entry.
        TProperties& Result = *Prop;
        Stack.Add(std::move(Prop));
        // Combine gets plain pointers to the attributes and to the style properties, so the
        // fixture keeps both. The style properties in particular must outlast this call, because
        // the element goes on pointing at them through PropStyle.
        Attributes.push_back(AttributesOf(E.Attributes));
        TProperties* Style = nullptr;
        if (E.Style) {
            StyleAttributes.push_back(std::make_unique<TProperties>(Styles.UseQuirksMode(), 96));
            Style = StyleAttributes.back().get();
            ParseStyleAttributeText(E.Style, Style);
        }
        // The last argument is the index of the parent, the entry below the one just added. For
        // the first element pushed, Count is 2 and the index 0, which is the entry with the
        // defaults.
        Result.Combine(&Styles, E.Sym, E.Tag, E.Pseudo, Style, Attributes.back().get(), Stack.Count() - 2);
        return Result;
    }

    // Every element pushed in turn; the last.
    TProperties& PushAll(const std::vector<TElement>& Elements) {
        // Elements runs from the outermost to the innermost and must not be empty, or there would
        // be no last element to return.
        TProperties* Last = nullptr;
        for (const TElement& E : Elements) Last = &Push(E);
        return *Last;
    }

    // Declared first, so the table fonts are made before the style list and the stack and
    // destroyed after them. No one is handed this object; it takes effect by being alive.
    TTableFonts Fonts;
    TSheetList Styles;
    TPropStack Stack;
    // Both lists hold their objects by pointer, so the addresses given to Combine stay good when a
    // vector grows.
    std::vector<std::unique_ptr<TAttributeList>> Attributes;
    std::vector<std::unique_ptr<TProperties>> StyleAttributes;
};

// Text is tried first, then whole numbers, then fractions. A colour therefore comes out in
// decimal, #ff0000 as 255, and a size of 24.0 as "24".
String SlotValueText(const Variant& V) {
    if (VarIsText(V)) return V.AsString();
    if (VarIsInteger(V)) return IntToStr(V.AsInt64());
    if (double D; SlotAsFloat(V, D)) return FloatToStr(D);
    return L"-";
}

// The slots named, "name=value" each; "-" for a slot without a value.
String Dump(const TProperties& Prop, std::initializer_list<ThtPropertyIndex> Slots) {
    // A margin that no rule has set holds a number of its own and is written as "-12345678", not
    // as "-". The expected texts below use it to show that a rule did not match.
    String Result;
    for (ThtPropertyIndex Slot : Slots) {
        if (!Result.empty()) Result += L" ";
        Result += String(PropertyNames[Slot]) + L"=" + SlotValueText(Prop.Props[Slot]);
    }
    return Result;
}

const TElement Body{BodySy, L"body"};
const TElement Div{DivSy, L"div"};
const TElement Span{SpanSy, L"span"};

TEST(CssCascade, ElementsGetTheirRulesInOrder) {
    const struct {
        const char* Name;
        const wchar_t* Sheet;
        // From the outermost in; the slots compared are those of the last one.
        std::vector<TElement> Elements;
        // The array behind this list lives as long as Cases, because the member is initialised in
        // place there. A case built in a function and returned would leave the list pointing at
        // nothing.
        std::initializer_list<ThtPropertyIndex> Slots;
        // Colours are decimal with red lowest: #ff0000 is 255, #00ff00 is 65280 and #0000ff is
        // 16711680. Sizes are points: 2em on the default 12 gives 24, and converting it a second
        // time would show as 48; 50% of the div's 20 gives 10.
        const wchar_t* Expected;
    } Cases[] = {
        {"important beats later rules and the style attribute",
         L"p {color: #ff0000 !important} .x {color: #0000ff}",
         {Body, {PSy, L"p", L"class=x", L"color: #00ff00"}},
         {Color},
         L"color=255"},
        {"inherit keeps the parent's colour", L"div {color: #ff0000} p {color: inherit}",
         {Body, Div, {PSy, L"p"}}, {Color}, L"color=255"},
        {"the style attribute beats the sheet", L"p.x#y {color: #0000ff; font-style: italic}",
         {Body, {PSy, L"p", L"class=x;id=y", L"color: #00ff00"}},
         {Color, FontStyle},
         L"color=65280 font-style=italic"},
        {"descendant and child rules: p in div", L"div p {margin-left: 1px} div > p {margin-right: 2px}",
         {Body, Div, {PSy, L"p"}}, {MarginLeft, MarginRight}, L"margin-left=1px margin-right=2px"},
        {"descendant and child rules: p in span in div", L"div p {margin-left: 1px} div > p {margin-right: 2px}",
         {Body, Div, Span, {PSy, L"p"}}, {MarginLeft, MarginRight}, L"margin-left=1px margin-right=-12345678"},
        {"an ancestor with several classes matches one of them", L".b p {margin-left: 1px} .c p {margin-right: 2px}",
         {Body, {DivSy, L"div", L"class=a b"}, {PSy, L"p"}}, {MarginLeft, MarginRight},
         L"margin-left=1px margin-right=-12345678"},
        {"a class that holds the selector's only in part is no match past the ancestor filter",
         L".b > p {margin-left: 1px}", {Body, {DivSy, L"div", L"class=b"}, {DivSy, L"div", L"class=ab"}, {PSy, L"p"}},
         {MarginLeft}, L"margin-left=-12345678"},
        {"classes after the tag, each rule once, the size converted once",
         L"p {font-size: 2em; color: #ff0000; font-weight: bold} .a {color: #0000ff} .b {font-weight: normal} "
         L".a.b {font-style: italic}",
         {Body, {PSy, L"p", L"class=b a"}},
         {FontSize, Color, FontWeight, FontStyle},
         L"font-size=24 color=16711680 font-weight=normal font-style=italic"},
        {"relative sizes follow the parent's", L"div {font-size: 20pt} p {font-size: 50%}",
         {Body, Div, {PSy, L"p"}}, {FontSize}, L"font-size=10"},
        {"a text decoration adds to the inherited one", L"p {text-decoration: underline} span {text-decoration: line-through}",
         {Body, {PSy, L"p"}, Span}, {TextDecoration}, L"text-decoration=underline line-through"},
        {"ALIGN char on a paragraph", L"", {Body, {PSy, L"p", L"align=char"}}, {TextAlign}, L"text-align=right"},
        {"ALIGN on a span is no alignment", L"", {Body, {SpanSy, L"span", L"align=center"}}, {TextAlign},
         L"text-align=left"},
        {"presentational attributes give way to class rules", L".t {border-top-width: 3px}",
         {Body, {TableSy, L"table", L"class=t;border=1;cellspacing=4;valign=top"}},
         {BorderTopWidth, BorderLeftWidth, BorderSpacingHorz, VerticalAlign},
         L"border-top-width=3px border-left-width=1 thv-border-spacing-horz=4 vertical-align=top"},
        {"an id subject below a link with a class", L"div #x {font-weight: bold}",
         {Body, Div, {ASy, L"a", L"class=k;id=x", nullptr, L"link"}}, {FontWeight}, L"font-weight=bold"},
        {"a later rule without a z-index keeps an earlier rule's", L"p {z-index: 5} .x {color: #ff0000}",
         {Body, {PSy, L"p", L"class=x"}}, {ZIndex, Color}, L"z-index=5 color=255"},
        {"a style attribute without a z-index keeps a rule's", L"p {z-index: 5}",
         {Body, {PSy, L"p", L"", L"color: #00ff00"}}, {ZIndex, Color}, L"z-index=5 color=65280"},
        {"a rule without a z-index sets an inherited one to 0", L"div {z-index: 5} p {color: #ff0000}",
         {Body, Div, {PSy, L"p"}}, {ZIndex, Color}, L"z-index=0 color=255"},
    };
    for (const auto& C : Cases) {
        // A fixture for each case, so no rule or stack entry of one case reaches the next.
        TCascadeFixture Fixture(C.Sheet);
        EXPECT_EQ(Dump(Fixture.PushAll(C.Elements), C.Slots), C.Expected) << C.Name;
    }
}

// Descendant rules of one subject are kept apart by their ancestors alone:
// of rules alike in specificity the later wins, whether the subject is a
// tag, a class or an id; an ancestor is matched by each identifier its
// compound names.
TEST(CssCascade, DescendantRulesApplyInTheirOrder) {
    // The classes stand in the order "b a" on purpose: the selector div.a.b#main names them the
    // other way round and still has to match.
    const TElement Main{DivSy, L"div", L"class=b a;id=main"};
    const struct {
        const char* Name;
        // The first six sheets are three pairs with the same two rules in both orders. With one
        // order alone, a list sorted by its keys could give the right colour by chance. In the
        // cases of something the ancestor lacks, the rule that must not match comes later, so a
        // false match would turn 255 into 65280.
        const wchar_t* Sheet;
        TElement Subject;
        const wchar_t* Expected;
    } Cases[] = {
        {"tag subject, the later of two", L"div p {color: #ff0000} body p {color: #0000ff}", {PSy, L"p"},
         L"color=16711680"},
        {"tag subject, the other order", L"body p {color: #0000ff} div p {color: #ff0000}", {PSy, L"p"},
         L"color=255"},
        {"class subject, the later of two", L"div .k {color: #ff0000} body .k {color: #0000ff}",
         {PSy, L"p", L"class=k"}, L"color=16711680"},
        {"class subject, the other order", L"body .k {color: #0000ff} div .k {color: #ff0000}",
         {PSy, L"p", L"class=k"}, L"color=255"},
        {"id subject, the later of two", L"div #x {color: #ff0000} body #x {color: #0000ff}",
         {PSy, L"p", L"id=x"}, L"color=16711680"},
        {"id subject, the other order", L"body #x {color: #0000ff} div #x {color: #ff0000}", {PSy, L"p", L"id=x"},
         L"color=255"},
        {"more ancestors outweigh a later rule", L"body div p {color: #ff0000} div p {color: #0000ff}",
         {PSy, L"p"}, L"color=255"},
        {"an ancestor by id and by both its classes", L"#main p {color: #ff0000} div.a.b#main p {color: #00ff00}",
         {PSy, L"p"}, L"color=65280"},
        {"an ancestor's class it lacks", L"div.a p {color: #ff0000} div.a.c p {color: #00ff00}", {PSy, L"p"},
         L"color=255"},
        {"an id it lacks", L".a p {color: #ff0000} #side p {color: #00ff00}", {PSy, L"p"}, L"color=255"},
        {"a tag it lacks", L"#main p {color: #ff0000} span#main p {color: #00ff00}", {PSy, L"p"}, L"color=255"},
    };
    for (const auto& C : Cases) {
        TCascadeFixture Fixture(C.Sheet);
        // The subject is the third element, with body and Main above it, so "div p" and "body p"
        // both match a paragraph and have the same specificity.
        EXPECT_EQ(Dump(Fixture.PushAll({Body, Main, C.Subject}), {Color}), C.Expected) << C.Name;
    }
}

// Rules read after elements were combined reach the elements combined next,
// and the rules before them keep theirs, though a new key came before all
// of them.
TEST(CssCascade, RulesOfALaterSheetReachLaterElements) {
    // There is no span on the stack, so the second rule stays without effect and the right margin
    // of the first paragraph is unset.
    TCascadeFixture Fixture(L"div p {margin-left: 1px} span p {margin-right: 9px}");
    Fixture.PushAll({Body, Div});
    EXPECT_EQ(Dump(Fixture.Push({PSy, L"p"}), {MarginLeft, MarginRight}), L"margin-left=1px margin-right=-12345678");
    // The selector "div p" is read a second time with another property. Both of its rules must
    // then be found, the old one for the left margin and the new one for the right.
    Fixture.ReadSheet(L"abbr.x {color: #ff0000} div p {margin-right: 3px}");
    // The first paragraph is still open, so this one lies inside it. The div remains an ancestor
    // of both, which is what the rules ask for.
    EXPECT_EQ(Dump(Fixture.Push({PSy, L"p"}), {MarginLeft, MarginRight}), L"margin-left=1px margin-right=3px");
}

TEST(CssCascade, QuirksModeSizesCellsFromTheDefault) {
    for (bool Quirks : {false, true}) {
        TCascadeFixture Fixture(L"table {font-size: 20pt} td {font-size: 150%}", Quirks);
        const TProperties& Cell = Fixture.PushAll({Body, {TableSy, L"table"}, {TRSy, L"tr"}, {TDSy, L"td"}});
        // The cell's 150% is taken of the table's 20 points in standards mode, which gives 30. In
        // quirks mode the table's size is passed over and the base is the default 12, which gives
        // 18.
        EXPECT_EQ(Dump(Cell, {FontSize}), Quirks ? L"font-size=18" : L"font-size=30");
    }
}

TEST(CssCascade, ElementsRecordTheirIdentityForTheirDescendants) {
    TCascadeFixture Fixture(L"");
    Fixture.Push(Body);
    // The attributes are written so that recording them changes them: the classes get sorted and
    // joined by a dot, and the id is put in lower case. The title keeps its capital.
    const TProperties& P = Fixture.Push({PSy, L"p", L"class=b a;id=Main;title=Tip", L"color: red"});
    EXPECT_EQ(P.PropSym, PSy);
    EXPECT_EQ(P.PropTag, L"p");
    EXPECT_EQ(P.PropClass, L"a.b");
    EXPECT_EQ(P.PropID, L"main");
    EXPECT_EQ(P.PropTitle, L"Tip");
    // The same object, not an equal one: the element points at the style properties the fixture
    // holds.
    EXPECT_EQ(P.PropStyle, Fixture.StyleAttributes.back().get());
    // Set because the colour was given to the element itself, here by its style attribute.
    EXPECT_TRUE(P.Originals[Color]);
    EXPECT_EQ(Fixture.Push(Span).PropTitle, L"Tip");  // inherited when the element has none
}

TEST(CssCascade, LinksGetTheDefaultsAndTheFontsOfTheirStates) {
    TCascadeFixture Fixture(
        L"a:link {font-family: Arial} a:visited {font-weight: bold} a:hover {color: #00ff00; "
        L"text-decoration: none} div a {letter-spacing: 2px}");
    Fixture.PushAll({Body, Div});
    // The pseudo-class "link" makes this a link for the cascade. The colour and the underline
    // expected next come from the defaults, the family from a:link and the spacing from the
    // descendant rule.
    const TProperties& Link = Fixture.Push({ASy, L"a", L"", nullptr, L"link"});
    EXPECT_EQ(Dump(Link, {Color, TextDecoration, FontFamily, LetterSpacing}),
              L"color=16711680 text-decoration=underline font-family=arial letter-spacing=2px");
    EXPECT_TRUE(Link.InLink);
    EXPECT_EQ(Fixture.Stack.Count(), 4);  // the states are gone again
    ASSERT_TRUE(Link.FIArray);
    const auto& Ar = Link.FIArray->Ar;
    // In the order of the array. The last state joins the two before it: bold comes from
    // a:visited, green and the missing underline from a:hover. The family set by a:link is
    // expected in all four, so that rule counts for a visited link too.
    const struct {
        const char* State;
        TColor Color;
        bool Bold, Underline;
    } States[] = {{"link", 0xFF0000, false, true},
                  {"visited", 0x800080, true, true},
                  {"hovered", 0x00FF00, false, false},
                  {"visited and hovered", 0x00FF00, true, false}};
    for (size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Ar[I].iColor, States[I].Color) << States[I].State;
        EXPECT_EQ(Ar[I].iStyle.Contains(fsBold), States[I].Bold) << States[I].State;
        EXPECT_EQ(Ar[I].iStyle.Contains(fsUnderline), States[I].Underline) << States[I].State;
        EXPECT_EQ(Ar[I].iName, L"arial") << States[I].State;
        EXPECT_EQ(Ar[I].iSize, 12) << States[I].State;
    }

    // Inside the link the four fonts follow what the element is given.
    const TProperties& Bold = Fixture.Push({BSy, L"b", L"", L"font-size: 200%; font-family: serif"});
    ASSERT_TRUE(Bold.FIArray);
    // Index 2 is the hovered state. The size is 200% of the link's 12, the family is what serif
    // resolves to, and the colour stays that of a:hover because the element sets none.
    EXPECT_EQ(Bold.FIArray->Ar[2].iSize, 24);
    EXPECT_EQ(Bold.FIArray->Ar[2].iName, L"Times New Roman");
    EXPECT_EQ(Bold.FIArray->Ar[2].iColor, 0x00FF00);
}

// Links in alike places share one set of state fonts (as do the runs and
// the elements inside them); whatever changes the fonts inside a link
// changes a copy, never the fonts the other links hold.
TEST(CssCascade, AlikeLinksShareTheirStateFontsAndAChangeInsideOneCopiesThem) {
    TCascadeFixture Fixture(L"a:hover {color: #00ff00}");
    Fixture.PushAll({Body, Div});
    const TElement Link{ASy, L"a", L"", nullptr, L"link"};
    // A shared pointer of its own, since the link it came from is deleted in the next line. It
    // keeps the fonts alive for the comparisons that follow.
    const std::shared_ptr<const TFontInfoArray> First = Fixture.Push(Link).FIArray;
    // Takes the first link off, so that the second gets the same parent and ancestors; pushed on
    // top of it, it would be a link inside a link.
    Fixture.Stack.Delete(Fixture.Stack.Count() - 1);
    const TProperties& Second = Fixture.Push(Link);
    ASSERT_TRUE(First);
    EXPECT_EQ(Second.FIArray, First);
    // Copies of the values, because First itself is what a wrong write would change.
    const std::array<ThtFontInfo, 4> Before = First->Ar;
    const auto ExpectUntouched = [&](const char* Change) {
        for (size_t I = 0; I < 4; ++I) EXPECT_EQ(First->Ar[I], Before[I]) << Change << ", state " << I;
    };

    // The cascade of an element inside the link.
    const TProperties& Big = Fixture.Push({BSy, L"b", L"", L"font-size: 200%"});
    ASSERT_TRUE(Big.FIArray);
    EXPECT_EQ(Big.FIArray->Ar[2].iSize, 24);
    ExpectUntouched("a style inside the link");
    // A value given to an element inside the link, and its character set.
    TProperties Inside(false, 96);
    Inside.Inherit(L"font", Second);
    // Has to hold before the changes below: if the fonts were not shared to begin with, finding
    // First untouched would prove nothing.
    ASSERT_EQ(Inside.FIArray, First);
    Inside.Assign(L"Mono", FontFamily);
    Inside.SetCharSet(238);
    EXPECT_EQ(Inside.FIArray->Ar[1].iName, L"Mono");
    EXPECT_EQ(Inside.FIArray->Ar[1].iCharSet, 238);
    ExpectUntouched("a face and a character set inside the link");
}

// The fonts of a link's plain, visited, hovered and visited-hovered
// states, one text a state.
std::vector<String> StateFontsOf(const TProperties& Link) {
    // The texts are copies, so they can be compared after the stack is cleared and the fixture is
    // gone. The last element of the stack must be a link, as FIArray is read without a check.
    std::vector<String> Result;
    for (size_t I = 0; I < 4; ++I) {
        const ThtFontInfo& F = Link.FIArray->Ar[I];
        double CharExtra = 0;
        SlotAsFloat(F.iCharExtra, CharExtra);
        // Bold, italic and underline are three digits in a row: a bold, underlined font shows
        // "101" after its size.
        Result.push_back(F.iName + L" " + FloatToStr(F.iSize) + L" " + IntToStr(F.iStyle.Contains(fsBold)) +
                         IntToStr(F.iStyle.Contains(fsItalic)) + IntToStr(F.iStyle.Contains(fsUnderline)) + L" " +
                         IntToStr(F.iColor) + L" " + IntToStr(F.ibgColor) + L" " + IntToStr(F.iCharSet) + L" " +
                         FloatToStr(CharExtra));
    }
    return Result;
}

TEST(CssCascade, LinksInOtherPlacesGetTheirOwnStateFonts) {
    const TElement Link{ASy, L"a", L"", nullptr, L"link"};
    const auto LinkWith = [](const wchar_t* Attributes, const wchar_t* Style = nullptr) {
        return TElement{ASy, L"a", Attributes, Style, L"link"};
    };
    const struct {
        const char* Name;
        const wchar_t* Sheet;
        std::vector<TElement> First;
        const wchar_t* SheetBetween;  // read after the first link
        std::vector<TElement> Second;
        // Whether the first link's fonts are also right for the second. False marks the cases in
        // which handing them out again would be wrong.
        bool SameFonts;
    } Cases[] = {
        {"the same place", L"a:hover {font-weight: bold}", {Body, Div, Link}, L"", {Body, Div, Link}, true},
        {"the link's class", L"a.x:hover {font-weight: bold}", {Body, LinkWith(L"class=x")}, L"",
         {Body, LinkWith(L"class=y")}, false},
        {"the link's style attribute", L"a:link {font-style: normal !important}", {Body, Link}, L"",
         {Body, LinkWith(L"", L"font-style: italic")}, false},
        {"an ancestor's class", L".nav a:hover {font-weight: bold}", {Body, {DivSy, L"div", L"class=nav"}, Link},
         L"", {Body, {DivSy, L"div", L"class=bar"}, Link}, false},
        {"an ancestor's id", L"#menu a:hover {font-weight: bold}", {Body, {DivSy, L"div", L"id=menu"}, Link},
         L"", {Body, {DivSy, L"div", L"id=main"}, Link}, false},
        {"an ancestor's tag", L"p a:hover {font-size: 20pt}", {Body, {PSy, L"p"}, Link}, L"",
         {Body, Div, Link}, false},
        {"the parent's font size", L"", {Body, {DivSy, L"div", L"", L"font-size: 20pt"}, Link}, L"",
         {Body, {DivSy, L"div", L"", L"font-size: 10pt"}, Link}, false},
        {"a sheet read between", L"", {Body, Link}, L"a:hover {font-style: italic}", {Body, Link}, false},
        {"a rule of the same selector read between", L"a:hover {color: #00ff00}", {Body, Link},
         L"a:hover {font-weight: bold}", {Body, Link}, false},
    };
    for (const auto& C : Cases) {
        // First and Second come from one fixture, where the second link could be given the fonts
        // made for the first. Fresh is the second link alone in a new fixture, where there is
        // nothing to reuse.
        std::vector<String> First, Second, Fresh;
        {
            TCascadeFixture Fixture(C.Sheet);
            First = StateFontsOf(Fixture.PushAll(C.First));
            while (Fixture.Stack.Count() > 1) Fixture.Stack.Delete(Fixture.Stack.Count() - 1);
            // The stack is back to its defaults by now, but the style list and whatever it has
            // kept for the first link live on. That is the state in which the second link is
            // pushed.
            Fixture.ReadSheet(C.SheetBetween);
            Second = StateFontsOf(Fixture.PushAll(C.Second));
        }
        {
            TCascadeFixture Fixture(C.Sheet);
            // Both sheets are read in the same order as above, so rules of equal specificity rank
            // alike and a difference can only come from the first link.
            Fixture.ReadSheet(C.SheetBetween);
            Fresh = StateFontsOf(Fixture.PushAll(C.Second));
        }
        // Had the second link wrongly taken the first one's fonts, Second would equal First here.
        // With a parent of 10 points after one of 20, for example, the sizes would still say 20.
        EXPECT_EQ(Second, Fresh) << C.Name;
        EXPECT_EQ(First == Fresh, C.SameFonts) << C.Name;  // else the case shows nothing
    }
}


// The reader stores a compound's pseudo-class before its id; the cascade
// finds such rules for the link's own state and for the states of its
// fonts, as the subject of a descendant rule too.
TEST(CssCascade, RulesJoiningAnIdAndAPseudoClassReachTheLinkStates) {
    const struct {
        const wchar_t* Sheet;
        // A :hover rule sets the last two, a :visited rule the second and the fourth, and a :link
        // rule all four. The last two sheets name an id and an ancestor this link does not have,
        // so they set none.
        bool Bold[4];  // link, visited, hovered, visited and hovered
    } Cases[] = {
        {L"#k:hover {font-weight: bold}", {false, false, true, true}},
        {L"a#k:hover {font-weight: bold}", {false, false, true, true}},
        {L".x#k:hover {font-weight: bold}", {false, false, true, true}},
        {L"a.x#k:visited {font-weight: bold}", {false, true, false, true}},
        {L"a#k:link {font-weight: bold}", {true, true, true, true}},
        {L"div a#k:hover {font-weight: bold}", {false, false, true, true}},
        {L"div > #k:hover {font-weight: bold}", {false, false, true, true}},
        {L"#j:hover {font-weight: bold}", {false, false, false, false}},
        {L"p a#k:hover {font-weight: bold}", {false, false, false, false}},
    };
    for (const auto& C : Cases) {
        TCascadeFixture Fixture(C.Sheet);
        // The id is k, the class x and the parent a div, which fits the first seven selectors.
        const TProperties& Link = Fixture.PushAll({Body, Div, {ASy, L"a", L"id=k;class=x", nullptr, L"link"}});
        ASSERT_TRUE(Link.FIArray);
        for (size_t I = 0; I < 4; ++I)
            EXPECT_EQ(Link.FIArray->Ar[I].iStyle.Contains(fsBold), C.Bold[I]) << C.Sheet << " state " << I;
    }
}

}  // namespace
