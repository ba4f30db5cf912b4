// The layout the user types with, and the per-language rows and flags of the
// installed layouts, from tables of layouts, windows and locales.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/DM.h"
#include "app/KeyboardLayouts.h"
#include "app/MainWindow.h"
#include "tests/app/FakeLayouts.h"

namespace {

// The source, the data module and the settings the program would have.
class KeyboardLayouts : public testing::Test {
protected:
    // The program reaches its source, data module and settings through globals, so each test
    // points them at the fixture's own members before it loads or asks anything.
    void SetUp() override {
        SetKeyboardLayoutSource(&Fake);
        DM = &Module;
        AppSettings = &Settings;
    }
    void TearDown() override {
        // googletest runs TearDown before it destroys the fixture, so the globals are cleared
        // while the objects they point at still exist.
        SetKeyboardLayoutSource(nullptr);
        DM = nullptr;
        AppSettings = nullptr;
    }

    // Declaration order matters: Settings is built from Main, so Main has to come first, and
    // destruction in reverse order then ends Settings before Main.
    TFakeLayouts Fake;
    TDM Module{nullptr};
    TfMain Main{nullptr};
    TSettings Settings{Main};
};

// The focused window's thread answers when there is one: its layout may
// differ from that of the top-level window's thread.
TEST_F(KeyboardLayouts, TheForegroundLayoutIsThatOfTheFocusedWindowsThread) {
    // Window 3 is left out on purpose: the fake gives thread 0 for it, which stands for a window
    // without a thread.
    Fake.Threads = {{Window(1), 10}, {Window(2), 20}, {Window(4), 30}, {Window(5), 40}};
    // The low word of a layout is its locale: 0xF0020002 leads to 0x0002, which has a language but
    // no country, and 0x07770777 to 0x0777, which FakeLocales lacks, so every question about it
    // fails.
    Fake.ThreadLayouts = {
        {10, Layout(0x04090409)}, {20, Layout(0x04070407)}, {30, Layout(0xF0020002)}, {40, Layout(0x07770777)}};
    const struct {
        const char* What;
        uintptr_t Foreground, Focus;  // Focus: the focused window in the foreground's thread
        const wchar_t *ISO639, *ISO3166;
    } Cases[] = {
        {"no foreground window", 0, 0, L"", L""},
        {"a foreground window without a thread", 3, 0, L"", L""},
        {"nothing focused", 1, 0, L"EN", L"US"},
        {"the focus in another thread", 1, 2, L"DE", L"DE"},
        {"a focused window without a thread", 1, 3, L"EN", L"US"},
        {"a locale without a country", 4, 0, L"QQ", L""},
        {"a locale that gives nothing", 5, 0, L"", L""},
    };
    for (const auto& C : Cases) {
        Fake.Foreground = Window(C.Foreground);
        Fake.Focus.clear();
        // The focus is stored under the foreground window's thread. With foreground 1 and focus 2,
        // thread 10 has window 2 focused, whose own thread 20 has layout 0x04070407, hence DE/DE;
        // focus 3 has no thread, so the answer falls back to thread 10 and EN/US.
        if (C.Focus) Fake.Focus[Fake.WindowThreadId(Fake.Foreground)] = Window(C.Focus);
        // Filled beforehand so that a case expecting empty strings fails if the call merely leaves
        // its arguments alone.
        String ISO639 = L"stale", ISO3166 = L"stale";
        GetForegroundLayoutInfo(ISO639, ISO3166);
        EXPECT_EQ(ISO639, C.ISO639) << C.What;
        EXPECT_EQ(ISO3166, C.ISO3166) << C.What;
    }
}

// A TColor holds red in its low byte (0xBBGGRR), the reverse of the RRGGBB text in the settings:
// the entry GB=123456 is expected as 0x563412.
constexpr TColor White = 0xFFFFFF, Black = 0x000000, DesktopBlue = 0xCC6600, MouseCream = 0xE1FFFF;
constexpr TColor Green = 0x00FF00, Red = 0x0000FF, Aqua = 0xFFFF00, Fuchsia = 0xFF00FF, Yellow = 0x00FFFF,
                 Blue = 0xFF0000;

using TColorList = const std::unique_ptr<TStringList> TSettings::*;

// One settings line of a case: List picks the TSettings list by member pointer, so the table can
// be written without a settings object, and Text is COUNTRY=RRGGBB.
struct TEntry {
    TColorList List;
    const wchar_t* Text;
};

// One layout's rows in the three trees and its flag items.
struct TRowExpected {
    const wchar_t* Names;  // ISO639/ISO3166/LanguageAbbrev/LanguageName
    // Font and Background are checked in the desktop indicator's tree, Border in the desktop
    // border's, and the two Mouse colours in the mouse indicator's.
    TColor Font, Background, Border, MouseFont, MouseBackground;
    const wchar_t* FlagName;  // of the flag items
    const wchar_t* Picture;   // the code whose picture they show
};

// A row with the trees' default colours but its border colour; its flag
// items are named Flag and show Picture (Flag's own by default).
TRowExpected DefaultRow(const wchar_t* Names, TColor Border, const wchar_t* Flag, const wchar_t* Picture = nullptr) {
    return {Names, White, DesktopBlue, Border, Black, MouseCream, Flag, Picture ? Picture : Flag};
}

struct TLoadCase {
    const char* What;
    std::vector<uintptr_t> Layouts;
    std::vector<TEntry> Entries;
    std::vector<TRowExpected> Rows;
    // The engine's look-up by country: Find's flag is item FoundAt.
    const wchar_t* Find;
    int32_t FoundAt;
};

// Joins the four names so one comparison covers them; a missing country shows as two slashes in a
// row, as in QQ//QQS/Stateless.
String Names(const TLangsData& Row) {
    return Row.ISO639 + L"/" + Row.ISO3166 + L"/" + Row.LanguageAbbrev + L"/" + Row.LanguageName;
}

// The rows of a tree in order.
std::vector<TLangsData*> Rows(TBaseVirtualTree& Tree) {
    // The pointers lead into the tree's own node data, so they must be fetched again after a
    // reload.
    std::vector<TLangsData*> Result;
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        Result.push_back(Tree.GetNodeData<TLangsData>(Node));
    return Result;
}

// Whether Png shows exactly the picture of the resource Name.
bool IsPictureOf(TPngImage* Png, const String& Name) {
    TPngImage Expected;
    Expected.LoadFromResourceName(GetModuleHandleW(nullptr), Name);
    // The sizes have to agree before the loops, which read Png within the bounds of Expected. A
    // missing image counts as a mismatch.
    if (!Png || Png->Width() != Expected.Width() || Png->Height() != Expected.Height() ||
        Png->Header().ColorType != Expected.Header().ColorType)
        return false;
    for (int32_t Y = 0; Y < Expected.Height(); ++Y) {
        if (!std::equal(Expected.AlphaScanline(Y), Expected.AlphaScanline(Y) + Expected.Width(), Png->AlphaScanline(Y)))
            return false;
        for (int32_t X = 0; X < Expected.Width(); ++X)
            if (Png->Pixels(X, Y) != Expected.Pixels(X, Y)) return false;
    }
    return true;
}

// A failed ASSERT leaves only this function, which keeps the index into C.Rows in range; the
// caller goes on with its next check.
void ExpectFlags(TPngImageList& List, const TLoadCase& C) {
    ASSERT_EQ(List.Count(), static_cast<int32_t>(C.Rows.size())) << C.What;
    // The list's width picks the resource: a 16-pixel list showing us is compared with
    // png4x3_16_us.
    const String Prefix = L"png4x3_" + IntToStr(List.Width()) + L"_";
    for (int32_t I = 0; I < List.Count(); ++I) {
        const TRowExpected& Expected = C.Rows[static_cast<size_t>(I)];
        EXPECT_EQ(List.GetImageName(I), Expected.FlagName) << C.What << ", flag " << I;
        EXPECT_TRUE(IsPictureOf(List.PngImages()->Items(I)->PngImage(), Prefix + Expected.Picture))
            << C.What << ", flag " << I << " at " << List.Width();
    }
    // The cases ask in mixed case (US, gb, De) although the items have lower-case names, and where
    // two items share a name the first must be found.
    EXPECT_EQ(List.FindIndexByName(C.Find), C.FoundAt) << C.What;
}

// Reloading stands for the rebuild after a DPI change: every tree and list
// holds one row or item per layout afterwards, not two.
TEST_F(KeyboardLayouts, EachLayoutGetsItsRowsColoursAndFlags) {
    // Without an entry the border colour goes by position: green, red, aqua, fuchsia, yellow,
    // blue, then black from the seventh layout on. Hence two layouts of the same locale still
    // differ, green and red, while their font colour, looked up by country, is the same.
    const TLoadCase Cases[] = {
        {"one layout", {0x04090409}, {}, {DefaultRow(L"EN/US/ENU/English (United States)", Green, L"us")}, L"US", 0},
        {"nine layouts, a border entry for the eighth only",
         {0x04090409, 0x04070407, 0x040C040C, 0x04190419, 0x04110411, 0x04150415, 0x04220422, 0x08090809, 0x0C0A0C0A},
         {{&TSettings::SL_Lang_DesktopBorder_Color, L"GB=123456"}},
         {DefaultRow(L"EN/US/ENU/English (United States)", Green, L"us"),
          DefaultRow(L"DE/DE/DEU/German (Germany)", Red, L"de"), DefaultRow(L"FR/FR/FRA/French (France)", Aqua, L"fr"),
          DefaultRow(L"RU/RU/RUS/Russian (Russia)", Fuchsia, L"ru"),
          DefaultRow(L"JA/JP/JPN/Japanese (Japan)", Yellow, L"jp"),
          DefaultRow(L"PL/PL/PLK/Polish (Poland)", Blue, L"pl"),
          DefaultRow(L"UK/UA/UKR/Ukrainian (Ukraine)", Black, L"ua"),
          DefaultRow(L"EN/GB/ENG/English (United Kingdom)", 0x563412, L"gb"),
          DefaultRow(L"ES/ES/ESN/Spanish (Spain)", Black, L"es")},
         L"gb",
         7},
        {"two layouts of one locale take the first entry of their country",
         {0x04090409, 0xF0020409},
         {{&TSettings::SL_Lang_Color_Font, L"us=010203"},
          {&TSettings::SL_Lang_Color_Font, L"US=040506"},
          {&TSettings::MouseIndicator_SL_Lang_Color_Background, L"US=0A0B0C"}},
         {{L"EN/US/ENU/English (United States)", 0x030201, DesktopBlue, Green, Black, 0x0C0B0A, L"us", L"us"},
          {L"EN/US/ENU/English (United States)", 0x030201, DesktopBlue, Red, Black, 0x0C0B0A, L"us", L"us"}},
         L"us",
         0},
        {"countries without a flag show the XX flag; what a locale lacks is the previous layout's",
         {0x00020002, 0x00010001, 0x04070407, 0x00020002},
         {},
         {DefaultRow(L"QQ//QQS/Stateless", Green, L"", L"xx"), DefaultRow(L"QQ/ZZ/QQZ/Nowhere", Red, L"zz", L"xx"),
          DefaultRow(L"DE/DE/DEU/German (Germany)", Aqua, L"de"), DefaultRow(L"QQ/DE/QQS/Stateless", Fuchsia, L"de")},
         L"DE",
         2},
        {"a malformed colour gives its row the tree's default",
         {0x04090409, 0x04070407},
         {{&TSettings::SL_Lang_Color_Font, L"US=GGHHII"},
          {&TSettings::SL_Lang_Color_Font, L"DE=102030"},
          {&TSettings::SL_Lang_DesktopBorder_Color, L"US=#12"},
          {&TSettings::SL_Lang_DesktopBorder_Color, L"DE=405060"},
          {&TSettings::MouseIndicator_SL_Lang_Color_Background, L"DE=1 2 3 "},
          {&TSettings::MouseIndicator_SL_Lang_Color_Font, L"DE=708090"}},
         {DefaultRow(L"EN/US/ENU/English (United States)", Green, L"us"),
          {L"DE/DE/DEU/German (Germany)", 0x302010, DesktopBlue, 0x605040, 0x908070, MouseCream, L"de", L"de"}},
         L"De",
         1},
    };
    for (const TLoadCase& C : Cases) {
        // Settings lives through all the cases, so entries left from one would colour the rows of
        // the next.
        for (TColorList List : {&TSettings::SL_Lang_DesktopBorder_Color, &TSettings::SL_Lang_Color_Font,
                                &TSettings::SL_Lang_Color_Background, &TSettings::MouseIndicator_SL_Lang_Color_Font,
                                &TSettings::MouseIndicator_SL_Lang_Color_Background})
            (Settings.*List)->Clear();
        // Added in table order, which the case with both us= and US= relies on: the first one
        // wins, giving 0x030201.
        for (const TEntry& E : C.Entries) (Settings.*(E.List))->Add(E.Text);
        Fake.Layouts.clear();
        for (uintptr_t L : C.Layouts) Fake.Layouts.push_back(Layout(L));

        Main.LoadKeyboardLayouts();
        // The second load must also start afresh: in the case that ends with country DE, the first
        // row is still expected without a country, and the border colours begin at green again.
        Main.LoadKeyboardLayouts();

        const auto Desktop = Rows(*Main.vstLang_DesktopIndicator);
        const auto Border = Rows(*Main.vstLang_DesktopBorder);
        const auto Mouse = Rows(*Main.vstLang_MouseIndicator);
        // The loop below indexes all three vectors by C.Rows, so a wrong size has to end the test
        // here.
        ASSERT_EQ(Desktop.size(), C.Rows.size()) << C.What;
        ASSERT_EQ(Border.size(), C.Rows.size()) << C.What;
        ASSERT_EQ(Mouse.size(), C.Rows.size()) << C.What;
        for (size_t I = 0; I < C.Rows.size(); ++I) {
            const TRowExpected& E = C.Rows[I];
            for (const TLangsData* Row : {Desktop[I], Border[I], Mouse[I]})
                EXPECT_EQ(Names(*Row), E.Names) << C.What << ", row " << I;
            EXPECT_EQ(Desktop[I]->FontColor, E.Font) << C.What << ", row " << I;
            EXPECT_EQ(Desktop[I]->BackgroundColor, E.Background) << C.What << ", row " << I;
            EXPECT_EQ(Border[I]->BorderColor, E.Border) << C.What << ", row " << I;
            EXPECT_EQ(Mouse[I]->FontColor, E.MouseFont) << C.What << ", row " << I;
            EXPECT_EQ(Mouse[I]->BackgroundColor, E.MouseBackground) << C.What << ", row " << I;
        }
        ExpectFlags(*DM->IL_Flag16, C);
        ExpectFlags(*DM->IL_Flag25, C);
    }
}

TEST_F(KeyboardLayouts, AListThatChangesWhileReadIsAnErrorAndLeavesEverythingCleared) {
    // A good load comes first, so that the zero counts at the end show rows and flags being
    // removed, not merely never added.
    Fake.Layouts = {Layout(0x04090409), Layout(0x04070407)};
    Main.LoadKeyboardLayouts();
    ASSERT_EQ(Main.vstLang_DesktopIndicator->RootNodeCount(), 2u);

    // Asked with a count of 0 the fake answers 2, but the read itself drops a layout and copies
    // only 1.
    Fake.ChangesWhileRead = true;
    try {
        Main.LoadKeyboardLayouts();
        // ADD_FAILURE records the failure without leaving the test, so the counts below are
        // checked even when nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message, L"Error loading keyboard layout list");
    }
    for (TBaseVirtualTree* Tree :
         {Main.vstLang_DesktopIndicator, Main.vstLang_DesktopBorder, Main.vstLang_MouseIndicator})
        EXPECT_EQ(Tree->RootNodeCount(), 0u);
    EXPECT_EQ(DM->IL_Flag16->Count(), 0);
    EXPECT_EQ(DM->IL_Flag25->Count(), 0);
}

}  // namespace
