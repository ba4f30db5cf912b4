// The built-in skins: what each fills, the derivations between components,
// the colours blended from the system colours, and their registration.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "TestStyle.h"
#include "SkinOf.h"
#include "skins/DefaultSkins.h"

namespace {

using TSkinPtr = std::unique_ptr<TSkSkinOptions>;

// The palettes, which only the fill reads.
class TOffice2003Probe : public TSkOffice2003Skin {
public:
    using TSkOffice2003Skin::FColors;
};
template <class T>
class TOffice2007Probe : public T {
public:
    using T::FColors;
};

struct TSkinCase {
    const wchar_t* Name;
    TSkSkinOptionsClass Class;
    int Column;  // of the table of filled states
    bool OfficeIcons, OfficeMenu, OfficeStatusBar;
};

// In registration order.
const TSkinCase Skins[] = {
    {L"Aluminum", CreateSkinOf<TSkAluminumSkin>, 0, false, false, false},
    {L"Athen", CreateSkinOf<TSkAthenSkin>, 1, false, false, false},
    {L"Dream", CreateSkinOf<TSkDreamSkin>, 2, false, false, false},
    {L"Eos", CreateSkinOf<TSkEosSkin>, 3, false, false, false},
    {L"Human", CreateSkinOf<TSkHumanSkin>, 4, false, false, false},
    {L"Leopard", CreateSkinOf<TSkLeopardSkin>, 5, false, false, false},
    {L"Xito", CreateSkinOf<TSkXitoSkin>, 6, false, false, false},
    {L"Office XP", CreateSkinOf<TSkOfficeXPSkin>, 7, true, true, true},
    {L"Office 2003", CreateSkinOf<TSkOffice2003Skin>, 8, false, true, false},
    {L"Office 2007 Blue", CreateSkinOf<TSkOffice2007BlueSkin>, 9, false, true, false},
    {L"Office 2007 Black", CreateSkinOf<TSkOffice2007BlackSkin>, 9, false, true, false},
    {L"Office 2007 Silver", CreateSkinOf<TSkOffice2007SilverSkin>, 9, false, true, false},
};

const TSkinCase& SkinNamed(const std::wstring& Name) {
    for (const TSkinCase& Skin : Skins)
        if (Name == Skin.Name) return Skin;
    throw std::out_of_range("no such skin");
}

TSkinPtr MakeSkin(const std::wstring& Name) { return TSkinPtr(SkinNamed(Name).Class()); }

// The states each skin leaves not reset, by component; columns Aluminum,
// Athen, Dream, Eos, Human, Leopard, Xito, Office XP, Office 2003, Office
// 2007. Components not listed are empty in every skin.
const char* const Bars[10] = {"N", "N", "N", "N", "N", "N", "N", "N", "N", "N"};
const std::map<TSkSkinComponentsType, std::array<const char*, 10>> FilledStates = {
    {skncDock, std::to_array(Bars)},
    {skncDockablePanel, std::to_array(Bars)},
    {skncDockablePanelTitleBar, std::to_array(Bars)},
    {skncPanel, std::to_array(Bars)},
    {skncPopup, std::to_array(Bars)},
    {skncSeparator, std::to_array(Bars)},
    {skncSplitter, std::to_array(Bars)},
    {skncStatusBar, std::to_array(Bars)},
    {skncStatusBarGrip, std::to_array(Bars)},
    {skncTabBackground, std::to_array(Bars)},
    {skncToolbarGrip, std::to_array(Bars)},
    {skncWindow, std::to_array(Bars)},
    {skncWindowTitleBar, std::to_array(Bars)},
    {skncGutter, {"", "", "", "", "", "", "", "N", "N", "N"}},
    {skncMenuBar, {"N", "N", "N", "N", "N", "", "N", "N", "", ""}},
    {skncOpenToolbarItem, {"N", "N", "N", "", "", "", "", "N", "N", ""}},
    {skncToolbar, {"N", "N", "N", "N", "N", "", "N", "N", "N", ""}},
    {skncMenuBarItem, {"HPCX", "HPCX", "HPCX", "NDHPCX", "HPCX", "HPCX", "HPCX", "HPCX", "HPCX", "HPCX"}},
    {skncMenuItem, {"HPCX", "HPCX", "HPCX", "NDHPCX", "HCX", "HCX", "HPCX", "HPCX", "HPCX", "HPCX"}},
    {skncToolbarItem, {"HPCX", "HPCX", "HPCX", "NDHPCX", "HPCX", "DHPCX", "HPCX", "HPCX", "HPCX", "HPCX"}},
    {skncButton, {"NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX"}},
    {skncCheckBox,
     {"NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX"}},
    {skncRadioButton,
     {"NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX", "NDHPCX"}},
    {skncEditButton, {"DHPCX", "HPCX", "HPCX", "NDHPCX", "HP", "HPCX", "DHPCX", "NHPCX", "NHPCX", "HPCX"}},
    {skncEditFrame, {"NDH", "NDH", "NDH", "NDH", "NDH", "NDH", "NDH", "NDH", "NDH", "NDH"}},
    {skncHeader, {"NHP", "NHP", "NH", "NH", "NH", "NHP", "NH", "NH", "NH", "NH"}},
    {skncListItem, {"HCX", "HCX", "HCX", "HCX", "HCX", "HCX", "HCX", "HCX", "HCX", "HCX"}},
    {skncProgressBar, {"NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH"}},
    {skncTrackBar, {"NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH", "NH"}},
    {skncTab, {"HPCX", "HCX", "HCX", "NHCX", "NDHCX", "NDHCX", "HPCX", "HCX", "HCX", "HCX"}},
    {skncTrackBarButton, {"NP", "NP", "NP", "NP", "NP", "NP", "NP", "NP", "NP", "NP"}},
};

// The states a skin fills, as letters.
std::string Filled(const TSkSkinOptions& Skin, TSkSkinComponentsType Component) {
    // A component of the Normal state alone answers with it for every state.
    const int States = SkinComponents[Component].StateMask == 1 ? 1 : SkinStateCount;
    std::string Result;
    for (int State = 0; State < States; ++State)
        if (!Skin.Options(Component, TSkSkinStatesType(State))->IsEmpty()) Result += "NDHPCX"[State];
    return Result;
}

// Runs with a skin other than "Default" current, so that the switches read
// as a skin sets them.
class DefaultSkinsTest : public StyledTest {
protected:
    void SetUp() override {
        StyledTest::SetUp();
        CurrentSkin()->SetSkinName(L"Any");
    }
};

TEST_F(DefaultSkinsTest, EachSkinFillsItsStatesAndSwitches) {
    for (const TSkinCase& Case : Skins) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Name)));
        const TSkinPtr Skin(Case.Class());
        EXPECT_EQ(Skin->SkinName(), Case.Name);
        EXPECT_EQ(Skin->OfficeIcons(), Case.OfficeIcons);
        EXPECT_EQ(Skin->OfficeMenu(), Case.OfficeMenu);
        EXPECT_EQ(Skin->OfficeStatusBar(), Case.OfficeStatusBar);
        EXPECT_EQ(Skin->ColorBtnFace(), clBtnFace);
        EXPECT_EQ(Skin->FloatingWindowBorderSize(), 4);
        EXPECT_EQ(Skin->SkinAuthor(), L"");
        for (int C = 0; C < SkinComponentCount; ++C) {
            const auto Component = TSkSkinComponentsType(C);
            const auto Row = FilledStates.find(Component);
            EXPECT_EQ(Filled(*Skin, Component), Row == FilledStates.end() ? "" : Row->second[Case.Column])
                << SkinComponents[C].Name;
        }
    }
}

