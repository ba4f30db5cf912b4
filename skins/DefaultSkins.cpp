// The fixed-colour built-in skins, the steps that fill every built-in skin,
// and the unit's start-up that registers the twelve.
#include "skins/DefaultSkins.h"

#include <utility>

#include "skins/SkinSteps.h"

// ---- Filling ------------------------------------------------------------------------

namespace SkinSteps {

namespace {

// Turns a step's colour into the TColor that goes to the skin. It knows two kinds of source, a
// literal and a palette index, and anything else, NotGiven among them, becomes clNone. FillEntry
// relies on that for colours a step leaves out, while ApplyStep tests the text colour for NotGiven
// before it calls here.
TColor Resolve(const TSkinColor& Color, std::span<const TColor> Palette) {
    switch (Color.Source) {
    case TSkinColor::Literal: return Color.Value;
    // Value is an index here, not a colour. With the Aluminum palette, index 2 gives 0xDFDAD9.
    // std::span does not check the index, so a step may name a palette colour only if its table is
    // applied with a palette long enough to hold it.
    case TSkinColor::Palette: return Palette[Color.Value];
    default: return clNone;
    }
}

// Writes one entry, a body or a border, in a single call that replaces its kind and its four
// colours together. A step therefore cannot change one colour of an entry and keep the other
// three; it has to give the whole entry again.
void FillEntry(TSkSkinOptionEntry* Entry, const TSkinEntryFill& Fill, std::span<const TColor> Palette) {
    // A negative kind means the step says nothing about this entry, so what an earlier step or
    // copy put there stays. Without this test, a step meant for the borders alone would also
    // overwrite the body. Kind 0 is a real kind and does get filled, even when no colours come
    // with it.
    if (Fill.Kind < 0) return;
    Entry->Fill(Fill.Kind, Resolve(Fill.Colors[0], Palette), Resolve(Fill.Colors[1], Palette),
                Resolve(Fill.Colors[2], Palette), Resolve(Fill.Colors[3], Palette));
}

// Carries out one step for one state; ApplySkinSteps calls it once per state bit set in the step.
// Copy and ListItems steps are taken out before this point because they work on a whole component,
// so they have no case in the switch, and an operation without a case changes nothing.
void ApplyStep(TSkSkinOptions* Skin, const TSkinStep& Step, TSkSkinStatesType State,
               std::span<const TColor> Palette) {
    // The category is looked up by component and state and used without a null check, so the skin
    // must have one for every pair that a table names.
    TSkSkinOptionCategory* Category = Skin->Options(Step.Component, State);
    switch (Step.Op) {
    case TSkinStepOp::Fill:
        FillEntry(Category->Body(), Step.Body, Palette);
        FillEntry(Category->Borders(), Step.Borders, Palette);
        // Resolve would turn a colour that is not given into clNone, and setting that would wipe
        // the text colour left by an earlier step. The test lets a table repaint a body after a
        // copy and keep the copied text colour.
        if (Step.Text.Source != TSkinColor::NotGiven) Category->SetTextColor(Resolve(Step.Text, Palette));
        break;
    // The source pair is fixed in the step while State varies, so a step with several state bits
    // gives all those states the same source category.
    case TSkinStepOp::Assign: Category->Assign(Skin->Options(Step.Source, Step.SourceState)); break;
    case TSkinStepOp::Reset: Category->Reset(); break;
    // Changes the kind of the border and passes no colours. Xito uses it to take its edit buttons
    // from border kind 2 to kind 0 after copying them from the buttons.
    case TSkinStepOp::BordersKind: Category->Borders()->SetSkinType(Step.Amount); break;
    default: break;
    }
}

// Derives the look of the list items from one state of another component. Three states start as
// the same source category, then the hot one is lightened by Amount and the checked and hot one by
// minus Amount2, while the checked one keeps the source look. Leopard's amounts of 30 and 20
// become Lighten(30) and Lighten(-20).
void FillListItems(TSkSkinOptions* Skin, const TSkinStep& Step) {
    TSkSkinOptionCategory* Source = Skin->Options(Step.Source, Step.SourceState);
    // The assignments must come before the lightening below, since an assignment made later would
    // overwrite the lightened colours. The normal, disabled and pushed states of list items are
    // not touched here.
    for (TSkSkinStatesType State : {sknsHotTrack, sknsChecked, sknsCheckedAndHotTrack})
        Skin->Options(skncListItem, State)->Assign(Source);
    // Amount2 is stored as a positive number and negated here, so tables write both amounts
    // without a sign. The first element spells out std::pair so that the type of the list can be
    // deduced; the second is a bare brace list that converts to it.
    for (auto [State, Amount] : {std::pair{sknsHotTrack, Step.Amount}, {sknsCheckedAndHotTrack, -Step.Amount2}}) {
        TSkSkinOptionCategory* Category = Skin->Options(skncListItem, State);
        // Body and borders move by the same amount, which keeps the contrast between them close to
        // that of the source. The text colour is left as it was assigned.
        Category->Body()->Lighten(Amount);
        Category->Borders()->Lighten(Amount);
    }
}

}  // namespace

// Runs a table from top to bottom, and that order is part of the table's meaning: a later step
// overrides an earlier one for the same component and state, and a copy sees just the steps above
// it. Nothing is reset first, so a component or state that no step mentions keeps what the skin
// already held.
void ApplySkinSteps(TSkSkinOptions* Skin, std::span<const TSkinStep> Steps, std::span<const TColor> Palette) {
    for (const TSkinStep& Step : Steps) {
        if (Step.Op == TSkinStepOp::Copy) {
            // The step's states are ignored, as the copy is made for the component as a whole. The
            // source goes first and the target second, the reverse of the usual reading of
            // Component as the thing being worked on; swapping them would overwrite the source.
            Skin->CopyOptions(Step.Source, Step.Component);
        } else if (Step.Op == TSkinStepOp::ListItems) {
            // Called once and not per state, because FillListItems picks its own target states.
            // Inside the loop below it would do the same work again for every bit set.
            FillListItems(Skin, Step);
        } else {
            // States is a bit mask with bit number State standing for that state. A mask of 10,
            // with bits 1 and 3 set, runs ApplyStep for state 1 and then for state 3. A mask of 0
            // makes the step do nothing.
            for (int State = 0; State < SkinStateCount; ++State)
                if (Step.States & (1 << State)) ApplyStep(Skin, Step, TSkSkinStatesType(State), Palette);
        }
    }
}

}  // namespace SkinSteps

using namespace SkinSteps;

// ---- Aluminum -----------------------------------------------------------------------

