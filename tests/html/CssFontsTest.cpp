// Fonts: the cache measuring each distinct font once and handing out
// copies, letter spacing, symbol fonts, the choice of a family from a CSS
// list, and an element's font; through the platform's fonts answered from
// tables, and under Windows through GDI itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "html/css/Fonts.h"
#include "html/css/StyleList.h"
#include "tests/html/TableFonts.h"
#include "tests/html/IntLimits.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {


// The character set 1 is the default one, and a font asked for with it is measured once. With
// another set the font is measured as the default set first and then again, which is why the
// counts below depend on this argument.
ThtFontInfo InfoOf(const String& Name, double Size, TFontCharset CharSet = 1, const Variant& CharExtra = Variant()) {
    ThtFontInfo Info;
    Info.iName = Name;
    Info.iSize = Size;
    Info.iCharSet = CharSet;
    Info.iCharExtra = CharExtra;
    return Info;
}

TEST(CssFonts, EachDistinctFontIsMeasuredOnceAndCopied) {
    TTableFonts Platform;
    ThtFontCache Cache;
    // The two requests differ in the case of the name and in colours, none of which affects the
    // measures, so one measurement has to serve both.
    ThtFontInfo First = InfoOf(L"Arial", 12);
    First.iColor = 0x0000FF;
    ThtFontInfo Second = InfoOf(L"ARIAL", 12);
    Second.iColor = 0x00FF00;
    Second.ibgColor = 0x123456;
    const auto A = Cache.GetFontLike(First, 96);
    const auto B = Cache.GetFontLike(Second, 96);
    ASSERT_EQ(Platform.Measured.size(), 1u);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels; the minus sign asks for the
    // height of the characters instead of that of the line.
    EXPECT_EQ(Platform.Measured[0].Height, -16);
    // The caller gets a font of its own. If the two were one object, setting the second colour
    // would repaint the first.
    EXPECT_NE(A.get(), B.get());
    EXPECT_EQ(A->Color(), 0x0000FF);
    EXPECT_EQ(B->Color(), 0x00FF00);
    EXPECT_EQ(B->bgColor, 0x123456);
    for (const ThtFont* F : {A.get(), B.get()}) {
        EXPECT_EQ(F->Height(), -16);
        EXPECT_EQ(F->tmHeight, 20);
        EXPECT_EQ(F->EmSize, 16);
        EXPECT_EQ(F->ExSize, 8);
        EXPECT_EQ(F->tmAveCharWidth, 8);
    }

    // Another size, style, character set or resolution is another font.
    ThtFontInfo Bold = InfoOf(L"arial", 12);
    Bold.iStyle.Include(fsBold);
    ThtFontInfo Greek = InfoOf(L"arial", 12, 161);
    ThtFontInfo Larger = InfoOf(L"arial", 13);
    ThtFontInfo Same = InfoOf(L"arial", 12);
    // The infos are named variables because GetFontLike writes to them: a letter spacing given as
    // text comes back as a number.
    for (ThtFontInfo* Info : {&Bold, &Greek, &Larger}) Cache.GetFontLike(*Info, 96);
    // At this resolution the same 12 points are 20 pixels, so the measures taken at 96 cannot be
    // used.
    Cache.GetFontLike(Same, 120);
    // One from before, one each for bold, the larger size and the other resolution, and two for
    // Greek make six.
    EXPECT_EQ(Platform.Measured.size(), 6u);  // the Greek font twice: as the default set, then as its own
    Cache.Clear();
    Cache.GetFontLike(Same, 96);
    EXPECT_EQ(Platform.Measured.size(), 7u);
}