// A body or borders entry as the skin's tables hold it.
struct TEntryCase {
    const wchar_t* Skin;
    TSkSkinComponentsType Component;
    TSkSkinStatesType State;
    bool Borders;
    int32_t Kind;
    TColor C1, C2, C3 = clNone, C4 = clNone;
};

void ExpectEntry(const TSkSkinOptions& Skin, const TEntryCase& Case) {
    const TSkSkinOptionCategory* Category = Skin.Options(Case.Component, Case.State);
    const TSkSkinOptionEntry* Entry = Case.Borders ? Category->Borders() : Category->Body();
    SCOPED_TRACE(testing::Message() << testing::PrintToString(String(Case.Skin)) << " "
                                    << SkinComponents[Case.Component].Name << " state " << int(Case.State)
                                    << (Case.Borders ? " borders" : " body"));
    EXPECT_EQ(Entry->SkinType(), Case.Kind);
    EXPECT_EQ(Entry->Color1(), Case.C1);
    EXPECT_EQ(Entry->Color2(), Case.C2);
    EXPECT_EQ(Entry->Color3(), Case.C3);
    EXPECT_EQ(Entry->Color4(), Case.C4);
}

TEST(DefaultSkins, SignatureRowsHoldTheirKindsAndColours) {
    const TEntryCase Cases[] = {
        {L"Aluminum", skncDock, sknsNormal, false, 0, 0xFFFFFF, clNone},
        {L"Aluminum", skncMenuBar, sknsNormal, true, 2, 0xFFFFFF, 0x7F7F7F},
        {L"Aluminum", skncMenuItem, sknsPushed, false, 0, 0xDFDAD9, clNone},
        {L"Aluminum", skncTab, sknsChecked, true, 1, 0xBFB4B2, 0xBFB4B2},
        {L"Aluminum", skncRadioButton, sknsHotTrack, false, 0, 0xECE9E8, clNone},
        {L"Aluminum", skncButton, sknsDisabled, false, 1, 0xEFEFEF, 0xD1D1D1},
        {L"Aluminum", skncButton, sknsHotTrack, true, 1, 0xBABABA, 0xBABABA, 0xF8F8F8, 0xD6D6D6},
        {L"Aluminum", skncEditButton, sknsCheckedAndHotTrack, true, 1, 0x9F9F9F, 0x9F9F9F, 0xC7C7C7, 0xF7F7F7},
        {L"Aluminum", skncPanel, sknsNormal, true, 2, 0xBFB4B2, 0xBFB4B2, 0xFFFFFF, 0xFFFFFF},
        {L"Athen", skncDock, sknsNormal, false, 0, 0xE0E0E0, clNone},
        {L"Athen", skncToolbar, sknsNormal, false, 3, 0xF8F8F8, 0xD8D8D8, 0xF0F0F0, 0xF8F8F8},
        {L"Athen", skncMenuBar, sknsNormal, true, 1, 0xFFFFFF, 0xB0B0B0},
        {L"Athen", skncToolbarItem, sknsHotTrack, false, 3, 0xFFF8F0, 0xE0B080, 0xF0E870, 0xFFFFB0},
        {L"Athen", skncEditButton, sknsHotTrack, true, 1, 0xDAB370, 0xDAB370},
        {L"Dream", skncToolbar, sknsNormal, false, 1, 0xFFFFFF, 0xDDD9D2},
        {L"Dream", skncToolbar, sknsNormal, true, 2, 0xFFFFFF, 0xB0B0B0},
        {L"Dream", skncMenuBarItem, sknsHotTrack, false, 1, 0xFFFFFF, 0xE5E2DB},
        {L"Dream", skncCheckBox, sknsHotTrack, true, 1, 0x909090, 0x909090},
        {L"Eos", skncDock, sknsNormal, false, 0, 0x809090, clNone},
        {L"Eos", skncMenuBar, sknsNormal, true, 0, 0x838C8C, 0x5A6666},
        {L"Eos", skncToolbarItem, sknsHotTrack, false, 0, 0x5F6D6D, clNone},
        {L"Eos", skncMenuItem, sknsHotTrack, true, 0, 0x94A0A0, 0x94A0A0},
        {L"Human", skncDock, sknsNormal, false, 0, 0xE7EBEF, clNone},
        {L"Human", skncToolbar, sknsNormal, true, 0, 0xFFFFFF, 0xB7C1CB},
        {L"Human", skncButton, sknsHotTrack, false, 5, 0xFFFFFF, 0xEDF0F3, 0xE2E7EC, 0xE7EBEF},
        {L"Human", skncToolbarItem, sknsHotTrack, true, 2, 0x1E4B8F, 0x1E4B8F, 0x1975FF, 0x1975FF},
        {L"Leopard", skncDock, sknsNormal, false, 1, 0xCFCFCF, 0x999797},
        {L"Leopard", skncToolbarItem, sknsHotTrack, false, 1, 0xFFFFFF, 0xA8A8A8},
        {L"Leopard", skncToolbarItem, sknsHotTrack, true, 2, 0x848484, 0x848484},
        {L"Xito", skncMenuBar, sknsNormal, false, 5, 0xFFFFFF, 0xF2F2F2, 0xEAEAEA, 0xEFEFEF},
        {L"Xito", skncToolbar, sknsNormal, true, 2, 0xFFFFFF, 0xB0B0B0},
        {L"Xito", skncMenuItem, sknsHotTrack, false, 0, 0xE0E0E0, clNone},
        {L"Xito", skncTab, sknsHotTrack, true, 2, 0xA0A0A0, 0xA0A0A0},
        {L"Office XP", skncPanel, sknsNormal, false, 1, clBtnFace, 0xFFFFFF},
        {L"Office XP", skncPanel, sknsNormal, true, 2, 0x808080, 0x808080, 0xB0D4DF, 0xFFFFFF},
        {L"Office XP", skncMenuBar, sknsNormal, true, 2, clBtnFace, clBtnFace},
        {L"Office XP", skncTab, sknsChecked, true, 0, clBtnShadow, clBtnShadow},
        {L"Office XP", skncCheckBox, sknsCheckedAndHotTrack, true, 0, clHighlight, clHighlight},
        {L"Office XP", skncStatusBarGrip, sknsNormal, false, 0, clBtnShadow, 0xFFFFFF},
        {L"Office 2003", skncMenuBarItem, sknsChecked, true, 0, clHighlight, clHighlight},
        {L"Office 2003", skncMenuItem, sknsCheckedAndHotTrack, true, 0, clNone, clNone, clHighlight, clHighlight},
        {L"Office 2003", skncRadioButton, sknsHotTrack, true, 0, clHighlight, clHighlight},
        {L"Office 2007 Black", skncMenuBarItem, sknsHotTrack, false, 7, 0xDBFDFF, 0x95E7FF, 0x4CD7FF, 0x96E7FF},
        {L"Office 2007 Silver", skncEditButton, sknsHotTrack, true, 1, 0x9BCFDD, 0x9BCFDD, 0xD2FBFF, 0xB3FAFF},
        {L"Office 2007 Blue", skncButton, sknsPushed, false, 7, 0x70BAFC, 0x59A5F3, 0x388FEF, 0x64CDFD},
        {L"Office 2007 Blue", skncMenuItem, sknsCheckedAndHotTrack, true, 1, 0x65818E, 0xAEBDC3, 0x66C1FA, 0x66C1FA},
        {L"Office 2007 Black", skncCheckBox, sknsChecked, false, 7, 0xA8D6FE, 0x61AFFC, 0x329BFB, 0xACF0FF},
        {L"Office 2007 Black", skncTrackBarButton, sknsNormal, false, 7, 0xA8D6FE, 0x61AFFC, 0x329BFB, 0xACF0FF},
        {L"Office 2007 Silver", skncTrackBarButton, sknsPushed, true, 1, 0x65818E, 0xAEBDC3, 0x66C1FA, 0x66C1FA},
        {L"Office 2007 Blue", skncTab, sknsCheckedAndHotTrack, false, 7, 0xDBFDFF, 0x95E7FF, 0x4CD7FF, 0x96E7FF},
        {L"Office 2007 Blue", skncTabBackground, sknsNormal, false, 1, 0xFEF9F6, 0xFBE7D9},
        {L"Office 2007 Blue", skncTabBackground, sknsNormal, true, 1, 0xEDC4A5, 0xEDC4A5, 0xFEF6ED, 0xFEF6ED},
        {L"Office 2007 Silver", skncWindowTitleBar, sknsNormal, false, 7, 0xEBE8E7, 0xC2B7B1, 0xB6AFA9, 0xCEC9C7},
        {L"Office 2007 Black", skncSplitter, sknsNormal, false, 7, 0xDDD8D5, 0xCFC6C1, 0xC5BBB4, 0xEAEAEA},
        {L"Office 2007 Blue", skncWindow, sknsNormal, true, 0, 0x825A3B, 0xE1C6B1, 0xF7D9C2, 0xE1C6B1},
        {L"Office 2007 Blue", skncGutter, sknsNormal, false, 0, 0xEEEEE9, clNone},
        {L"Office 2007 Blue", skncPopup, sknsNormal, true, 0, 0xC0C0C0, 0xC0C0C0},
    };
    for (const TEntryCase& Case : Cases) ExpectEntry(*MakeSkin(Case.Skin), Case);
}

