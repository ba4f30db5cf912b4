// The HTML vocabulary: element, attribute and entity look-ups and the
// symbol maps between start and end tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "html/input/HtmlSymb.h"

namespace {

// Checks the look-ups from name to symbol and the maps from symbol back to name and to start or
// end tag. The first tests pin chosen entries by hand; the last two walk the whole symbol range
// and entity table, so a new entry is covered without a new case. Those walks feed one function's
// result into another, which makes a disagreement between the tables show up even where neither is
// listed here.
TEST(HtmlSymbols, ElementLookUpNeedsUpperCase) {
    const TResWord* Html = FindElement(L"HTML");
    ASSERT_NE(Html, nullptr);
    EXPECT_EQ(Html->Symbol, HtmlSy);
    EXPECT_EQ(Html->EndSym, HtmlEndSy);
    EXPECT_EQ(FindElement(L"html"), nullptr);
    const TResWord* Br = FindElement(L"BR");
    ASSERT_NE(Br, nullptr);
    // CommandSy as the end symbol marks an element without an end tag.
    EXPECT_EQ(Br->EndSym, CommandSy);
    EXPECT_EQ(FindElement(L"FOO"), nullptr);
}

TEST(HtmlSymbols, AttributeLookUp) {
    struct Case {
        const wchar_t* Name;
        TAttrSymb Sym;
    };
    const Case Cases[] = {{L"HTTP-EQUIV", HttpEqSy}, {L"FRAME", FrameAttrSy}, {L"ACTION", ActionSy},
                          {L"WRAP", WrapSy},         {L"BGCOLOR", BGColorSy}, {L"STYLE", StyleAttrSy}};
    for (const Case& C : Cases) {
        TAttrSymb Sym = OtherAttribute;
        EXPECT_TRUE(FindAttribute(C.Name, Sym)) << C.Name;
        EXPECT_EQ(Sym, C.Sym) << C.Name;
    }
    // A failed look-up must leave the caller's value alone, so the seed AltSy has to survive both
    // calls.
    TAttrSymb Sym = AltSy;
    EXPECT_FALSE(FindAttribute(L"ONMOUSEOVER", Sym));
    EXPECT_FALSE(FindAttribute(L"href", Sym));
    EXPECT_EQ(Sym, AltSy);
}

TEST(HtmlSymbols, EntityLookUpIsCaseSensitive) {
    struct Case {
        const wchar_t* Name;
        int32_t Value;
    };
    // Letter case separates entities: Aacute is 193 and aacute 225, so the names must not be
    // folded before the search.
    const Case Cases[] = {{L"apos", 8217}, {L"euro", 8364}, {L"amp", 38},     {L"nbsp", 160},
                          {L"Aacute", 193}, {L"aacute", 225}, {L"thetasym", 977}, {L"lt", 60}};
    for (const Case& C : Cases) {
        int32_t Value = 0;
        EXPECT_TRUE(FindEntity(C.Name, Value)) << C.Name;
        EXPECT_EQ(Value, C.Value) << C.Name;
    }
    int32_t Value = -1;
    EXPECT_FALSE(FindEntity(L"AMP", Value));
    EXPECT_FALSE(FindEntity(L"", Value));
    EXPECT_EQ(Value, -1);
}

TEST(HtmlSymbols, StartAndEndSymbolsAndNames) {
    struct Case {
        TElemSymb Sy;
        TElemSymb Start;
        TElemSymb End;
        const wchar_t* Name;
    };
    // Either tag's symbol leads to the same pair and the same lower-case name. Symbols that belong
    // to no element give CommandSy both ways and an empty name.
    const Case Cases[] = {
        {PEndSy, PSy, PEndSy, L"p"},
        {ASy, ASy, AEndSy, L"a"},
        {BRSy, BRSy, CommandSy, L"br"},
        {TitleEndSy, TitleElemSy, TitleEndSy, L"title"},
        {XmlSy, XmlSy, CommandSy, L"?xml"},
        {TextAreaEndSy, TextAreaSy, TextAreaEndSy, L"textarea"},
        {OptionEndSy, OptionSy, OptionEndSy, L"option"},
        {liAloneSy, CommandSy, CommandSy, L""},
        {StringSy, CommandSy, CommandSy, L""},
        {EofSy, CommandSy, CommandSy, L""},
        {OtherChar, CommandSy, CommandSy, L""},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(StartSymbolOf(C.Sy), C.Start) << C.Name;
        EXPECT_EQ(EndSymbolOf(C.Sy), C.End) << C.Name;
        EXPECT_EQ(ElementNameOfSymbol(C.Sy), C.Name);
    }
}

// Every element symbol belongs to exactly one element, so the two maps
// lead back to the symbol itself.
TEST(HtmlSymbols, EveryElementSymbolMapsBackToItself) {
    for (int32_t I = XmlSy; I < ElemSymbCount; ++I) {
        auto Sy = static_cast<TElemSymb>(I);
        // liAloneSy lies within the element range but maps to CommandSy both ways and has no name,
        // so it would fail both checks.
        if (Sy == liAloneSy) continue;
        EXPECT_TRUE(StartSymbolOf(Sy) == Sy || EndSymbolOf(Sy) == Sy) << I;
        EXPECT_FALSE(ElementNameOfSymbol(Sy).empty()) << I;
    }
}

// Every name of the tables is found, with the value of its first entry,
// and names that only begin or end like one are not.
TEST(HtmlSymbols, EveryNameIsFoundAndNoOther) {
    for (int32_t I = XmlSy; I < ElemSymbCount; ++I) {
        const auto Sy = static_cast<TElemSymb>(I);
        // End symbols are skipped, because FindElement reports an element by its start symbol.
        if (Sy == liAloneSy || StartSymbolOf(Sy) != Sy) continue;
        // ElementNameOfSymbol gives lower case while FindElement matches upper case only, hence
        // the conversion.
        const TResWord* Element = FindElement(UpperCase(ElementNameOfSymbol(Sy)));
        ASSERT_NE(Element, nullptr) << I;
        EXPECT_EQ(Element->Symbol, Sy) << I;
    }
    for (const TEntity& E : EntityTable) {
        // The same name may stand in the table more than once, and the look-up must then give the
        // first entry's value. The search cannot come up empty, since E itself matches. The
        // string_view makes it compare text, not pointers.
        const TEntity* First = std::find_if(EntityTable, EntityTable + EntityCount,
                                            [&](const TEntity& F) { return std::wstring_view(F.Name) == E.Name; });
        int32_t Value = -1;
        EXPECT_TRUE(FindEntity(E.Name, Value)) << E.Name;
        EXPECT_EQ(Value, First->Value) << E.Name;
    }
    // Proper prefixes, names with extra letters at either end and the empty string catch a search
    // that accepts a partial match.
    for (const wchar_t* Name : {L"H", L"HTM", L"HTMLX", L"XHTML", L"TITLEX", L"", L"T"})
        EXPECT_EQ(FindElement(Name), nullptr) << Name;
    for (const wchar_t* Name : {L"am", L"ampx", L"xamp", L"eur", L"A"}) {
        int32_t Value = -1;
        EXPECT_FALSE(FindEntity(Name, Value)) << Name;
    }
}

}  // namespace