// Every field a font copies, as one comparable row.
std::vector<int64_t> FieldsOf(const ThtFont& F) {
    // The characters of the name come first, so names of different length shift the row and make
    // it unequal as well. A field added to the font's copying has to be added here too, or the
    // comparisons will not notice it.
    std::vector<int64_t> Fields;
    for (wchar_t C : F.Name()) Fields.push_back(C);
    Fields.insert(Fields.end(), {F.Height(), F.Style().Contains(fsBold), F.Style().Contains(fsItalic),
                                 F.Style().Contains(fsUnderline), F.Style().Contains(fsStrikeOut), F.Color(),
                                 F.Charset(), F.PixelsPerInch(), F.bgColor, F.tmHeight, F.tmDescent,
                                 F.tmExternalLeading, F.tmAveCharWidth, F.tmMaxCharWidth, F.tmCharset, F.CharExtra,
                                 F.EmSize, F.ExSize});
#ifdef _WIN32
    Fields.push_back(F.Pitch());
#endif
    return Fields;
}

TEST(CssFonts, ACopyIsWhatAssigningMakesOfANewFont) {
    TTableFonts Platform;
    ThtFontCache Cache;
    ThtFontInfo Styled = InfoOf(L"Courier New", 9, 161, 2);
    Styled.iStyle.Include(fsItalic);
    Styled.iStyle.Include(fsUnderline);
    Styled.iColor = 0x0000FF;
    Styled.ibgColor = 0x123456;
    // Filled by hand with values that a new font or the table's answers would not supply, so that
    // a field left out of the copying shows up as a difference.
    ThtFont AtAnotherResolution;
    AtAnotherResolution.SetPixelsPerInch(120);
    AtAnotherResolution.Assign(InfoOf(L"Arial", 13), 120);
    AtAnotherResolution.tmDescent = 3;
    AtAnotherResolution.tmExternalLeading = 1;
    AtAnotherResolution.tmMaxCharWidth = 17;
    AtAnotherResolution.tmCharset = 186;
#ifdef _WIN32
    AtAnotherResolution.SetPitch(fpFixed);
#endif
    const auto FromTheCache = Cache.GetFontLike(Styled, 96);
    ThtFont Plain;
    // A font with measures from the cache, one at another resolution and one as constructed: the
    // copy has to be right for a font that was never assigned anything, too.
    for (ThtFont* Source : {FromTheCache.get(), &AtAnotherResolution, &Plain}) {
        ThtFont Assigned;
        Assigned.Assign(Source);
        const ThtFont Copy(*Source);
        // Both comparisons are needed. This one alone would also pass if copying and assigning
        // left out the same field; the next one ties the copy to its source.
        EXPECT_EQ(FieldsOf(Copy), FieldsOf(Assigned));
        EXPECT_EQ(FieldsOf(Copy), FieldsOf(*Source));
    }
}

TEST(CssFonts, FontsThatAreNotMeasured) {
    TTableFonts Platform;
    ThtFontCache Cache;
    // 0.2 * 96 / 72 is about 0.27 pixels. With height 0 there is nothing to measure, so the
    // measures below stay 0.
    ThtFontInfo Zero = InfoOf(L"Arial", 0.2);  // rounds to height 0
    const auto Font = Cache.GetFontLike(Zero, 96);
    EXPECT_TRUE(Platform.Measured.empty());
    EXPECT_EQ(Font->Height(), 0);
    EXPECT_EQ(Font->tmHeight, 0);
    EXPECT_EQ(Font->EmSize, 0);
    EXPECT_EQ(Font->ExSize, 0);

    // From here on the platform's measuring fails, which the font has to survive: it keeps a
    // usable character set and gets no em size.
    Platform.Failing = true;
    ThtFontInfo Greek = InfoOf(L"Wingdings", 12, 161);
    const auto Failed = Cache.GetFontLike(Greek, 96);
    EXPECT_EQ(Failed->Charset(), 161);  // back to the set asked for
    EXPECT_EQ(Failed->EmSize, 0);
}