TEST(DefaultSkins, TextColoursAreTheSkinsOwnOrNone) {
    const struct {
        const wchar_t* Skin;
        TSkSkinComponentsType Component;
        TSkSkinStatesType State;
        TColor Text;
    } Cases[] = {
        {L"Aluminum", skncWindowTitleBar, sknsNormal, clNone},
        {L"Human", skncWindowTitleBar, sknsNormal, 0xFFFFFF},
        {L"Human", skncTab, sknsHotTrack, clNone},
        {L"Leopard", skncMenuItem, sknsCheckedAndHotTrack, 0xFFFFFF},
        {L"Leopard", skncMenuItem, sknsChecked, clNone},
        {L"Leopard", skncToolbarItem, sknsDisabled, 0x89736D},
        {L"Leopard", skncToolbarItem, sknsHotTrack, clNone},
        {L"Leopard", skncMenuBarItem, sknsPushed, 0xFFFFFF},
        {L"Office XP", skncEditButton, sknsPushed, clHighlightText},
        {L"Office XP", skncToolbarItem, sknsPushed, clNone},
        {L"Office 2003", skncWindowTitleBar, sknsNormal, clBtnHighlight},
        {L"Office 2007 Black", skncStatusBar, sknsNormal, 0xFFFFFF},
        {L"Office 2007 Black", skncDockablePanelTitleBar, sknsNormal, 0xFFFFFF},
        {L"Office 2007 Black", skncWindowTitleBar, sknsNormal, 0xFFFFFF},
        {L"Office 2007 Blue", skncStatusBar, sknsNormal, clNone},
        {L"Office 2007 Silver", skncWindowTitleBar, sknsNormal, clNone},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MakeSkin(Case.Skin)->Options(Case.Component, Case.State)->TextColor(), Case.Text)
            << testing::PrintToString(String(Case.Skin)) << " " << SkinComponents[Case.Component].Name << " state "
            << int(Case.State);
}

