// The Office skins: Office XP and Office 2003 blend their colours from the
// system colours when the skin is made; the three Office 2007 skins share
// one fill from a palette of their own.
#include "skins/DefaultSkins.h"

#include <algorithm>
#include <tuple>

#include "skins/SkinSteps.h"

using namespace SkinSteps;

// ---- Office XP ----------------------------------------------------------------------

namespace {

// The colours of the fill, by role.
enum : int32_t { xpFace, xpPopup, xpBar, xpHot, xpChecked, xpHighlight, xpShadow, xpHighlightText, xpColorCount };

// The steps run in order, and a later one overwrites what an earlier one set. The toolbar item's
// fills come first, because menu bar items, menu items, buttons, check boxes and edit buttons are
// copies of it. The fills that follow a copy change just the states they name, so moving one above
// its copy would lose it. Copies also chain: the radio button is taken from the check box after
// the check box's own two fills, and the menu bar from the finished toolbar.
const TSkinStep OfficeXPSteps[] = {
    Fill(skncDock, N, E(0, Pal(xpFace))),
    Fill(skncDockablePanel, N, E(0, Pal(xpPopup))),
    Fill(skncDockablePanelTitleBar, N, E(0, Pal(xpFace)), E(0, Pal(xpPopup), Pal(xpPopup))),
    Fill(skncGutter, N, E(0, Pal(xpFace))),
    Fill(skncOpenToolbarItem, N, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncPanel, N, E(1, Pal(xpFace), 0xFFFFFF), E(2, 0x808080, 0x808080, 0xB0D4DF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, Pal(xpPopup)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncSeparator, N, E(0, Pal(xpShadow))),
    Fill(skncSplitter, N, E(0, Pal(xpBar))),
    Fill(skncStatusBar, N, E(0, Pal(xpFace))),
    Fill(skncStatusBarGrip, N, E(0, Pal(xpShadow), 0xFFFFFF)),
    Fill(skncTabBackground, N, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncToolbarGrip, N, E(0, Pal(xpShadow), 0xFFFFFF)),
    Fill(skncWindow, N, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow), Pal(xpFace), Pal(xpFace))),
    Fill(skncWindowTitleBar, N, E(0, Pal(xpShadow))),
    Fill(skncToolbar, N, E(0, Pal(xpBar)), E(2, Pal(xpFace), Pal(xpFace))),
    Copy(skncToolbar, skncMenuBar),