TEST(CssFonts, SymbolFontsKeepTheSymbolSet) {
    TTableFonts Platform;
    ThtFontCache Cache;
    // Asked for with set 0, which this face does not have. The face's own set has to win, whereas
    // Arial further down keeps the 0.
    ThtFontInfo Info = InfoOf(L"Wingdings", 12, 0);
    const auto Font = Cache.GetFontLike(Info, 96);
    EXPECT_EQ(Font->Charset(), htSymbolCharSet);
    EXPECT_EQ(Font->tmCharset, htSymbolCharSet);
    // Measured with the default set first, then once more as what it is.
    ASSERT_EQ(Platform.Measured.size(), 2u);
    EXPECT_EQ(Platform.Measured[0].CharSet, htDefaultCharSet);
    EXPECT_EQ(Platform.Measured[1].CharSet, htSymbolCharSet);
    ThtFontInfo Ansi = InfoOf(L"Arial", 12, 0);
    EXPECT_EQ(Cache.GetFontLike(Ansi, 96)->Charset(), 0);
}

TEST(CssFonts, LetterSpacing) {
    TTableFonts Platform;
    ThtFontCache Cache;
    const struct {
        // A spacing may come as nothing, a word, a number or a length in text. Numbers that do not
        // fit 32 bits are held at the limits and do not wrap round.
        Variant Given;
        int32_t CharExtra;
        // Text that gives a length is replaced by its pixels, so "0.5em" is stored as 8. The word
        // normal and a value that was a number already stay as they were, even 2 to the power of
        // 40, although the font itself gets IntMax.
        const wchar_t* StoredBack;  // the info's value after the request, as text
    } Cases[] = {
        {Variant(), 0, L""},
        {Variant(L"normal"), 0, L"normal"},
        {Variant(3), 3, L"3"},
        {Variant(L"0.5em"), 8, L"8"},  // against the font's own em size of 16
        {Variant(L"2px"), 2, L"2"},
        {Variant(L"99999999999px"), IntMax, L"2147483647"},
        {Variant(L"-99999999999px"), IntMin, L"-2147483648"},
        {Variant(int64_t{1} << 40), IntMax, L"1099511627776"},
    };
    for (const auto& C : Cases) {
        // A new info for each case, since the request overwrites the spacing.
        ThtFontInfo Info = InfoOf(L"Arial", 12, 1, C.Given);
        EXPECT_EQ(Cache.GetFontLike(Info, 96)->CharExtra, C.CharExtra) << C.StoredBack;
        const String Stored = Info.iCharExtra.VarType() == varEmpty ? String() : Info.iCharExtra.AsString();
        EXPECT_EQ(Stored, C.StoredBack);
    }
    // Letter spacing takes no part in telling fonts apart for measuring, so eight requests cost
    // one measurement.
    EXPECT_EQ(Platform.Measured.size(), 1u);
}

TEST(CssFonts, HeightsOfAnySizeStayInRange) {
    TTableFonts Platform;
    ThtFontCache Cache;
    const struct {
        double Size;
        // The sign is the opposite of the size's. Too large a size stops at IntMax or its
        // negative, which can both be negated without overflow, and a size that is no number gives
        // 0. 10.5 points are exactly 14 pixels.
        int32_t Height;
    } Cases[] = {{1e300, -IntMax}, {-1e300, IntMax}, {std::numeric_limits<double>::quiet_NaN(), 0}, {10.5, -14}};
    for (const auto& C : Cases) {
        ThtFontInfo Info = InfoOf(L"Arial", C.Size);
        const auto Font = Cache.GetFontLike(Info, 96);
        EXPECT_EQ(Font->Height(), C.Height) << C.Size;
        // Asks again with the same info, so that the count below also shows that sizes at the
        // limits are found in the cache.
        Cache.GetFontLike(Info, 96);
    }
    EXPECT_EQ(Platform.Measured.size(), 3u);  // each once; height 0 is not measured
}