// ---- Derivations -----------------------------------------------------------------

void ExpectSameCategory(const TSkSkinOptionCategory* Actual, const TSkSkinOptionCategory* Expected) {
    for (auto [A, E] : {std::pair{Actual->Body(), Expected->Body()}, {Actual->Borders(), Expected->Borders()}}) {
        EXPECT_EQ(A->SkinType(), E->SkinType());
        EXPECT_EQ(A->Color1(), E->Color1());
        EXPECT_EQ(A->Color2(), E->Color2());
        EXPECT_EQ(A->Color3(), E->Color3());
        EXPECT_EQ(A->Color4(), E->Color4());
    }
    EXPECT_EQ(Actual->TextColor(), Expected->TextColor());
}

TEST(DefaultSkins, LeopardsCheckBoxIsACopyOfItsButton) {
    const TSkinPtr Skin = MakeSkin(L"Leopard");
    for (int State = 0; State < SkinStateCount; ++State) {
        SCOPED_TRACE(State);
        ExpectSameCategory(Skin->Options(skncCheckBox, TSkSkinStatesType(State)),
                           Skin->Options(skncButton, TSkSkinStatesType(State)));
        ExpectSameCategory(Skin->Options(skncRadioButton, TSkSkinStatesType(State)),
                           Skin->Options(skncButton, TSkSkinStatesType(State)));
    }
}