namespace {

// The palette: item borders, checked, pushed and hot bodies.
const TSkAluminumColors AluminumColors = {0xBFB4B2, 0xDDDCDC, 0xDFDAD9, 0xECE9E8};

// Palette indices here must stay within 0 to 3, the four colours of AluminumColors. The toolbar
// item's hot, pushed and checked looks are filled first and then copied to menu bar items, menu
// items, tabs and check boxes, so a change to them reaches all of these. Steps after a copy adjust
// the target: the check box gets its own N and D looks, and the radio button copies it after that
// to receive them too. The edit button takes the button's looks, then has its N state reset.
const TSkinStep AluminumSteps[] = {
    // The bars' white bodies only make the body non-empty: the texture
    // takes their place.
    Fill(skncDock, N, E(0, 0xFFFFFF)),
    Fill(skncDockablePanel, N, E(0, 0xF4F4F4), E(0, Pal(0), Pal(0))),
    Fill(skncDockablePanelTitleBar, N, E(1, 0xEFEFEF, 0xD1D1D1), E(0, Pal(0), Pal(0))),
    Fill(skncPanel, N, E(0, 0xFFFFFF), E(2, Pal(0), Pal(0), 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xFAFAFA), E(0, 0x7F7F7F, 0x7F7F7F)),
    Fill(skncSeparator, N, E(0, 0x9F9F9F, 0xFFFFFF)),
    Fill(skncSplitter, N, E(0, 0xFFFFFF)),
    Fill(skncStatusBar, N, E(0, 0xFFFFFF)),
    Fill(skncStatusBarGrip, N, E(0, 0x7F7F7F, 0xFFFFFF)),
    Fill(skncTabBackground, N, E(0, Pal(1)), E(0, Pal(0), Pal(0))),
    Fill(skncToolbarGrip, N, E(0, 0x7F7F7F, 0xFFFFFF)),
    Fill(skncWindow, N, E(0, 0xF4F4F4), E(0, 0x7F7F7F, 0x7F7F7F, 0xC7C7C7, 0xC7C7C7)),
    Fill(skncWindowTitleBar, N, E(1, 0xEFEFEF, 0xD1D1D1)),
    Fill(skncToolbar, N, E(0, 0xFFFFFF), E(2, 0xFFFFFF, 0x7F7F7F)),
    Copy(skncToolbar, skncMenuBar),
    Fill(skncOpenToolbarItem, N, E(0, 0xF4F4F4), E(0, 0x7F7F7F, 0x7F7F7F)),

    Fill(skncToolbarItem, H, E(0, Pal(3)), E(1, Pal(0), Pal(0))),
    Fill(skncToolbarItem, P | X, E(0, Pal(2)), E(1, Pal(0), Pal(0))),
    Fill(skncToolbarItem, C, E(0, Pal(1)), E(1, Pal(0), Pal(0))),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Copy(skncToolbarItem, skncTab),

    Fill(skncButton, N | D, E(1, 0xEFEFEF, 0xD1D1D1), E(1, 0x9F9F9F, 0x9F9F9F, 0xF7F7F7, 0xC7C7C7)),
    Fill(skncButton, H, E(1, 0xF2F2F2, 0xDDDDDD), E(1, 0xBABABA, 0xBABABA, 0xF8F8F8, 0xD6D6D6)),
    Fill(skncButton, P | C | X, E(1, 0xD1D1D1, 0xEFEFEF), E(1, 0x9F9F9F, 0x9F9F9F, 0xC7C7C7, 0xF7F7F7)),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N, E(0, 0xFFFFFF), E(1, Pal(0), Pal(0))),
    Fill(skncCheckBox, D, E(0, 0xF4F4F4), E(1, 0xD6D6D6, 0xD6D6D6)),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncButton, skncEditButton),
    Reset(skncEditButton, N),

    Fill(skncEditFrame, N, {}, E(1, Pal(0), Pal(0))),
    Fill(skncEditFrame, D, {}, E(1, 0xD6D6D6, 0xD6D6D6)),
    Fill(skncEditFrame, H, {}, E(1, 0x9F9F9F, 0x9F9F9F)),
    Fill(skncHeader, N, E(1, 0xF7F7F7, 0xE4E4E4), E(0, 0xFFFFFF, Pal(0))),
    Fill(skncHeader, H, E(1, 0xFBFBFB, 0xECECEC), E(0, 0xFFFFFF, Pal(0))),
    Fill(skncHeader, P, E(1, 0xE4E4E4, 0xF7F7F7), E(0, 0xFFFFFF, Pal(0))),
    ListItems(skncToolbarItem, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(0, Pal(2)), E(1, Pal(0), Pal(0))),
    Fill(skncProgressBar, H, E(0, Pal(3)), E(1, Pal(0), Pal(0))),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTrackBarButton, N, E(0, Pal(3)), E(1, Pal(0), Pal(0))),
    Fill(skncTrackBarButton, P, E(0, Pal(1)), E(1, Pal(0), Pal(0))),
};

}  // namespace

// Sets the values that set this skin's colouring apart. It has to run before the steps are
// applied, because the palette indices in the table are looked up in FColors at that moment and
// changing FColors afterwards does not recolour options already filled.
void TSkAluminumSkin::FillColors() {
    FColors = AluminumColors;
    // The two metal colours and the roughness are not part of the palette, so no step can refer to
    // them; changing them leaves the filled options as they are.
    FLightMetalColor = 0xC7C7C7;
    FDarkMetalColor = 0xDFDFDF;
    FRoughness = 12;
}

// Unlike the other skins here, this one needs its colours in place first, hence the call between
// the name and the steps. The name is the same string that DefaultSkinsUnitInit registers, so a
// rename has to be made in both places.
void TSkAluminumSkin::FillOptions() {
    SetSkinName(L"Aluminum");
    FillColors();
    // FColors is the palette for this run: a border given as Pal(0) comes out as 0xBFB4B2, and the
    // hot toolbar item's body, Pal(3), as 0xECE9E8.
    ApplySkinSteps(this, AluminumSteps, FColors);
}

// ---- Athen --------------------------------------------------------------------------