TEST(CssFonts, FamilyListsResolveToAnInstalledFace) {
    TTableFonts Platform;
    // Names are tried from left to right and compared without regard to case, and the result keeps
    // the spelling of the list. An empty name or a quote that is not closed by its like gives no
    // face, even if an installed one is named after it.
    const struct {
        const wchar_t* List;
        const wchar_t* Face;
    } Cases[] = {
        {L"Nowhere, Arial", L"Arial"},
        {L"nowhere,arial ,Times New Roman", L"arial"},
        {L"\"Courier New\", serif", L"Courier New"},
        {L"'Nowhere', serif", L"Times New Roman"},
        {L"Sans-Serif", L"Arial"},
        {L"monospace", L"Courier New"},
        {L"Helvetica", L"Arial"},
        {L"cursive, serif", L"Times New Roman"},  // no handwriting face here
        {L"'serif', monospace", L"Courier New"},  // a quoted generic name is a face name
        {L"Nowhere, , Arial", L""},
        {L"", L""},
        {L"\"Arial'", L""},
        {L"ARIAL", L"ARIAL"},
    };
    // Twice: the second time the lists were all resolved before.
    for (int Round = 1; Round <= 2; ++Round)
        for (const auto& C : Cases) EXPECT_EQ(ResolveFontFamily(C.List), C.Face) << C.List << L" " << Round;
}

TEST(CssFonts, WeightsFromSixHundredAreBold) {
    TTableFonts Platform;
    const struct {
        // The bound is 600, written $258 or 0x258 in hexadecimal. Blanks and a plus sign in front
        // are accepted, but anything after the digits makes the text no number, so "700px" is not
        // bold.
        const wchar_t* Weight;
        bool Bold;
    } Cases[] = {
        {L"bold", true},  {L"bolder", true}, {L"normal", false}, {L"lighter", false}, {L"600", true},
        {L"599", false},  {L" 700", true},   {L"+700", true},    {L"-700", false},    {L"$258", true},
        {L"$257", false}, {L"0x258", true},  {L"x258", false},   {L"700px", false},   {L"", false},
    };
    for (const auto& C : Cases) {
        TProperties Prop(false, 96);
        // Written straight into the slot, past Assign, so that BuildFontInfo sees the text exactly
        // as it stands here.
        Prop.Props[FontWeight] = C.Weight;
        ThtFontInfo Info;
        Prop.BuildFontInfo(Info);
        EXPECT_EQ(Info.iStyle.Contains(fsBold), C.Bold) << C.Weight;
    }
}

TEST(CssFonts, AnElementsFontIsMadeOnceFromItsSlots) {
    TTableFonts Platform;
    // This cache is shared by the whole process. It is emptied first so that the count at the end
    // starts from nothing, and again at the end so that no later test finds fonts measured through
    // this table.
    FontCacheInstance().Clear();
    TProperties Prop(false, 96);
    // The list set next has an empty name in it and resolves to no face, so the font falls back to
    // this name.
    Prop.DefFontname = L"Default Face";
    Prop.Assign(L"Nowhere, , Arial", FontFamily);
    // 15 * 96 / 72 is 20, hence the height of -20 and the em size of 20 below.
    Prop.Assign(15.0, FontSize);
    Prop.Assign(L"oblique", FontStyle);
    Prop.Assign(L"underline line-through", TextDecoration);
    Prop.Assign(0x00FF00, Color);
    Prop.Assign(L"1px", LetterSpacing);
    Prop.Props[FontWeight] = L"700";  // inherited, not given
    Prop.FontBG = 0x112233;
    ThtFont* Font = Prop.Font();
    EXPECT_EQ(Font->Name(), L"Default Face");
    EXPECT_EQ(Font->Height(), -20);
    EXPECT_TRUE(Font->Style().Contains(fsBold));
    EXPECT_TRUE(Font->Style().Contains(fsItalic));
    EXPECT_TRUE(Font->Style().Contains(fsUnderline));
    EXPECT_TRUE(Font->Style().Contains(fsStrikeOut));
    EXPECT_EQ(Font->Color(), 0x00FF00);
    EXPECT_EQ(Font->bgColor, 0x112233);
    EXPECT_EQ(Font->CharExtra, 1);
    EXPECT_EQ(Prop.EmSize(), 20);
    EXPECT_EQ(Prop.ExSize(), 10);
    // The pointer stays the same as long as the font is not dropped; the lines after this show
    // what drops it.
    EXPECT_EQ(Prop.Font(), Font);

    // A copy shares the font; Update drops the font for a new one.
    TProperties Copy(Prop);
    EXPECT_EQ(Copy.Font(), Font);
    EXPECT_EQ(Copy.Font()->EmSize, 20);
    // Bypasses Assign, so the element is not told of the change and goes on with the font it has.
    Prop.Props[FontWeight] = L"normal";
    EXPECT_TRUE(Prop.Font()->Style().Contains(fsBold));  // not renewed by a change of its slots
    // The weight was put into its slot without being marked as the element's own, so Update takes
    // it from the new parent, which has none. The size and the face were assigned and stay.
    Prop.Update(TProperties(false, 96), nullptr, 0);  // a parent with no weight
    EXPECT_FALSE(Prop.Font()->Style().Contains(fsBold));
    EXPECT_EQ(Platform.Measured.size(), 4u);  // each ANSI font twice: as the default set, then as ANSI
    FontCacheInstance().Clear();
}