TEST(DefaultSkins, XitosEditButtonIsItsButtonWithSquareCornersAndNoNormalLook) {
    const TSkinPtr Skin = MakeSkin(L"Xito");
    EXPECT_TRUE(Skin->Options(skncEditButton, sknsNormal)->IsEmpty());
    for (TSkSkinStatesType State : {sknsDisabled, sknsHotTrack, sknsPushed, sknsChecked, sknsCheckedAndHotTrack}) {
        SCOPED_TRACE(int(State));
        const TSkSkinOptionCategory* EditButton = Skin->Options(skncEditButton, State);
        const TSkSkinOptionCategory* Button = Skin->Options(skncButton, State);
        EXPECT_EQ(Button->Borders()->SkinType(), 2);
        EXPECT_EQ(EditButton->Borders()->SkinType(), 0);
        EditButton->Borders()->SetSkinType(2);
        ExpectSameCategory(EditButton, Button);
    }
}

// The list items of every skin: the source as it is when checked, brightened
// when hot, darkened when checked and hot.
TEST(DefaultSkins, ListItemsAreOneCategoryBrightenedAndDarkened) {
    const struct {
        const wchar_t* Skin;
        TSkSkinComponentsType Source;
        int32_t Brighten, Darken;
    } Cases[] = {
        {L"Aluminum", skncToolbarItem, 20, 20},    {L"Athen", skncToolbarItem, 30, 30},
        {L"Dream", skncToolbarItem, 20, 20},       {L"Eos", skncToolbarItem, 30, 30},
        {L"Human", skncMenuBarItem, 20, 20},       {L"Leopard", skncButton, 30, 20},
        {L"Xito", skncButton, 20, 20},             {L"Office XP", skncToolbarItem, 20, 20},
        {L"Office 2003", skncToolbarItem, 20, 20}, {L"Office 2007 Blue", skncToolbarItem, 10, 10},
        {L"Office 2007 Black", skncToolbarItem, 10, 10},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(String(Case.Skin)));
        const TSkinPtr Skin = MakeSkin(Case.Skin);
        const TSkSkinOptionCategory* Source = Skin->Options(Case.Source, sknsHotTrack);
        ExpectSameCategory(Skin->Options(skncListItem, sknsChecked), Source);
        for (auto [State, Amount] : {std::pair{sknsHotTrack, Case.Brighten}, {sknsCheckedAndHotTrack, -Case.Darken}}) {
            TSkSkinOptionCategory Expected;
            Expected.Assign(const_cast<TSkSkinOptionCategory*>(Source));
            Expected.Body()->Lighten(Amount);
            Expected.Borders()->Lighten(Amount);
            ExpectSameCategory(Skin->Options(skncListItem, State), &Expected);
        }
    }
}

