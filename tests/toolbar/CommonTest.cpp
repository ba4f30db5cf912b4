// Caption helpers, small list helpers and the readers of the user's menu
// settings (against a registry key of the test's own).
#include <gtest/gtest.h>

#include <string>

#include "toolbar/Common.h"

namespace {

TEST(CaptionHelpers, AccelMarksAndEndings) {
    struct TCase {
        // Trimmed loses a closing "..." or ":" only when something stands before it, so ":" and
        // "..." alone stay whole. WithoutMarks turns "&&" into one literal ampersand and drops
        // single ones, even at the end of the text.
        String Caption, WithoutMarks, Trimmed, Doubled;
        // 0 when there is no accelerator; a doubled or a trailing ampersand makes none. With
        // several marks the last one wins, so "&Save && E&xit" gives x, and the letter keeps its
        // case.
        Char Accel;
    };
    const TCase Cases[] = {
        {L"&File", L"File", L"&File", L"&&File", L'F'},
        {L"A&&B", L"A&B", L"A&&B", L"A&&&&B", 0},
        {L"Save&", L"Save", L"Save&", L"Save&&", 0},
        {L"&Save && E&xit", L"Save & Exit", L"&Save && E&xit", L"&&Save &&&& E&&xit", L'x'},
        {L"Fish && Chips", L"Fish & Chips", L"Fish && Chips", L"Fish &&&& Chips", 0},
        {L"Open...", L"Open...", L"Open", L"Open...", 0},
        {L"Name:", L"Name:", L"Name", L"Name:", 0},
        {L":", L":", L":", L":", 0},
        {L"...", L"...", L"...", L"...", 0},
        {L"", L"", L"", L"", 0},
    };
    for (const TCase& Case : Cases) {
        const std::string Name(Case.Caption.begin(), Case.Caption.end());
        EXPECT_EQ(RemoveAccelMarks(Case.Caption), Case.WithoutMarks) << Name;
        EXPECT_EQ(TrimCaptionEnding(Case.Caption), Case.Trimmed) << Name;
        EXPECT_EQ(DoubleAmpersands(Case.Caption), Case.Doubled) << Name;
        EXPECT_EQ(FindAccelChar(Case.Caption), Case.Accel) << Name;
    }
}

TEST(ListHelpers, ListsComeAndGoWithTheirItems) {
    // Null stands for the empty list: the first add creates the list, and removing the last item
    // frees it and sets the pointer back to null.
    TList* List = nullptr;
    int A = 0, B = 0;
    EXPECT_TRUE(AddToList(List, &A));
    // A duplicate is refused and not stored twice, which is why one removal of each item empties
    // the list below.
    EXPECT_FALSE(AddToList(List, &A));
    EXPECT_TRUE(AddToFrontOfList(List, &B));
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->Items(0), &B);
    RemoveFromList(List, &A);
    EXPECT_NE(List, nullptr);
    RemoveFromList(List, &B);
    EXPECT_EQ(List, nullptr);
}

// A fresh key under HKEY_CURRENT_USER that stands in for the user's
// settings, deleted with everything below it at the end.
class UserSettingsTest : public testing::Test {
protected:
    UserSettingsTest() {
        // The process id keeps test runs at the same time apart. Tests within one process share
        // the path, and each destructor clears it for the next.
        const String Path = L"Software\\Norvane Tests\\Menu settings " + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, Path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Root, nullptr);
        FPath = Path;
    }
    ~UserSettingsTest() override {
        RegCloseKey(Root);
        RegDeleteTreeW(HKEY_CURRENT_USER, FPath.c_str());
        // RegDeleteKeyW refuses a key that has subkeys, so the common parent stays while another
        // process still has its key there.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Norvane Tests");
    }

    // Sets Name (empty: the default value) of SubKey, creating the key.
    void SetValue(const String& SubKey, const String& Name, DWORD Type, const void* Data, DWORD Size) {
        HKEY Key;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(RegCreateKeyExW(Root, SubKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr), 0);
        RegSetValueExW(Key, Name.empty() ? nullptr : Name.c_str(), 0, Type, static_cast<const BYTE*>(Data), Size);
        RegCloseKey(Key);
    }
    void SetString(const String& SubKey, const String& Name, const String& Value) {
        // The size is in bytes and includes the terminating null, so "250" takes four characters.
        SetValue(SubKey, Name, REG_SZ, Value.c_str(), static_cast<DWORD>((Value.size() + 1) * sizeof(Char)));
    }
    // Makes a key without values, to tell a missing value from a missing key.
    void CreateKey(const String& SubKey) {
        HKEY Key;
        RegCreateKeyExW(Root, SubKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr);
        RegCloseKey(Key);
    }

    HKEY Root = nullptr;