// The font BuildFontInfo and a cache of its own make of Prop's slots.
void ExpectFontOfItsSlots(const TProperties& Prop) {
    // Works out the expected font without the shared cache. If Prop had been handed the font of
    // other slots, the two would differ in one of the fields compared.
    ThtFontInfo Info;
    Prop.BuildFontInfo(Info);
    ThtFontCache Fresh;
    const auto Expected = Fresh.GetFontLike(Info, Prop.PixelsPerInch());
    const ThtFont* Font = Prop.Font();
    EXPECT_EQ(Font->Name(), Expected->Name());
    EXPECT_EQ(Font->Height(), Expected->Height());
    EXPECT_EQ(Font->Style(), Expected->Style());
    EXPECT_EQ(Font->Color(), Expected->Color());
    EXPECT_EQ(Font->bgColor, Expected->bgColor);
    EXPECT_EQ(Font->Charset(), Expected->Charset());
    EXPECT_EQ(Font->CharExtra, Expected->CharExtra);
    EXPECT_EQ(Font->EmSize, Expected->EmSize);
}

// The slots are filled directly, without Assign. The list resolves to Arial, and the default name
// differs from it, so a case can tell which of the two was used.
std::unique_ptr<TProperties> PlainFontProperties(int32_t PixelsPerInch = 96) {
    auto Prop = std::make_unique<TProperties>(false, PixelsPerInch);
    Prop->DefFontname = L"Times New Roman";
    Prop->Props[FontFamily] = L"Nowhere, Arial";
    Prop->Props[FontSize] = 12.0;
    Prop->Props[Color] = 0x000080;
    return Prop;
}