TEST(DefaultSkins, AluminumsHotListItemClampsItsBlueChannel) {
    const TSkinPtr Skin = MakeSkin(L"Aluminum");
    EXPECT_EQ(Skin->Options(skncListItem, sknsHotTrack)->Body()->Color1(), 0xFFFDFC);
    EXPECT_EQ(Skin->Options(skncListItem, sknsChecked)->Body()->Color1(), 0xECE9E8);
    EXPECT_EQ(Skin->Options(skncListItem, sknsCheckedAndHotTrack)->Body()->Color1(), 0xD8D5D4);
    EXPECT_EQ(Skin->Options(skncListItem, sknsCheckedAndHotTrack)->Borders()->Color1(), 0xABA09E);
}

using EosTextTest = DefaultSkinsTest;

TEST_F(EosTextTest, ItemTextIsTheSkinsOwnUnderTheSkin) {
    const TSkinPtr Skin = MakeSkin(L"Eos");
    ASSERT_EQ(GlobalSkinManager()->GetSkinType(nullptr), sknSkin);
    const struct {
        TSkSkinComponentsType Component;
        TSkSkinStatesType State;
        TColor Text;
    } Cases[] = {
        {skncToolbarItem, sknsNormal, 0xEEEEEE},    {skncToolbarItem, sknsPushed, 0x000000},
        {skncMenuItem, sknsPushed, 0x68CAE6},       {skncMenuItem, sknsCheckedAndHotTrack, 0x68CAE6},
        {skncMenuBarItem, sknsDisabled, 0x99A8AC},  {skncEditButton, sknsNormal, 0x000000},
        {skncEditButton, sknsChecked, 0xEEEEEE},    {skncButton, sknsPushed, 0xEEEEEE},
        {skncListItem, sknsChecked, 0x68CAE6},      {skncTab, sknsCheckedAndHotTrack, 0x68CAE6},
        {skncTrackBar, sknsNormal, 0x5A6666},       {skncWindowTitleBar, sknsNormal, 0xEEEEEE},
        {skncStatusBar, sknsNormal, 0xEEEEEE},  // falls back to the toolbar item's
        {skncHeader, sknsPushed, clBtnText},        // a state the header has no colour for
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Skin->GetTextColor(nullptr, Case.Component, Case.State), Case.Text)
            << SkinComponents[Case.Component].Name << " state " << int(Case.State);
}