namespace {

// All colours are literals, as this table is applied without a palette. The toolbar item has no N
// or D step, so the button and check box that copy it are given those two looks afterwards. The
// menu item is copied from the toolbar item and then gets a paler H look, while the menu bar item
// has its own fills and does not follow the toolbar item. List items start from the toolbar item's
// hot look and are shifted by 30 each way.
const TSkinStep AthenSteps[] = {
    Fill(skncDock, N, E(0, 0xE0E0E0)),
    Fill(skncDockablePanel, N, E(0, 0xF0F0F0), E(0, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncDockablePanelTitleBar, N, E(3, 0xF8F8F8, 0xD8D8D8, 0xF0F0F0, 0xF8F8F8), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncPanel, N, E(1, 0xF8F8F8, 0xE8E8E8), E(2, 0xB0B0B0, 0xB0B0B0, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xFCFCFC), E(0, 0x909090, 0x909090)),
    Fill(skncSeparator, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncSplitter, N, E(1, 0xF0F0F0, 0xD8D8D8)),
    Fill(skncStatusBar, N, E(3, 0xF8F8F8, 0xD8D8D8, 0xF0F0F0, 0xF8F8F8), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncStatusBarGrip, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncTabBackground, N, E(1, 0xFFFFFF, 0xF0F0F0), E(0, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncToolbarGrip, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncWindow, N, {}, E(0, 0x808080, 0x808080, 0xD8D8D8, 0xD8D8D8)),
    Fill(skncWindowTitleBar, N, E(3, 0xF8F8F8, 0xD8D8D8, 0xE0E0E0, 0xF0F0F0), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncToolbar, N, E(3, 0xF8F8F8, 0xD8D8D8, 0xF0F0F0, 0xF8F8F8), E(1, 0xFFFFFF, 0xB0B0B0)),
    Copy(skncToolbar, skncMenuBar),
    Fill(skncOpenToolbarItem, N, E(1, 0xFFFFFF, 0xF0F0F0), E(1, 0xB0B0B0, 0xB0B0B0)),

    Fill(skncToolbarItem, H, E(3, 0xFFF8F0, 0xE0B080, 0xF0E870, 0xFFFFB0), E(1, 0xDAB370, 0xDAB370)),
    Fill(skncToolbarItem, P, E(1, 0xE0B080, 0xFFF0D0), E(1, 0xB08040, 0xB08040)),
    Fill(skncToolbarItem, C, E(3, 0xFFF8F0, 0xF0D8B0, 0xF0E0A0, 0xFFF8E0), E(1, 0xDAB370, 0xDAB370)),
    Fill(skncToolbarItem, X, E(3, 0xFFF0E0, 0xE0A060, 0xE8D850, 0xFFF0A0), E(1, 0xB08040, 0xB08040)),
    Fill(skncMenuBarItem, H | C, E(3, 0xFFFFFF, 0xF0E0D0, 0xE8D8C8, 0xF8F0E8), E(1, 0xDAB370, 0xDAB370)),
    Fill(skncMenuBarItem, P | X, E(3, 0xF0E0D0, 0xE8D8C8, 0xE0D0C0, 0xF0E8E0), E(1, 0xB08040, 0xB08040)),
    Copy(skncToolbarItem, skncMenuItem),
    Fill(skncMenuItem, H, E(3, 0xFFFAF4, 0xF8E8D0, 0xF4E8C0, 0xFFF8E0), E(1, 0xDAB370, 0xDAB370)),

    Copy(skncToolbarItem, skncButton),
    Fill(skncButton, N, E(3, 0xFFFFFF, 0xF4F4F4, 0xE8E8E8, 0xF4F4F4), E(1, 0x909090, 0x909090)),
    Fill(skncButton, D, E(3, 0xF8F8F8, 0xF4F4F4, 0xF0F0F0, 0xF4F4F4), E(1, 0xC0C0C0, 0xC0C0C0)),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N, E(3, 0xFFFFFF, 0xF8F8F8, 0xF0F0F0, 0xF8F8F8), E(0, 0x909090, 0x909090)),
    Fill(skncCheckBox, D, {}, E(0, 0xC0C0C0, 0xC0C0C0)),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),

    Fill(skncEditFrame, N, {}, E(1, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncEditFrame, D, {}, E(1, 0xD8D8D8, 0xD8D8D8)),
    Fill(skncEditFrame, H, {}, E(1, 0xDAB370, 0xDAB370)),
    Fill(skncHeader, N, E(3, 0xFFFFFF, 0xF8F8F8, 0xF0F0F0, 0xE8E8E8), E(0, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncHeader, H, E(3, 0xFFF8F0, 0xF8F0E8, 0xF0E8D0, 0xF0E0C0), E(0, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncHeader, P, E(1, 0xE0E0E0, 0xF0F0F0), E(0, 0xFFFFFF, 0xB0B0B0)),
    ListItems(skncToolbarItem, sknsHotTrack, 30, 30),
    Fill(skncProgressBar, N, E(1, 0xFFFFFF, 0xF0F0F0), E(1, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncProgressBar, H, E(3, 0xFFF8F0, 0xE0B080, 0xF0E870, 0xFFFFB0), E(2, 0xDAB370, 0xDAB370)),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, H | X, E(3, 0xFFF8F0, 0xF8E8D0, 0xF0E0B0, 0xFFF8E0), E(2, 0xDAB370, 0xDAB370)),
    Fill(skncTab, C, E(3, 0xFFFFFF, 0xFAFAFA, 0xF4F4F4, 0xFFFFFF), E(2, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncTrackBarButton, N, E(3, 0xFFFFFF, 0xF0F0F0, 0xE0E0E0, 0xF0F0F0), E(1, 0x909090, 0x909090)),
    Fill(skncTrackBarButton, P, E(3, 0xFFF8F0, 0xE0B080, 0xF0E870, 0xFFFFB0), E(1, 0xB08040, 0xB08040)),
};

}  // namespace

// The steps are laid over the options the skin already holds. Leaving out the palette argument is
// right only as long as AthenSteps names no palette colour.
void TSkAthenSkin::FillOptions() {
    SetSkinName(L"Athen");
    ApplySkinSteps(this, AthenSteps);
}

// ---- Dream --------------------------------------------------------------------------

namespace {

// Five components copy the toolbar item: menu bar item, menu item, button, check box and edit
// button. Its P look is the H gradient turned round, 0xE5E2DB to 0xFFFFFF against 0xFFFFFF to
// 0xE5E2DB, so a new hot gradient needs the pushed one changed to match. The copies stand after
// the four toolbar item fills and before the targets' own N and D steps; moved below those steps,
// a copy would undo them.
const TSkinStep DreamSteps[] = {
    Fill(skncDock, N, E(0, 0xE0E0E0)),
    Fill(skncDockablePanel, N, E(1, 0xFFFFFF, 0xEEEBE6), E(0, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncDockablePanelTitleBar, N, E(1, 0xFFFFFF, 0xDDD9D2), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncPanel, N, E(1, 0xFFFFFF, 0xEEEBE6), E(2, 0xB0B0B0, 0xB0B0B0, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xFFFFFF), E(0, 0x909090, 0x909090)),
    Fill(skncSeparator, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncSplitter, N, E(1, 0xF4F2EE, 0xDDD9D2)),
    Fill(skncStatusBar, N, E(1, 0xFFFFFF, 0xDDD9D2), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncStatusBarGrip, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncTabBackground, N, E(1, 0xFFFFFF, 0xF4F2EE), E(0, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncToolbarGrip, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncWindow, N, E(1, 0xF4F2EE, 0xE6E2DB), E(0, 0x808080, 0x808080, 0xDDD9D2, 0xDDD9D2)),
    Fill(skncWindowTitleBar, N, E(1, 0xFFFFFF, 0xDDD9D2), E(1, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncToolbar, N, E(1, 0xFFFFFF, 0xDDD9D2), E(2, 0xFFFFFF, 0xB0B0B0)),
    Copy(skncToolbar, skncMenuBar),
    Fill(skncOpenToolbarItem, N, E(1, 0xFFFFFF, 0xF4F2EE), E(1, 0x909090, 0x909090)),

    Fill(skncToolbarItem, H, E(1, 0xFFFFFF, 0xE5E2DB), E(1, 0x909090, 0x909090)),
    Fill(skncToolbarItem, P, E(1, 0xE5E2DB, 0xFFFFFF), E(1, 0x707070, 0x707070)),
    Fill(skncToolbarItem, C, E(1, 0xF4F2EE, 0xFFFFFF), E(1, 0x909090, 0x909090)),
    Fill(skncToolbarItem, X, E(1, 0xDDD9D2, 0xF4F2EE), E(1, 0x707070, 0x707070)),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Copy(skncToolbarItem, skncButton),
    Fill(skncButton, N, E(1, 0xFFFFFF, 0xE5E2DB), E(1, 0x909090, 0x909090)),
    Fill(skncButton, D, E(1, 0xF8F8F8, 0xF0F0F0), E(1, 0xC0C0C0, 0xC0C0C0)),
    Copy(skncToolbarItem, skncCheckBox),
    Fill(skncCheckBox, N, {}, E(0, 0x909090, 0x909090)),
    Fill(skncCheckBox, D, {}, E(0, 0xC0C0C0, 0xC0C0C0)),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),

    Fill(skncEditFrame, N, {}, E(1, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncEditFrame, D, {}, E(1, 0xD8D8D8, 0xD8D8D8)),
    Fill(skncEditFrame, H, {}, E(1, 0x909090, 0x909090)),
    Fill(skncHeader, N, E(1, 0xFFFFFF, 0xEEEBE6), E(0, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncHeader, H, E(1, 0xFFFFFF, 0xE5E2DB), E(0, 0xFFFFFF, 0xB0B0B0)),
    ListItems(skncToolbarItem, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(1, 0xF4F2EE, 0xFFFFFF), E(2, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncProgressBar, H, E(1, 0xFFFFFF, 0xE5E2DB), E(2, 0x909090, 0x909090)),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, H, E(0, 0xFFFFFF), E(1, 0x909090, 0x909090)),
    Fill(skncTab, C, E(1, 0xFFFFFF, 0xF4F2EE), E(1, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncTab, X, E(1, 0xFFFFFF, 0xE5E2DB), E(1, 0x909090, 0x909090)),
    Fill(skncTrackBarButton, N, E(0, 0xF4F2EE), E(1, 0x909090, 0x909090)),
    Fill(skncTrackBarButton, P, E(1, 0xE5E2DB, 0xFFFFFF), E(1, 0x707070, 0x707070)),
};

}  // namespace

// DreamSteps holds literal colours alone, so no palette is passed.
void TSkDreamSkin::FillOptions() {
    SetSkinName(L"Dream");
    ApplySkinSteps(this, DreamSteps);
}

// ---- Eos ----------------------------------------------------------------------------

namespace {

// The dark skin's text colours.
constexpr TColor EosText = 0xEEEEEE, EosGrayText = 0x99A8AC, EosHotText = 0x68CAE6, EosDarkText = 0x000000;

// Being dark, this skin has to set text colours along with its bodies. TColor holds blue, green
// and red from the high byte down, so EosHotText, 0x68CAE6, is red E6, green CA, blue 68, a warm
// yellow. The menu item and edit button copy the toolbar item and then replace single text
// colours: the menu item's P text turns from EosDarkText to EosHotText. The check box is filled
// for all six states without a copy, and must be complete before the radio button copies it.
const TSkinStep EosSteps[] = {
    Fill(skncDock, N, E(0, 0x809090)),
    Fill(skncDockablePanel, N, E(0, 0x708080), E(0, 0x5A6666, 0x5A6666)),
    Fill(skncDockablePanelTitleBar, N, E(0, 0x5A6666), E(0, 0x838C8C, 0x4A5555)),
    Fill(skncPanel, N, E(0, 0x708080), E(0, 0x838C8C, 0x5A6666)),
    Fill(skncPopup, N, E(0, 0x708080), E(0, 0x4A5555, 0x4A5555)),
    Fill(skncSeparator, N, E(0, 0x5A6666)),
    Fill(skncSplitter, N, E(0, 0x809090)),
    Fill(skncStatusBar, N, E(0, 0x708080), E(0, 0x838C8C, 0x5A6666)),
    Fill(skncStatusBarGrip, N, E(0, 0x5A6666, 0x94A0A0)),
    Fill(skncTabBackground, N, E(0, 0x708080), E(0, 0x5A6666, 0x5A6666)),
    Fill(skncToolbarGrip, N, E(0, 0x5A6666, 0x94A0A0)),
    Fill(skncWindow, N, E(0, 0x708080), E(0, 0x4A5555, 0x4A5555, 0x838C8C, 0x838C8C)),
    Fill(skncWindowTitleBar, N, E(0, 0x5A6666), E(0, 0x838C8C, 0x4A5555), EosText),
    Fill(skncToolbar, N, E(0, 0x708080), E(0, 0x838C8C, 0x5A6666)),
    Copy(skncToolbar, skncMenuBar),

    Text(skncToolbarItem, N, EosText),
    Text(skncToolbarItem, D, EosGrayText),
    Fill(skncToolbarItem, H, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x94A0A0), EosHotText),
    Fill(skncToolbarItem, P, E(0, 0x94A0A0), E(0, 0x5A6666, 0x5A6666), EosDarkText),
    Fill(skncToolbarItem, C, E(0, 0x838C8C), E(0, 0x94A0A0, 0x94A0A0), EosText),
    Fill(skncToolbarItem, X, E(0, 0xA8B4B4), E(0, 0x94A0A0, 0x94A0A0), EosDarkText),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Text(skncMenuItem, P, EosHotText),
    Fill(skncMenuItem, X, E(0, 0x5F6D6D), {}, EosHotText),

    Fill(skncButton, N, E(0, 0x809090), E(0, 0x94A0A0, 0x5A6666), EosText),
    Fill(skncButton, D, E(0, 0x708080), E(0, 0x838C8C, 0x838C8C), EosGrayText),
    Fill(skncButton, H, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x94A0A0), EosHotText),
    Fill(skncButton, P, E(0, 0x4A5555), E(0, 0x5A6666, 0x94A0A0), EosText),
    Fill(skncButton, C, E(0, 0x838C8C), E(0, 0x94A0A0, 0x94A0A0), EosText),
    Fill(skncButton, X, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x94A0A0), EosHotText),
    Fill(skncCheckBox, N | C, E(0, 0x809090), E(0, 0x94A0A0, 0x94A0A0)),
    Fill(skncCheckBox, D, E(0, 0x708080), E(0, 0x838C8C, 0x838C8C)),
    Fill(skncCheckBox, H | X, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x94A0A0)),
    Fill(skncCheckBox, P, E(0, 0x4A5555), E(0, 0x94A0A0, 0x94A0A0)),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncToolbarItem, skncEditButton),
    Text(skncEditButton, N, EosDarkText),

    Fill(skncEditFrame, N, {}, E(1, 0x5A6666, 0x5A6666)),
    Fill(skncEditFrame, D, {}, E(1, 0x838C8C, 0x838C8C)),
    Fill(skncEditFrame, H, {}, E(1, 0x94A0A0, 0x94A0A0)),
    Fill(skncHeader, N, E(0, 0x809090), E(0, 0x94A0A0, 0x5A6666), EosText),
    Fill(skncHeader, H, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x5A6666), EosHotText),
    ListItems(skncToolbarItem, sknsHotTrack, 30, 30),
    Fill(skncProgressBar, N, E(0, 0x5A6666), E(0, 0x4A5555, 0x4A5555)),
    Fill(skncProgressBar, H, E(0, 0x94A0A0), E(1, 0x5A6666, 0x5A6666)),
    Copy(skncProgressBar, skncTrackBar),
    Text(skncTrackBar, N, 0x5A6666),
    Fill(skncTab, N, E(0, 0x708080), E(0, 0x5A6666, 0x5A6666), EosText),
    Fill(skncTab, H | X, E(0, 0x5F6D6D), E(0, 0x94A0A0, 0x94A0A0), EosHotText),
    Fill(skncTab, C, E(0, 0x809090), E(0, 0x94A0A0, 0x94A0A0), EosText),
    Fill(skncTrackBarButton, N, E(0, 0x94A0A0), E(1, 0x5A6666, 0x5A6666)),
    Fill(skncTrackBarButton, P, E(0, 0xA8B4B4), E(1, 0x5A6666, 0x5A6666)),
};

}  // namespace

// The text colours are compile-time constants used directly in the table, not palette entries, so
// the steps need no palette here either.
void TSkEosSkin::FillOptions() {
    SetSkinName(L"Eos");
    ApplySkinSteps(this, EosSteps);
}

// ---- Human --------------------------------------------------------------------------

namespace {

// The accent colours, also those of the tab lines.
constexpr TColor HumanDark = 0x1E4B8F, HumanLight = 0x1975FF;

// The accents are written blue first: HumanLight, 0x1975FF, is red FF, green 75, blue 19, an
// orange, and HumanDark, 0x1E4B8F, is a brown. List items derive from the menu bar item, not the
// toolbar item, so their hot look starts from the gradient HumanLight to HumanDark and is then
// lightened by 20. The button copies the toolbar item and then gets its N and D looks; the edit
// button is not copied from anything and has steps for H and P alone.
const TSkinStep HumanSteps[] = {
    Fill(skncDock, N, E(0, 0xE7EBEF)),
    Fill(skncDockablePanel, N, E(0, 0xF3F5F7), E(0, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncDockablePanelTitleBar, N, E(0, 0xDDE3E9), E(0, 0xFFFFFF, 0xB7C1CB)),
    Fill(skncPanel, N, E(0, 0xF3F5F7), E(2, 0xB7C1CB, 0xB7C1CB, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xFFFFFF), E(0, 0x8F9BA7, 0x8F9BA7)),
    Fill(skncSeparator, N, E(0, 0xB7C1CB, 0xFFFFFF)),
    Fill(skncSplitter, N, E(0, 0xE7EBEF)),
    Fill(skncStatusBar, N, E(0, 0xE7EBEF), E(0, 0xFFFFFF, 0xB7C1CB)),
    Fill(skncStatusBarGrip, N, E(0, 0xB7C1CB, 0xFFFFFF)),
    Fill(skncTabBackground, N, E(0, 0xF3F5F7), E(0, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncToolbarGrip, N, E(0, 0xB7C1CB, 0xFFFFFF)),
    Fill(skncWindow, N, E(0, 0xF3F5F7), E(0, HumanDark, HumanDark, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncWindowTitleBar, N, E(5, 0x3A7FCF, 0x1E5DAF, HumanDark, 0x2060B0), {}, 0xFFFFFF),
    Fill(skncToolbar, N, E(0, 0xE7EBEF), E(0, 0xFFFFFF, 0xB7C1CB)),
    Copy(skncToolbar, skncMenuBar),

    Fill(skncToolbarItem, H | X, E(5, 0xFFFFFF, 0xEDF0F3, 0xE2E7EC, 0xE7EBEF),
         E(2, HumanDark, HumanDark, HumanLight, HumanLight)),
    Fill(skncToolbarItem, P, E(5, 0xE2E7EC, 0xD6DDE4, 0xCCD4DC, 0xE2E7EC),
         E(2, HumanDark, HumanDark, HumanLight, HumanLight)),
    Fill(skncToolbarItem, C, E(5, 0xF3F5F7, 0xE7EBEF, 0xDDE3E9, 0xE7EBEF),
         E(2, HumanDark, HumanDark, HumanLight, HumanLight)),
    Fill(skncMenuBarItem, H | X, E(1, HumanLight, HumanDark), E(0, HumanDark, HumanDark)),
    Fill(skncMenuBarItem, P, E(1, HumanDark, HumanLight), E(0, HumanDark, HumanDark)),
    Fill(skncMenuBarItem, C, E(1, 0xE2E7EC, 0xFFFFFF), E(0, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncMenuItem, H | X, E(1, HumanLight, HumanDark), E(1, HumanDark, HumanDark)),
    Fill(skncMenuItem, C, E(1, 0xE2E7EC, 0xFFFFFF), E(1, 0xB7C1CB, 0xB7C1CB)),

    Copy(skncToolbarItem, skncButton),
    Fill(skncButton, N, E(5, 0xFFFFFF, 0xF3F5F7, 0xE7EBEF, 0xEDF0F3), E(2, 0x8F9BA7, 0x8F9BA7, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncButton, D, E(5, 0xF8F9FA, 0xF3F5F7, 0xF0F2F4, 0xF3F5F7), E(2, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncCheckBox, N, E(5, 0xFFFFFF, 0xF3F5F7, 0xE7EBEF, 0xEDF0F3), E(2, 0x8F9BA7, 0x8F9BA7)),
    Fill(skncCheckBox, D, E(5, 0xF8F9FA, 0xF3F5F7, 0xF0F2F4, 0xF3F5F7), E(2, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncCheckBox, P, E(5, 0xE2E7EC, 0xD6DDE4, 0xCCD4DC, 0xE2E7EC), E(2, HumanDark, HumanDark)),
    Fill(skncCheckBox, H | X, E(1, 0xFFFFFF, 0xEDF0F3), E(2, HumanLight, HumanLight)),
    Fill(skncCheckBox, C, E(1, 0xF3F5F7, 0xFFFFFF), E(2, 0x8F9BA7, 0x8F9BA7)),
    Copy(skncCheckBox, skncRadioButton),
    Fill(skncEditButton, H, E(1, 0xFFFFFF, 0xE2E7EC), E(0, HumanLight, HumanLight)),
    Fill(skncEditButton, P, E(1, 0xE2E7EC, 0xFFFFFF), E(0, HumanDark, HumanDark)),

    Fill(skncEditFrame, N, {}, E(1, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncEditFrame, D, {}, E(1, 0xDDE3E9, 0xDDE3E9)),
    Fill(skncEditFrame, H, {}, E(1, HumanLight, HumanLight)),
    Fill(skncHeader, N, E(0, 0xF3F5F7), E(0, 0xFFFFFF, 0xB7C1CB)),
    Fill(skncHeader, H, E(0, 0xFFFFFF), E(0, 0xFFFFFF, HumanLight)),
    ListItems(skncMenuBarItem, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(5, 0xF3F5F7, 0xE7EBEF, 0xDDE3E9, 0xE7EBEF), E(2, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncProgressBar, H, E(5, 0x3A8FFF, HumanLight, 0x1E60D0, HumanDark), E(2, HumanDark, HumanDark)),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, N, E(0, 0xE7EBEF), E(2, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncTab, D, E(0, 0xEDF0F3), E(2, 0xDDE3E9, 0xDDE3E9)),
    Fill(skncTab, H | C | X, E(1, 0xFFFFFF, 0xF3F5F7), E(2, 0xB7C1CB, 0xB7C1CB)),
    Fill(skncTrackBarButton, N, E(5, 0xFFFFFF, 0xF3F5F7, 0xE7EBEF, 0xEDF0F3), E(2, 0x8F9BA7, 0x8F9BA7)),
    Fill(skncTrackBarButton, P, E(5, 0xE2E7EC, 0xD6DDE4, 0xCCD4DC, 0xE2E7EC), E(2, HumanDark, HumanDark)),
};

}  // namespace

// Adds no colours beyond the table: the two accents are constants that HumanSteps already
// contains.
void TSkHumanSkin::FillOptions() {
    SetSkinName(L"Human");
    ApplySkinSteps(this, HumanSteps);
}

// ---- Leopard ------------------------------------------------------------------------

namespace {

// With blue in the high byte, 0xE08F3F is red 3F, green 8F, blue E0. The three go from light to
// dark in every channel, blue falling from E0 to C0 to A0, and the menu steps pair a body with a
// darker one as its border. Reading them as red first would turn them into oranges.
constexpr TColor LeopardBlue = 0xE08F3F, LeopardDarkBlue = 0xC0702A, LeopardDeepBlue = 0xA05A1E;

// The button is filled for all six states, copied to the check box, and from there to the radio
// button, so that order has to stay. The edit button repeats the button's H, P, C and X colours by
// hand with border kind 0 in place of 2; a change to those button looks must be made there as
// well. List items come from the button's hot look with unequal amounts, 30 for hot and 20 for
// checked and hot. The toolbar and menu bar have no step in this table.
const TSkinStep LeopardSteps[] = {
    Fill(skncDock, N, E(1, 0xCFCFCF, 0x999797)),
    Fill(skncDockablePanel, N, E(0, 0xE8E8E8), E(0, 0x999797, 0x999797)),
    Fill(skncDockablePanelTitleBar, N, E(1, 0xE8E8E8, 0xBDBDBD), E(2, 0xFFFFFF, 0x999797)),
    Fill(skncPanel, N, E(0, 0xE8E8E8), E(2, 0x999797, 0x999797, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xF6F6F6), E(0, 0xA8A8A8, 0xA8A8A8)),
    Fill(skncSeparator, N, E(0, 0xA8A8A8, 0xFFFFFF)),
    Fill(skncSplitter, N, E(1, 0xCFCFCF, 0x999797)),
    Fill(skncStatusBar, N, E(1, 0xCFCFCF, 0xA8A8A8), E(2, 0xE8E8E8, 0x848484)),
    Fill(skncStatusBarGrip, N, E(0, 0x848484, 0xE8E8E8)),
    Fill(skncTabBackground, N, E(0, 0xE0E0E0), E(2, 0xA8A8A8, 0xA8A8A8)),
    Fill(skncToolbarGrip, N, E(0, 0x848484, 0xE8E8E8)),
    Fill(skncWindow, N, E(0, 0xE8E8E8), E(0, 0x848484, 0x848484, 0xCFCFCF, 0xCFCFCF)),
    Fill(skncWindowTitleBar, N, E(1, 0xE8E8E8, 0xA8A8A8), E(2, 0xFFFFFF, 0x848484)),

    Text(skncToolbarItem, D, 0x89736D),
    Fill(skncToolbarItem, H, E(1, 0xFFFFFF, 0xA8A8A8), E(2, 0x848484, 0x848484)),
    Fill(skncToolbarItem, P, E(1, 0xA8A8A8, 0x6F6F6F), E(2, 0x646464, 0x646464), 0xFFFFFF),
    Fill(skncToolbarItem, C, E(1, 0x999797, 0x7A7A7A), E(2, 0x646464, 0x646464), 0xFFFFFF),
    Fill(skncToolbarItem, X, E(1, 0x8A8A8A, 0x5F5F5F), E(2, 0x545454, 0x545454), 0xFFFFFF),
    Fill(skncMenuBarItem, H | P, E(0, LeopardBlue), E(2, LeopardDarkBlue, LeopardDarkBlue), 0xFFFFFF),
    Fill(skncMenuBarItem, C, E(0, LeopardDarkBlue), E(2, LeopardDeepBlue, LeopardDeepBlue), 0xFFFFFF),
    Fill(skncMenuBarItem, X, E(0, LeopardBlue), E(2, LeopardDeepBlue, LeopardDeepBlue), 0xFFFFFF),
    Fill(skncMenuItem, H, E(0, LeopardBlue), E(2, LeopardDarkBlue, LeopardDarkBlue), 0xFFFFFF),
    Fill(skncMenuItem, C, E(5, 0xF0B070, LeopardBlue, 0xD07F2F, LeopardBlue), E(2, LeopardDarkBlue, LeopardDarkBlue)),
    Fill(skncMenuItem, X, E(5, 0xF0B070, LeopardBlue, 0xD07F2F, LeopardBlue), E(2, LeopardDeepBlue, LeopardDeepBlue),
         0xFFFFFF),

    Fill(skncButton, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xE4E4E4, 0xF4F4F4), E(2, 0x8F8F8F, 0x8F8F8F)),
    Fill(skncButton, D, E(5, 0xF8F8F8, 0xF4F4F4, 0xF0F0F0, 0xF4F4F4), E(2, 0xBDBDBD, 0xBDBDBD)),
    Fill(skncButton, H, E(5, 0xFBEFE0, 0xF5D8B0, 0xEFC890, 0xF5E0C0), E(2, 0x9F7F5F, 0x9F7F5F)),
    Fill(skncButton, P, E(5, 0xEFC890, 0xE0A860, 0xD89840, 0xE8B878), E(2, 0x7F5F3F, 0x7F5F3F)),
    Fill(skncButton, C, E(5, 0xF5D8B0, 0xEFC890, 0xE8B878, 0xF0D0A0), E(2, 0x8F6F4F, 0x8F6F4F)),
    Fill(skncButton, X, E(5, 0xFBE7C8, 0xF0C888, 0xE8B060, 0xF0D098), E(2, 0x7F5F3F, 0x7F5F3F)),
    Copy(skncButton, skncCheckBox),
    Copy(skncCheckBox, skncRadioButton),
    Fill(skncEditButton, H, E(5, 0xFBEFE0, 0xF5D8B0, 0xEFC890, 0xF5E0C0), E(0, 0x9F7F5F, 0x9F7F5F)),
    Fill(skncEditButton, P, E(5, 0xEFC890, 0xE0A860, 0xD89840, 0xE8B878), E(0, 0x7F5F3F, 0x7F5F3F)),
    Fill(skncEditButton, C, E(5, 0xF5D8B0, 0xEFC890, 0xE8B878, 0xF0D0A0), E(0, 0x8F6F4F, 0x8F6F4F)),
    Fill(skncEditButton, X, E(5, 0xFBE7C8, 0xF0C888, 0xE8B060, 0xF0D098), E(0, 0x7F5F3F, 0x7F5F3F)),

    Fill(skncEditFrame, N, {}, E(1, 0x999797, 0x999797)),
    Fill(skncEditFrame, D, {}, E(1, 0xCFCFCF, 0xCFCFCF)),
    Fill(skncEditFrame, H, {}, E(1, 0xDB9D79, 0xDB9D79)),
    Fill(skncHeader, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xE4E4E4, 0xEEEEEE), E(0, 0xFFFFFF, 0xA8A8A8)),
    Fill(skncHeader, H, E(5, 0xFBEFE0, 0xF5D8B0, 0xEFC890, 0xF5E0C0), E(0, 0xFFFFFF, 0xA8A8A8)),
    Fill(skncHeader, P, E(5, 0xE4E4E4, 0xDADADA, 0xD0D0D0, 0xDADADA), E(0, 0xFFFFFF, 0xA8A8A8)),
    ListItems(skncButton, sknsHotTrack, 30, 20),
    Fill(skncProgressBar, N, E(5, 0xF8F8F8, 0xEEEEEE, 0xE4E4E4, 0xEEEEEE), E(2, 0xA8A8A8, 0xA8A8A8)),
    Fill(skncProgressBar, H, E(5, 0xF5D8B0, 0xEFC890, 0xE0A860, 0xEFC890), E(2, 0x9F7F5F, 0x9F7F5F)),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTab, N, E(5, 0xF0F0F0, 0xE4E4E4, 0xD8D8D8, 0xE0E0E0), E(2, 0xA8A8A8, 0xA8A8A8)),
    Fill(skncTab, D, E(5, 0xF4F4F4, 0xF0F0F0, 0xECECEC, 0xF0F0F0), E(2, 0xCFCFCF, 0xCFCFCF)),
    Fill(skncTab, H | X, E(5, 0xFBEFE0, 0xF5D8B0, 0xEFC890, 0xF5E0C0), E(2, 0x9F7F5F, 0x9F7F5F)),
    Fill(skncTab, C, E(5, 0xFFFFFF, 0xF8F8F8, 0xF0F0F0, 0xF4F4F4), E(2, 0xA8A8A8, 0xA8A8A8)),
    Fill(skncTrackBarButton, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xE4E4E4, 0xF4F4F4), E(2, 0x8F8F8F, 0x8F8F8F)),
    Fill(skncTrackBarButton, P, E(5, 0xEFC890, 0xE0A860, 0xD89840, 0xE8B878), E(2, 0x7F5F3F, 0x7F5F3F)),
};

}  // namespace

// Components that LeopardSteps does not mention, such as the toolbar, keep the options they had
// before this call.
void TSkLeopardSkin::FillOptions() {
    SetSkinName(L"Leopard");
    ApplySkinSteps(this, LeopardSteps);
}

// ---- Xito ---------------------------------------------------------------------------

namespace {

// The edit button is built in three steps that depend on their order: copy the button, reset N,
// then set border kind 0 for the other five states, since the copied borders have kind 2. The
// check box also copies the button, after which its N and D bodies are filled again with kind 0
// and no colours, replacing the copied gradients; the radio button copies that result. The tab
// takes the toolbar item's looks, and its X border then goes from 0x808080 to 0x707070.
const TSkinStep XitoSteps[] = {
    Fill(skncDock, N, E(0, 0xE0E0E0)),
    Fill(skncDockablePanel, N, E(0, 0xF4F4F4), E(0, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncDockablePanelTitleBar, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xEAEAEA, 0xEFEFEF), E(2, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncPanel, N, E(0, 0xF4F4F4), E(2, 0xB0B0B0, 0xB0B0B0, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncPopup, N, E(0, 0xFFFFFF), E(0, 0xA0A0A0, 0xA0A0A0)),
    Fill(skncSeparator, N, E(0, 0xB0B0B0, 0xFFFFFF)),
    Fill(skncSplitter, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xEAEAEA, 0xEFEFEF)),
    Fill(skncStatusBar, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xEAEAEA, 0xEFEFEF), E(2, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncStatusBarGrip, N, E(0, 0xA0A0A0, 0xFFFFFF)),
    Fill(skncTabBackground, N, E(0, 0xF4F4F4), E(2, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncToolbarGrip, N, E(0, 0xA0A0A0, 0xFFFFFF)),
    Fill(skncWindow, N, E(0, 0xF4F4F4), E(0, 0x808080, 0x808080, 0xD0D0D0, 0xD0D0D0)),
    Fill(skncWindowTitleBar, N, E(1, 0xFFFFFF, 0xE0E0E0), E(2, 0xFFFFFF, 0xA0A0A0)),
    Fill(skncToolbar, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xEAEAEA, 0xEFEFEF), E(2, 0xFFFFFF, 0xB0B0B0)),
    Copy(skncToolbar, skncMenuBar),

    Fill(skncToolbarItem, H, E(0, 0xE0E0E0), E(2, 0xA0A0A0, 0xA0A0A0)),
    Fill(skncToolbarItem, P | X, E(0, 0xC8C8C8), E(2, 0x808080, 0x808080)),
    Fill(skncToolbarItem, C, E(0, 0xD8D8D8), E(2, 0xA0A0A0, 0xA0A0A0)),
    Copy(skncToolbarItem, skncMenuBarItem),
    Copy(skncToolbarItem, skncMenuItem),
    Copy(skncToolbarItem, skncTab),
    Fill(skncTab, X, {}, E(2, 0x707070, 0x707070)),

    Fill(skncButton, N, E(5, 0xFFFFFF, 0xF2F2F2, 0xE4E4E4, 0xECECEC), E(2, 0x909090, 0x909090, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncButton, D, E(5, 0xF8F8F8, 0xF4F4F4, 0xF0F0F0, 0xF4F4F4), E(2, 0xC0C0C0, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncButton, H, E(5, 0xFFFFFF, 0xF8F8F8, 0xECECEC, 0xF4F4F4), E(2, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF)),
    Fill(skncButton, P, E(1, 0xD8D8D8, 0xF0F0F0), E(2, 0x707070, 0x707070, 0xD0D0D0, 0xD0D0D0)),
    Fill(skncButton, C, E(1, 0xE4E4E4, 0xF8F8F8), E(2, 0x808080, 0x808080, 0xE0E0E0, 0xE0E0E0)),
    Fill(skncButton, X, E(1, 0xE0E0E0, 0xFFFFFF), E(2, 0x707070, 0x707070, 0xE0E0E0, 0xE0E0E0)),
    Copy(skncButton, skncCheckBox),
    Fill(skncCheckBox, N | D, E(0)),
    Fill(skncCheckBox, C, E(5, 0xF0F0F0, 0xE4E4E4, 0xD8D8D8, 0xE4E4E4)),
    Copy(skncCheckBox, skncRadioButton),
    Copy(skncButton, skncEditButton),
    Reset(skncEditButton, N),
    BordersKind(skncEditButton, D | H | P | C | X, 0),

    Fill(skncEditFrame, N, {}, E(1, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncEditFrame, D, {}, E(1, 0xD8D8D8, 0xD8D8D8)),
    Fill(skncEditFrame, H, {}, E(1, 0x808080, 0x808080)),
    Fill(skncHeader, N, E(5, 0xFFFFFF, 0xF4F4F4, 0xEAEAEA, 0xF0F0F0), E(0, 0xFFFFFF, 0xB0B0B0)),
    Fill(skncHeader, H, E(5, 0xFFFFFF, 0xF8F8F8, 0xF0F0F0, 0xF8F8F8), E(0, 0xFFFFFF, 0xB0B0B0)),
    ListItems(skncButton, sknsHotTrack, 20, 20),
    Fill(skncProgressBar, N, E(0, 0xF4F4F4), E(2, 0xB0B0B0, 0xB0B0B0)),
    Fill(skncProgressBar, H, E(0, 0xD8D8D8), E(2, 0x909090, 0x909090)),
    Copy(skncProgressBar, skncTrackBar),
    Fill(skncTrackBarButton, N, E(0, 0xF4F4F4), E(2, 0x909090, 0x909090)),
    Fill(skncTrackBarButton, P, E(0, 0xD8D8D8), E(2, 0x707070, 0x707070)),
};

}  // namespace

// Xito is the last of the seven skins filled from a table here; adding another takes a table, a
// FillOptions like this one and a line in DefaultSkinsUnitInit.
void TSkXitoSkin::FillOptions() {
    SetSkinName(L"Xito");
    ApplySkinSteps(this, XitoSteps);
}

// ---- Start-up -----------------------------------------------------------------------

void DefaultSkinsUnitInit() {
    // The manager is fetched through a function because this code runs during static
    // initialisation, when the order between source files is not fixed by the language.
    // GlobalSkinManager must therefore be usable before main starts.
    TSkSkinManager* Manager = GlobalSkinManager();
    // What is handed over is the function that makes the skin, not a skin object. The name has to
    // match the one the skin gives itself in FillOptions.
    Manager->AddSkin(L"Aluminum", CreateSkinOf<TSkAluminumSkin>);
    Manager->AddSkin(L"Athen", CreateSkinOf<TSkAthenSkin>);
    Manager->AddSkin(L"Dream", CreateSkinOf<TSkDreamSkin>);
    Manager->AddSkin(L"Eos", CreateSkinOf<TSkEosSkin>);
    Manager->AddSkin(L"Human", CreateSkinOf<TSkHumanSkin>);
    Manager->AddSkin(L"Leopard", CreateSkinOf<TSkLeopardSkin>);
    Manager->AddSkin(L"Xito", CreateSkinOf<TSkXitoSkin>);
    // The five Office skins are registered along with the seven filled from the tables above,
    // which makes up the twelve.
    Manager->AddSkin(L"Office XP", CreateSkinOf<TSkOfficeXPSkin>);
    Manager->AddSkin(L"Office 2003", CreateSkinOf<TSkOffice2003Skin>);
    Manager->AddSkin(L"Office 2007 Blue", CreateSkinOf<TSkOffice2007BlueSkin>);
    Manager->AddSkin(L"Office 2007 Black", CreateSkinOf<TSkOffice2007BlackSkin>);
    Manager->AddSkin(L"Office 2007 Silver", CreateSkinOf<TSkOffice2007SilverSkin>);
}

// Runs during static destruction, after main has returned. It empties the metal containers and
// does not take back the skin registrations made by DefaultSkinsUnitInit.
void DefaultSkinsUnitDone() {
    // Bitmaps still held are the system's to free when the program ends.
    MetalStrips.clear();
    MetalRowStrip.clear();
    MetalRowOffset.clear();
    MetalCache.clear();
}

// The unit's start-up and shut-down around the program's run. The build names
// this object to the linker, so that a program keeps it although nothing
// refers to it.
struct TDefaultSkinsUnit {
    // Constructing the one global object is what registers the skins, with no call needed from the
    // program. It is defined last in the file, so the step tables above are already initialised
    // when it runs.
    TDefaultSkinsUnit() { DefaultSkinsUnitInit(); }
    // Objects with static lifetime are destroyed after main returns or exit is called, so code
    // that still needs the metal containers must have finished by then.
    ~TDefaultSkinsUnit() { DefaultSkinsUnitDone(); }
} DefaultSkinsUnit;