TEST(CssFonts, PropertiesOfTheSameFontSlotsShareOneFont) {
    TTableFonts Platform;
    FontCacheInstance().Clear();
    const auto Plain = PlainFontProperties();
    ExpectFontOfItsSlots(*Plain);
    // Alike slots, their texts held apart, give the same font.
    const auto Alike = PlainFontProperties();
    // Builds the same text in a buffer of its own. The lookup has to compare the characters, not
    // the addresses.
    Alike->Props[FontFamily] = String(L"Nowhere, ") + L"Arial";
    EXPECT_EQ(Alike->Font(), Plain->Font());

    // Any slot the font is made of makes another.
    const struct {
        const char* Name;
        // Applied to a new set of plain properties each time, so a case differs from Plain by this
        // change alone. The slots count as they are stored: a size of "12" as text is another key
        // than the number 12.0.
        std::function<void(TProperties&)> Change;
    } Cases[] = {
        {"family", [](TProperties& P) { P.Props[FontFamily] = L"Courier New"; }},
        {"no family: the default", [](TProperties& P) { P.Props[FontFamily] = L"Nowhere"; }},
        {"default family", [](TProperties& P) { P.Props[FontFamily] = L"Nowhere"; P.DefFontname = L"Arial"; }},
        {"size", [](TProperties& P) { P.Props[FontSize] = 13.0; }},
        {"size as text", [](TProperties& P) { P.Props[FontSize] = L"12"; }},
        {"weight", [](TProperties& P) { P.Props[FontWeight] = L"bold"; }},
        {"style", [](TProperties& P) { P.Props[FontStyle] = L"italic"; }},
        {"decoration", [](TProperties& P) { P.Props[TextDecoration] = L"underline"; }},
        {"colour", [](TProperties& P) { P.Props[Color] = 0x008000; }},
        {"letter spacing", [](TProperties& P) { P.Props[LetterSpacing] = L"0.5em"; }},
        {"background", [](TProperties& P) { P.FontBG = 0x00FFFF; }},
        {"character set", [](TProperties& P) { P.SetCharSet(161); }},
    };
    // These pointers are compared and not followed. The properties they came from are gone after
    // each round, so finding the same address again means that the font was kept.
    std::vector<ThtFont*> Made;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto Changed = PlainFontProperties();
        Case.Change(*Changed);
        ExpectFontOfItsSlots(*Changed);
        EXPECT_NE(Changed->Font(), Plain->Font());
        Made.push_back(Changed->Font());
    }
    // Each is found again among the others, by slots whose texts are held apart.
    for (size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(Cases[I].Name);
        const auto Again = PlainFontProperties();
        Cases[I].Change(*Again);
        Again->Props[FontFamily] = String(Again->Props[FontFamily].AsString());
        EXPECT_EQ(Again->Font(), Made[I]);
    }
    const auto OtherResolution = PlainFontProperties(120);
    ExpectFontOfItsSlots(*OtherResolution);
    EXPECT_NE(OtherResolution->Font(), Plain->Font());

    // More fonts than are kept at once: each still its own.
    for (int32_t Size = 1; Size <= 80; ++Size) {
        // Runs through 2 to 40 and then 1, twice over, so each of the 40 sizes comes back after 39
        // others. A font handed out for the wrong size shows in the em size: 1 point gives 1
        // pixel, 2 points give 3.
        const double Points = Size % 40 + 1;
        const auto Sized = PlainFontProperties();
        Sized->Props[FontSize] = Points;
        EXPECT_EQ(Sized->EmSize(), std::lround(Points * 96 / 72)) << Points;
    }
    FontCacheInstance().Clear();
}

TEST(CssFonts, APropertiesFontFollowsTheInstalledFamilies) {
    TTableFonts Platform;
    Platform.Families.push_back(L"Special Face");
    FontCacheInstance().Clear();
    const auto Before = PlainFontProperties();
    Before->Props[FontFamily] = L"Special Face, Arial";
    EXPECT_EQ(Before->Font()->Name(), L"Special Face");
    // Takes over from the first table, which is still alive. The font cache is deliberately not
    // emptied in between: the same slots must now lead to another face, though a font for them was
    // made a moment ago.
    TTableFonts Without;
    const auto After = PlainFontProperties();
    After->Props[FontFamily] = L"Special Face, Arial";
    EXPECT_EQ(After->Font()->Name(), L"Arial");
    FontCacheInstance().Clear();
}

#ifdef _WIN32

TEST(CssFontsUnderWindows, GdiMeasuresAFont) {
    // No table fonts are set up here, so the cache asks GDI.
    ThtFontCache Cache;
    ThtFontInfo Info = InfoOf(L"Arial", 12);
    const auto Font = Cache.GetFontLike(Info, 96);
    // A negative height asks for characters of that height (Wine's
    // replacement faces round it a pixel down).
    EXPECT_NEAR(Font->EmSize, 16, 1);
    // The line height includes the leading above the characters, so it exceeds the 16 pixels asked
    // for.
    EXPECT_GT(Font->tmHeight, 16);
    EXPECT_GT(Font->tmAveCharWidth, 0);
    EXPECT_GE(Font->tmMaxCharWidth, Font->tmAveCharWidth);
    EXPECT_GT(Font->tmDescent, 0);
    EXPECT_EQ(ResolveFontFamily(L"Nowhere Face, Arial"), L"Arial");
}