    Fill(skncToolbarItem, H | X, E(0, Pal(xpHot)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    Fill(skncToolbarItem, P, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncToolbarItem, C, E(0, Pal(xpChecked)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Copy(skncToolbarItem, skncButton),
    Fill(skncButton, N | D, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N, E(0, 0xFFFFFF), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncCheckBox, D, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),
    Fill(skncEditButton, N, E(0, Pal(xpFace))),
    Fill(skncEditButton, P, E(0, Pal(xpHot)), E(0, Pal(xpHighlight), Pal(xpHighlight)), Pal(xpHighlightText)),

    Fill(skncEditFrame, N, {}, E(1, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncEditFrame, D, {}, E(1, Pal(xpFace), Pal(xpFace))),
    Fill(skncEditFrame, H, {}, E(1, Pal(xpHighlight), Pal(xpHighlight))),
    Fill(skncHeader, N, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncHeader, H, E(0, Pal(xpHot)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    ListItems(skncToolbarItem, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(0, Pal(xpChecked)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    Fill(skncProgressBar, H, E(0, Pal(xpHot)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, H | X, E(0, Pal(xpHot)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncTab, C, E(0, Pal(xpFace)), E(0, Pal(xpShadow), Pal(xpShadow))),
    Fill(skncTrackBarButton, N, E(0, Pal(xpChecked)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
    Fill(skncTrackBarButton, P, E(0, Pal(xpHot)), E(0, Pal(xpHighlight), Pal(xpHighlight))),
};

}  // namespace

// Turns the system colours of the moment into a palette and runs the steps over it. The table
// holds palette indices, not colours, so it can stay constant while the system colours differ:
// Pal(xpBar) is index 2, and the splitter and toolbar thus take whatever is mixed into
// Colors[xpBar] below. The mixes are not redone until this runs again.
void TSkOfficeXPSkin::FillOptions() {
    SetSkinName(L"Office XP");
    // Of the skins defined here, this one alone turns on the Office icons and the Office status
    // bar; the 2003 and 2007 skins set just the Office menu.
    SetOfficeIcons(true);
    SetOfficeMenu(true);
    SetOfficeStatusBar(true);
    // The array has no initial values, so each role in the enum needs an assignment before
    // ApplySkinSteps. A role added before xpColorCount enlarges the array by itself, but its slot
    // stays undefined until it is set here.
    TColor Colors[xpColorCount];
    Colors[xpFace] = clBtnFace;
    Colors[xpPopup] = MixColors(clBtnFace, clWindow, 143);
    Colors[xpBar] = MixColors(clWindow, clBtnFace, 165);
    // The same highlight and window mix as the Office 2003 skin's Hot, here shifted by a further
    // -15.
    Colors[xpHot] = BrightenColor(MixColors(clHighlight, clWindow, 30), -15);
    // Mixed in two stages: face with window first, then the highlight with that result. Office
    // 2003 uses the same expression for its checked items, so the two skins agree here as long as
    // both are changed together.
    Colors[xpChecked] = MixColors(clHighlight, MixColors(clBtnFace, clWindow, 50), 10);
    Colors[xpHighlight] = clHighlight;
    Colors[xpShadow] = clBtnShadow;
    Colors[xpHighlightText] = clHighlightText;
    ApplySkinSteps(this, OfficeXPSteps, Colors);
}

// ---- Office 2003 --------------------------------------------------------------------

namespace {

// After the palette, the start of the button's checked-and-hot gradient.
constexpr int32_t o3HotCheckedButton = std::tuple_size_v<TSkOffice2003Colors>;

// The numbers are positions in the list that FillColors assigns, so both must change together.
// Toolbar items are filled before they are copied, and the fills after a copy adjust the copied
// element. The button is the exception: it has fills of its own with a four-colour border, and its
// last one starts at the extra slot o3HotCheckedButton and ends at Pal(13), where the pushed
// gradient runs from Pal(12) to Pal(13). The check box must be complete before the radio button
// copies it, and likewise the progress bar before the track bar.
const TSkinStep Office2003Steps[] = {
    Fill(skncDock, N, E(2, Pal(0), Pal(1))),
    Fill(skncDockablePanel, N, E(0, Pal(6)), E(0, Pal(3), Pal(3))),
    Fill(skncDockablePanelTitleBar, N, E(1, Pal(2), Pal(3)), E(0, Pal(6), Pal(6))),
    Fill(skncGutter, N, E(2, Pal(2), Pal(3))),
    Fill(skncOpenToolbarItem, N, E(1, Pal(16), Pal(17)), E(0, Pal(7), Pal(7))),
    Fill(skncPanel, N, E(0, Pal(6)), E(2, Pal(22), Pal(22))),
    Fill(skncPopup, N, E(0, Pal(6)), E(0, Pal(7), Pal(7))),
    Fill(skncSeparator, N, E(0, Pal(4), Pal(21))),
    Fill(skncSplitter, N, E(1, Pal(2), Pal(3))),
    Fill(skncStatusBar, N, E(1, Pal(2), Pal(3))),
    Fill(skncStatusBarGrip, N, E(0, Pal(4), Pal(21))),
    Fill(skncTabBackground, N, E(0, Pal(6)), E(0, Pal(22), Pal(22))),
    Fill(skncToolbar, N, E(1, Pal(2), Pal(3)), E(2, Pal(5), Pal(4))),
    Fill(skncToolbarGrip, N, E(0, Pal(4), Pal(21))),
    Fill(skncWindow, N, E(0, Pal(6)), E(0, Pal(9), Pal(9), Pal(9), Pal(9))),
    Fill(skncWindowTitleBar, N, E(0, Pal(9)), {}, clBtnHighlight),

    Fill(skncToolbarItem, H, E(1, Pal(14), Pal(15)), E(0, Pal(8), Pal(8))),
    Fill(skncToolbarItem, P | X, E(1, Pal(12), Pal(13)), E(0, Pal(8), Pal(8))),
    Fill(skncToolbarItem, C, E(1, Pal(10), Pal(11)), E(0, Pal(8), Pal(8))),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Fill(skncMenuItem, C | X, {}, E(0, clNone, clNone, Pal(8), Pal(8))),
    Fill(skncButton, N | D, E(1, Pal(2), Pal(3)), E(1, Pal(18), Pal(18), Pal(19), Pal(20))),
    Fill(skncButton, H, E(1, Pal(14), Pal(15)), E(1, Pal(18), Pal(18), Pal(19), Pal(20))),
    Fill(skncButton, P, E(1, Pal(12), Pal(13)), E(1, Pal(18), Pal(18), Pal(19), Pal(20))),
    Fill(skncButton, C, E(1, Pal(10), Pal(11)), E(1, Pal(18), Pal(18), Pal(19), Pal(20))),
    Fill(skncButton, X, E(1, Pal(o3HotCheckedButton), Pal(13)), E(1, Pal(18), Pal(18), Pal(19), Pal(20))),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N | D, {}, E(0, Pal(22), Pal(22))),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),
    Fill(skncEditButton, N, E(1, Pal(2), Pal(3))),

    Fill(skncEditFrame, N, {}, E(1, Pal(22), Pal(22), Pal(3), Pal(3))),
    Fill(skncEditFrame, D, {}, E(1, Pal(6), Pal(6))),
    Fill(skncEditFrame, H, {}, E(1, Pal(8), Pal(8), Pal(8), Pal(8))),
    Fill(skncHeader, N, E(1, Pal(2), Pal(3)), E(0, Pal(19), Pal(20))),
    Fill(skncHeader, H, E(1, Pal(14), Pal(15)), E(0, Pal(19), Pal(20))),
    ListItems(skncToolbarItem, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(0, Pal(6)), E(0, Pal(22), Pal(22))),
    Fill(skncProgressBar, H, E(0, Pal(0)), E(0, Pal(22), Pal(22))),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, H | X, E(1, Pal(14), Pal(15)), E(0, Pal(22), Pal(22))),
    Fill(skncTab, C, E(0, Pal(6)), E(0, Pal(22), Pal(22))),
    Fill(skncTrackBarButton, N, E(0, Pal(0)), E(0, Pal(22), Pal(22))),
    Fill(skncTrackBarButton, P, E(1, Pal(12), Pal(13)), E(0, Pal(22), Pal(22))),
};

}  // namespace

// Fills the palette by position, 0 to 22, and these positions are what the step table refers to:
// inserting or moving a value shifts the meaning of each Pal number after it. Some mixes are
// repeated on purpose of position: 4, 18 and 22 hold the same colour, as do 5 and 19, but they
// serve different elements and can be changed one at a time.
void TSkOffice2003Skin::FillColors() {
    // Checked, Pushed and Hot each go in twice, as the start and end of a gradient (10 and 11, 12
    // and 13, 14 and 15). With both ends equal the gradient comes out as one flat colour; giving
    // the two slots different values would make it visible without touching the steps.
    const TColor Checked = MixColors(clHighlight, MixColors(clBtnFace, clWindow, 50), 10);
    const TColor Pushed = MixColors(clHighlight, clWindow, 50);
    const TColor Hot = MixColors(clHighlight, clWindow, 30);
    FColors = {
        clBtnFace,
        MixColors(clBtnFace, clWindow, 35),
        MixColors(clBtnFace, clWindow, 20),
        MixColors(clBtnFace, clWindow, 95),
        MixColors(clBtnShadow, clWindow, 70),
        MixColors(clBtnFace, clWindow, 62),
        MixColors(clBtnFace, clWindow, 15),
        MixColors(clBtnFace, clBtnShadow, 20),
        clHighlight,
        MixColors(clBtnText, clBtnShadow, 15),
        Checked,
        Checked,
        Pushed,
        Pushed,
        Hot,
        Hot,
        MixColors(clBtnFace, clWindow, 16),
        MixColors(clBtnFace, clWindow, 42),
        MixColors(clBtnShadow, clWindow, 70),
        MixColors(clBtnFace, clWindow, 62),
        MixColors(clBtnShadow, clWindow, 40),
        0xFFFFFF,
        MixColors(clBtnShadow, clWindow, 70),
    };
}

// Builds the skin in a fixed order: the palette first, then a working copy with one derived colour
// added, then the steps. FColors itself keeps just the palette.
void TSkOffice2003Skin::FillOptions() {
    SetSkinName(L"Office 2003");
    SetOfficeMenu(true);
    FillColors();
    // One slot more than the palette, since the steps also use Pal(o3HotCheckedButton), the index
    // right after the last palette entry.
    TColor Colors[o3HotCheckedButton + 1];
    // This fills all slots but the last, which has no value until the next statement sets it.
    // FillColors must already have run, or the copy would carry the palette's earlier content.
    std::copy(FColors.begin(), FColors.end(), Colors);
    // Derived from entry 12, the start of the pushed gradient, raised by 15. A checked button
    // under the mouse therefore differs from a pushed one by this first colour alone, and follows
    // it when entry 12 changes.
    Colors[o3HotCheckedButton] = BrightenColor(FColors[12], 15);
    ApplySkinSteps(this, Office2003Steps, Colors);
}

// ---- Office 2007 --------------------------------------------------------------------

namespace {

// The three palettes, entry for entry: the dock's gradient (0-3), the
// separators' colours (4, 5), the bars' text (6) and gradient (7-10), the
// frames (11, 12) and gradient (13, 14) of panels and buttons, and the
// window's borders (15-17).
const TSkOffice2007Colors Office2007BlueColors = {
    0xF4E6DB, 0xF0DECF, 0xEDD9C9, 0xFFF2E7, 0xD6AE90, 0xFFFFFF, clNone,   0xF9E6D7, 0xF7D7BF,
    0xF5D0B4, 0xF7E5D6, 0xEDC4A5, 0xFEF6ED, 0xFEF9F6, 0xFBE7D9, 0x825A3B, 0xE1C6B1, 0xF7D9C2,
};
// The bars' gradient (7-10) is dark in this palette, so entry 6 gives their text an explicit
// white, where the blue and silver palettes leave it at clNone.
const TSkOffice2007Colors Office2007BlackColors = {
    0xDDD8D5, 0xCFC6C1, 0xC5BBB4, 0xEAEAEA, 0x989898, 0xCCCCCC, 0xFFFFFF, 0x524743, 0x463E3B,
    0x30302F, 0x454545, 0xB4B0AE, 0xDBD4D0, 0xE5E0DD, 0xCFC6C1, 0x2F2F2F, 0x4D4D4D, 0x666666,
};
// Entries 0-3 and 11-14 equal those of the black palette, so dock, panels and buttons look the
// same in both. The differences are in the separators, the bars with their text, and the window's
// borders.
const TSkOffice2007Colors Office2007SilverColors = {
    0xDDD8D5, 0xCFC6C1, 0xC5BBB4, 0xEAEAEA, 0xAAA6A2, 0xFFFFFF, clNone,   0xEBE8E7, 0xC2B7B1,
    0xB6AFA9, 0xCEC9C7, 0xB4B0AE, 0xDBD4D0, 0xE5E0DD, 0xCFC6C1, 0x989898, 0xBABABB, 0xDEDDDE,
};

// What every variant shares: the items' hot, pushed and checked looks.
constexpr TSkinEntryFill Office2007HotBody = E(7, 0xDBFDFF, 0x95E7FF, 0x4CD7FF, 0x96E7FF),
                         Office2007HotBorders = E(1, 0x9BCFDD, 0x9BCFDD, 0xD2FBFF, 0xB3FAFF),
                         Office2007PushedBody = E(7, 0x70BAFC, 0x59A5F3, 0x388FEF, 0x64CDFD),
                         Office2007CheckedBody = E(7, 0xA8D6FE, 0x61AFFC, 0x329BFB, 0xACF0FF),
                         Office2007PushedBorders = E(1, 0x65818E, 0xAEBDC3, 0x66C1FA, 0x66C1FA);

// One table serves the three palettes; literal colours and the shared hot, pushed and checked
// fills stay the same in each. Copy names its source first, while Assign names its target first
// and takes a single state. Order matters for both: the tab background takes the button's normal
// look, so it must follow the fill that replaces the copied one. The status bar passes its
// gradient and text colour on to both title bars: with the black palette all three start at
// Pal(7), 0x524743, and have white text from Pal(6).
const TSkinStep Office2007Steps[] = {
    Fill(skncDock, N, E(7, Pal(0), Pal(1), Pal(2), Pal(3))),
    Copy(skncDock, skncSplitter),
    Fill(skncStatusBar, N, E(7, Pal(7), Pal(8), Pal(9), Pal(10)), {}, Pal(6)),
    Copy(skncStatusBar, skncDockablePanelTitleBar),
    Copy(skncStatusBar, skncWindowTitleBar),
    Fill(skncDockablePanel, N, E(1, Pal(13), Pal(14)), E(0, Pal(11), Pal(11), Pal(12), Pal(12))),
    Fill(skncGutter, N, E(0, 0xEEEEE9), E(0, 0xC5C5C5, 0xFFFFFF)),
    Fill(skncPanel, N, E(1, Pal(13), Pal(14)), E(1, Pal(11), Pal(11), Pal(12), Pal(12))),
    Fill(skncPopup, N, E(0, 0xFFFFFF), E(0, 0xC0C0C0, 0xC0C0C0)),
    Fill(skncSeparator, N, E(0, Pal(4), Pal(5))),
    Fill(skncStatusBarGrip, N, E(0, Pal(4), Pal(5))),
    Fill(skncToolbarGrip, N, E(0, Pal(4), Pal(5))),
    Fill(skncWindow, N, E(1, Pal(13), Pal(14)), E(0, Pal(15), Pal(16), Pal(17), Pal(16))),

    Fill(skncToolbarItem, H, Office2007HotBody, Office2007HotBorders),
    Fill(skncToolbarItem, P | X, Office2007PushedBody, Office2007PushedBorders),
    Fill(skncToolbarItem, C, Office2007CheckedBody, Office2007PushedBorders),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Copy(skncToolbarItem, skncButton),
    Fill(skncButton, N | D, E(1, Pal(13), Pal(14)), E(1, Pal(11), Pal(11), Pal(12), Pal(12))),
    Assign(skncTabBackground, N, skncButton, sknsNormal),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N | D, {}, E(1, Pal(11), Pal(11))),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),

    Fill(skncEditFrame, N, {}, E(1, Pal(11), Pal(11), Pal(4), Pal(4))),
    Fill(skncEditFrame, D, {}, E(1, Pal(12), Pal(12), Pal(4), Pal(4))),
    Fill(skncEditFrame, H, {}, E(1, 0x9BCFDD, 0x9BCFDD, Pal(4), Pal(4))),
    Fill(skncHeader, N, E(1, Pal(13), Pal(14)), E(0, Pal(11), Pal(11), Pal(12), Pal(12))),
    Fill(skncHeader, H, Office2007HotBody, E(0, 0x9BCFDD, 0x9BCFDD)),
    ListItems(skncToolbarItem, sknsHotTrack, 10, 10),
    Fill(skncProgressBar, N, E(0, Pal(5)), E(1, Pal(2), Pal(2))),
    Fill(skncProgressBar, H, Office2007HotBody, E(1, Pal(2), Pal(2))),
    Copy(skncProgressBar, skncTrackBar),
    Assign(skncTab, H | X, skncButton, sknsHotTrack),
    Fill(skncTab, C, E(0, Pal(13)), E(1, Pal(11), Pal(11), Pal(12), Pal(12))),
    Assign(skncTrackBarButton, N, skncToolbarItem, sknsChecked),
    Assign(skncTrackBarButton, P, skncToolbarItem, sknsPushed),
};

}  // namespace

// The common course for the three variants, which differ in their FillColors alone. That call has
// to come before the steps, which read FColors.
void TSkOffice2007Skin::FillOptions() {
    // A general name that the variant's FillColors then replaces, for example with "Office 2007
    // Blue". Set after FillColors, it would wipe out the variant's name.
    SetSkinName(L"Office 2007");
    SetOfficeMenu(true);
    FillColors();
    // The palette goes in directly, without the working copy of the 2003 skin, because these steps
    // use no index beyond its 18 entries.
    ApplySkinSteps(this, Office2007Steps, FColors);
}

// Called from the shared FillOptions: supplies the palette and the final name. Both belong here,
// since nothing else in that course tells the variants apart.
void TSkOffice2007BlueSkin::FillColors() {
    FColors = Office2007BlueColors;
    SetSkinName(L"Office 2007 Blue");
}

// Selects the one palette with its own bar text colour; the steps need no special case for it, as
// they pass entry 6 on in each variant.
void TSkOffice2007BlackSkin::FillColors() {
    FColors = Office2007BlackColors;
    SetSkinName(L"Office 2007 Black");
}

// As in the other variants, the name is set here so that it comes after the general one.
void TSkOffice2007SilverSkin::FillColors() {
    FColors = Office2007SilverColors;
    SetSkinName(L"Office 2007 Silver");
}