// ---- Office colours ------------------------------------------------------------------

// Weight per cent of A and the rest of B, channel by channel, rounded.
TColor Mixed(int A, int B, int Weight) {
    const COLORREF CA = GetSysColor(A), CB = GetSysColor(B);
    auto Channel = [&](int Shift) {
        return (int((CA >> Shift) & 0xFF) * Weight + int((CB >> Shift) & 0xFF) * (100 - Weight) + 50) / 100;
    };
    return TColor(RGB(Channel(0), Channel(8), Channel(16)));
}

TEST(Office2003Skin, BlendsItsPaletteFromTheSessionsSystemColours) {
    const auto Skin = MakeSkinOf<TOffice2003Probe>();
    const struct {
        int Entry, A, B, Weight;
    } Cases[] = {
        {1, COLOR_BTNFACE, COLOR_WINDOW, 35},    {2, COLOR_BTNFACE, COLOR_WINDOW, 20},
        {3, COLOR_BTNFACE, COLOR_WINDOW, 95},    {4, COLOR_BTNSHADOW, COLOR_WINDOW, 70},
        {5, COLOR_BTNFACE, COLOR_WINDOW, 62},    {6, COLOR_BTNFACE, COLOR_WINDOW, 15},
        {7, COLOR_BTNFACE, COLOR_BTNSHADOW, 20}, {9, COLOR_BTNTEXT, COLOR_BTNSHADOW, 15},
        {12, COLOR_HIGHLIGHT, COLOR_WINDOW, 50}, {13, COLOR_HIGHLIGHT, COLOR_WINDOW, 50},
        {14, COLOR_HIGHLIGHT, COLOR_WINDOW, 30}, {15, COLOR_HIGHLIGHT, COLOR_WINDOW, 30},
        {16, COLOR_BTNFACE, COLOR_WINDOW, 16},   {17, COLOR_BTNFACE, COLOR_WINDOW, 42},
        {18, COLOR_BTNSHADOW, COLOR_WINDOW, 70}, {19, COLOR_BTNFACE, COLOR_WINDOW, 62},
        {20, COLOR_BTNSHADOW, COLOR_WINDOW, 40}, {22, COLOR_BTNSHADOW, COLOR_WINDOW, 70},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Skin->FColors[Case.Entry], Mixed(Case.A, Case.B, Case.Weight)) << "entry " << Case.Entry;
    // The system colours themselves follow the scheme at every paint.
    EXPECT_EQ(Skin->FColors[0], clBtnFace);
    EXPECT_EQ(Skin->FColors[8], clHighlight);
    EXPECT_EQ(Skin->FColors[21], 0xFFFFFF);
    EXPECT_EQ(Skin->FColors[10], Skin->FColors[11]);
    EXPECT_EQ(Skin->FColors[10], MixColors(clHighlight, MixColors(clBtnFace, clWindow, 50), 10));
    // The checked-and-hot button starts a little brighter than the pushed one.
    EXPECT_EQ(Skin->Options(skncButton, sknsCheckedAndHotTrack)->Body()->Color1(), BrightenColor(Skin->FColors[12], 15));
    EXPECT_EQ(Skin->Options(skncDock)->Body()->Color2(), Skin->FColors[1]);
}

// Changes one system colour for the length of a test.
class TSysColorChange {
public:
    TSysColorChange(int Index, COLORREF Color) : FIndex(Index), FSaved(GetSysColor(Index)) {
        FChanged = SetSysColors(1, &FIndex, &Color) && GetSysColor(Index) == Color;
    }
    ~TSysColorChange() { SetSysColors(1, &FIndex, &FSaved); }
    bool Changed() const { return FChanged; }

private:
    int FIndex;
    COLORREF FSaved;
    bool FChanged = false;
};