TEST(CssFontsUnderWindows, WingdingsKeepsTheSymbolSet) {
    if (!SystemPlatformFonts().FontInstalled(L"Wingdings"))
        GTEST_SKIP() << "EnumFontFamiliesExW lists no Wingdings: the prefix lacks the fonts-wine faces";
    ThtFontCache Cache;
    ThtFontInfo Info = InfoOf(L"Wingdings", 12, 0);  // asked for as ANSI_CHARSET
    const auto Font = Cache.GetFontLike(Info, 96);
    EXPECT_EQ(Font->Charset(), SYMBOL_CHARSET);
    EXPECT_EQ(Font->tmCharset, SYMBOL_CHARSET);
    EXPECT_NEAR(Font->EmSize, 16, 1);
}

TEST(CssFontsUnderWindows, ACopyMakesItsOwnGdiFontAndTellsNoOneOfItsChanges) {
    // Held by pointer so that it can be destroyed before the copy is looked at for the last time.
    auto Source = std::make_unique<ThtFont>();
    Source->Assign(InfoOf(L"Arial", 12), 96);
    int32_t SourceChanges = 0;
    // Set after Assign, so the counter starts at 0, and before the copy is made, so a copy that
    // took the handler along would raise it in SetHeight.
    Source->OnChange = [&SourceChanges](TObject*) { ++SourceChanges; };
    const HFONT SourceHandle = Source->Handle();
    ThtFont Copy(*Source);
    Copy.SetHeight(-20);
    EXPECT_EQ(SourceChanges, 0);
    // The copy's change leaves the source's GDI font whole.
    LOGFONTW Described{};
    // GetObjectW returns 0 for a font that has been deleted, so the full size shows that the
    // handle is still good.
    ASSERT_EQ(GetObjectW(SourceHandle, sizeof Described, &Described), static_cast<int>(sizeof Described));
    EXPECT_EQ(Described.lfHeight, -16);
    // The copy's font has to outlive its source; if they shared a handle, it would be gone now.
    Source.reset();
    ASSERT_EQ(GetObjectW(Copy.Handle(), sizeof Described, &Described), static_cast<int>(sizeof Described));
    EXPECT_EQ(Described.lfHeight, -20);
}

TEST(CssFontsUnderWindows, TheCacheHoldsNoGdiFonts) {
    const DWORD Before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // The function also returns 0 when it fails, so there would be nothing to compare with.
    if (Before == 0) GTEST_SKIP() << "GetGuiResources(GR_GDIOBJECTS) counts no GDI objects here";
    ThtFontCache Cache;
    // Two hundred sizes are two hundred different fonts. One handle kept for each would go far
    // beyond the margin of 10, which leaves room for a few objects that GDI or the system makes on
    // the side.
    for (int32_t Size = 1; Size <= 200; ++Size) {
        ThtFontInfo Info = InfoOf(L"Arial", Size);
        Cache.GetFontLike(Info, 96);
    }
    EXPECT_LT(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), Before + 10);
}

TEST(CssFontsUnderWindows, ACanvasTakesTheFontAndItsLetterSpacing) {
    ThtFontCache Cache;
    ThtFontInfo Info = InfoOf(L"Arial", 12, 1, 3);
    const auto Font = Cache.GetFontLike(Info, 96);
    TBitmap Bitmap(10, 10);
    Font->AssignToCanvas(Bitmap.Canvas());
    EXPECT_EQ(Bitmap.Canvas()->Font()->Name(), L"Arial");
    EXPECT_EQ(Bitmap.Canvas()->Font()->Height(), -16);
    // A GDI font has no letter spacing of its own. It is a setting of the device context, so
    // AssignToCanvas has to set it there as well, and the test asks the context for it.
    EXPECT_EQ(GetTextCharacterExtra(Bitmap.Canvas()->Handle()), 3);
}

#endif

}  // namespace