private:
    String FPath;
};

TEST_F(UserSettingsTest, MenuShowDelayFromTheRegistry) {
    const String Desktop = L"Control Panel\\Desktop";
    EXPECT_EQ(ReadMenuShowDelayFromRegistry(Root), 400) << "no key";
    CreateKey(Desktop);
    EXPECT_EQ(ReadMenuShowDelayFromRegistry(Root), 400) << "no value";
    struct TCase {
        String Text;
        int32_t Expected;
    };
    // Text that is no number reads as 0 and not as the default of 400. A negative value comes
    // through unchanged; it is ReadMenuShowDelay, tested below, that answers 0 for one.
    for (const TCase& Case : {TCase{L"250", 250}, TCase{L"0", 0}, TCase{L"abc", 0}, TCase{L"-5", -5}}) {
        SetString(Desktop, L"MenuShowDelay", Case.Text);
        EXPECT_EQ(ReadMenuShowDelayFromRegistry(Root), Case.Expected) << std::string(Case.Text.begin(), Case.Text.end());
    }
    const String Expandable = L"250";
    // The same text under another type: a value that exists but is not REG_SZ gives 0, while a
    // missing one gives 400.
    SetValue(Desktop, L"MenuShowDelay", REG_EXPAND_SZ, Expandable.c_str(),
             static_cast<DWORD>((Expandable.size() + 1) * sizeof(Char)));
    EXPECT_EQ(ReadMenuShowDelayFromRegistry(Root), 0) << "not a plain string";
}

TEST_F(UserSettingsTest, MenuSoundFollowsTheSchemesCurrentValue) {
    const String Current = L"AppEvents\\Schemes\\Apps\\.Default\\MenuPopup\\.Current";
    EXPECT_FALSE(IsMenuSoundEnabled(L"MenuPopup", Root)) << "no key";
    CreateKey(Current);
    EXPECT_FALSE(IsMenuSoundEnabled(L"MenuPopup", Root)) << "no value";
    struct TCase {
        String Value;
        bool Expected;
    };
    // Any text that is not empty counts as a sound, whether or not it names a real file: "a.w" is
    // enough.
    for (const TCase& Case : {TCase{L"", false}, TCase{L"a.w", true}, TCase{L"C:\\Media\\menu.wav", true}}) {
        SetString(Current, L"", Case.Value);
        EXPECT_EQ(IsMenuSoundEnabled(L"MenuPopup", Root), Case.Expected)
            << std::string(Case.Value.begin(), Case.Value.end());
    }
    // Only the key for MenuPopup was created, so this alias has none.
    EXPECT_FALSE(IsMenuSoundEnabled(L"MenuCommand", Root)) << "another alias";
}

TEST(MenuShowDelay, FollowsTheSystemAndIsNeverNegative) {
    int32_t Saved = 0;
    if (!SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &Saved, 0))
        GTEST_SKIP() << "SystemParametersInfoW(SPI_GETMENUSHOWDELAY) fails here";
    // The last argument of 0 changes the running system's setting without saving it to the user's
    // profile or announcing the change.
    auto SetSystem = [](int32_t Value) {
        return SystemParametersInfoW(SPI_SETMENUSHOWDELAY, static_cast<UINT>(Value), nullptr, 0);
    };
    // Puts the delay back on every way out, including the return made by GTEST_SKIP inside the
    // loop.
    TFinally Restore([&] { SetSystem(Saved); });
    struct TCase {
        int32_t System;
        int32_t Expected;
    };
    for (const TCase& Case : {TCase{250, 250}, TCase{0, 0}, TCase{-5, 0}, TCase{1234, 1234}}) {
        int32_t Stored = 0;
        // Reads the value back, because a call may succeed without storing it, as could happen
        // with -5. The test then skips, since ReadMenuShowDelay would be judged against a setting
        // that was not made.
        if (!SetSystem(Case.System) || !SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &Stored, 0) ||
            Stored != Case.System)
            GTEST_SKIP() << "SystemParametersInfoW(SPI_SETMENUSHOWDELAY) does not store " << Case.System << " here";
        EXPECT_EQ(ReadMenuShowDelay(), Case.Expected) << "the system's " << Case.System;
    }
}

}  // namespace