TEST(OfficeSkins, ASkinMadeUnderAnotherSchemeBlendsOtherColours) {
    const auto Before = MakeSkinOf<TOffice2003Probe>();
    const TSkinPtr XPBefore = MakeSkin(L"Office XP");
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    {
        TSysColorChange Change(COLOR_BTNFACE, Face ^ 0x305010);
        if (!Change.Changed()) GTEST_SKIP() << "SetSysColors does not change COLOR_BTNFACE";
        const auto After = MakeSkinOf<TOffice2003Probe>();
        const TSkinPtr XPAfter = MakeSkin(L"Office XP");
        EXPECT_NE(After->FColors[1], Before->FColors[1]);
        EXPECT_EQ(After->FColors[1], Mixed(COLOR_BTNFACE, COLOR_WINDOW, 35));
        EXPECT_NE(XPAfter->Options(skncPopup)->Body()->Color1(), XPBefore->Options(skncPopup)->Body()->Color1());
        // Entries that hold the system colour itself do not differ.
        EXPECT_EQ(After->FColors[0], Before->FColors[0]);
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Face);
}

TEST(OfficeXPSkin, BlendsItsColoursFromTheSystemColours) {
    // Per mille from 143 on: 14.3 per cent of a black face over a grey
    // window gives 171, where 14 per cent would give 172.
    TSysColorChange Face(COLOR_BTNFACE, RGB(0, 0, 0)), Window(COLOR_WINDOW, RGB(200, 200, 200));
    if (!Face.Changed() || !Window.Changed()) GTEST_SKIP() << "SetSysColors does not change the colours";
    const TSkinPtr Skin = MakeSkin(L"Office XP");
    EXPECT_EQ(Skin->Options(skncPopup)->Body()->Color1(), 0xABABAB);
    EXPECT_EQ(Skin->Options(skncToolbarItem, sknsHotTrack)->Body()->Color1(),
              BrightenColor(Mixed(COLOR_HIGHLIGHT, COLOR_WINDOW, 30), -15));
    EXPECT_EQ(Skin->Options(skncDock)->Body()->Color1(), clBtnFace);
}

TEST(Office2007Skins, BlackAndSilverShareTheirFramesAndDocks) {
    const auto Black = MakeSkinOf<TOffice2007Probe<TSkOffice2007BlackSkin>>();
    const auto Silver = MakeSkinOf<TOffice2007Probe<TSkOffice2007SilverSkin>>();
    for (int Entry = 0; Entry < 18; ++Entry) {
        const bool Shared = Entry <= 3 || (Entry >= 11 && Entry <= 14);
        EXPECT_EQ(Black->FColors[Entry] == Silver->FColors[Entry], Shared) << "entry " << Entry;
    }
}

TEST(Office2007Skins, AreNamedAfterTheirVariant) {
    EXPECT_EQ(MakeSkinOf<TSkOffice2007BlueSkin>()->SkinName(), L"Office 2007 Blue");
    EXPECT_EQ(MakeSkinOf<TSkOffice2007BlackSkin>()->SkinName(), L"Office 2007 Black");
    EXPECT_EQ(MakeSkinOf<TSkOffice2007SilverSkin>()->SkinName(), L"Office 2007 Silver");
}

// ---- Registration --------------------------------------------------------------------

// The names and classes of the manager's list.
std::map<String, TSkSkinOptionsClass> Registered() {
    std::map<String, TSkSkinOptionsClass> Result;
    for (const auto& [Name, Entry] : GlobalSkinManager()->SkinsList()) Result[Name] = Entry->SkinClass;
    return Result;
}

TEST(DefaultSkins, RegisterEachUnderItsNameAndASecondRegistrationChangesNothing) {
    DefaultSkinsUnitInit();
    const auto First = Registered();
    for (const TSkinCase& Skin : Skins) {
        const auto Found = First.find(Skin.Name);
        ASSERT_NE(Found, First.end()) << testing::PrintToString(String(Skin.Name));
        EXPECT_EQ(Found->second, Skin.Class);
    }
    EXPECT_FALSE(First.contains(L"Office 2007"));
    DefaultSkinsUnitInit();
    EXPECT_EQ(Registered(), First);
}

}  // namespace
