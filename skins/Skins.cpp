// Skin model: the component table, option entries and categories, and the
// skin's state rule, margins and skin-dependent switches.
#include "skins/Skins.h"

#include <algorithm>

// Holds the data side of a skin and the rules for reading it. A skin owns a grid of categories
// indexed by component and state, each with a body entry, a borders entry and a text colour;
// Reset, IsEmpty and AssignTo pass down that tree. Options() reads the grid through the state
// masks below, whose rows must stay in the order of TSkSkinComponentsType. The skin-wide getters
// also ask the global manager how the program paints, so their answers can change while the stored
// values do not. In a mask, 5 (1 + 4) means Normal and HotTrack, and 9 (1 + 8) means Normal and
// Pushed.
const TSkSkinComponentInfo SkinComponents[SkinComponentCount] = {
    {L"Dock", 1},          {L"DockablePanel", 1}, {L"DockablePanelTitleBar", 1},
    {L"Gutter", 1},        {L"MenuBar", 1},       {L"OpenToolbarItem", 1},
    {L"Panel", 1},         {L"Popup", 1},         {L"Separator", 1},
    {L"Splitter", 1},      {L"StatusBar", 1},     {L"StatusBarGrip", 1},
    {L"TabBackground", 1}, {L"TabToolbar", 1},    {L"Toolbar", 1},
    {L"ToolbarGrip", 1},   {L"Window", 1},        {L"WindowTitleBar", 1},
    {L"MenuBarItem", 63},  {L"MenuItem", 63},     {L"ToolbarItem", 63},
    {L"Button", 63},       {L"CheckBox", 63},     {L"EditButton", 63},
    {L"EditFrame", 7},     {L"Header", 15},       {L"Label", 3},
    {L"ListItem", 63},     {L"ProgressBar", 5},   {L"RadioButton", 63},
    {L"Tab", 63},          {L"TrackBar", 5},      {L"TrackBarButton", 9},
};

// Indexed by TSkSkinStatesType, so the order must match that enum.
const wchar_t* const SkinStateNames[SkinStateCount] = {L"Normal", L"Disabled", L"HotTrack",
                                                       L"Pushed", L"Checked",  L"CheckedAndHotTrack"};

// ---- TSkSkinOptionEntry ---------------------------------------------------------

void TSkSkinOptionEntry::Fill(int32_t ASkinType, TColor AColor1, TColor AColor2, TColor AColor3, TColor AColor4) {
    FSkinType = ASkinType;
    FColor1 = AColor1;
    FColor2 = AColor2;
    FColor3 = AColor3;
    FColor4 = AColor4;
}

void TSkSkinOptionEntry::Reset() { Fill(0, clNone, clNone, clNone, clNone); }

bool TSkSkinOptionEntry::IsEmpty() const {
    return FColor1 == clNone && FColor2 == clNone && FColor3 == clNone && FColor4 == clNone;
}

// clNone is skipped because brightening yields a plain RGB colour: an unset colour would become a
// set one and IsEmpty would turn false.
void TSkSkinOptionEntry::Lighten(int32_t Amount) {
    for (TColor* Color : {&FColor1, &FColor2, &FColor3, &FColor4})
        if (*Color != clNone) *Color = BrightenColor(*Color, Amount);
}

void TSkSkinOptionEntry::AssignTo(TPersistent* Dest) {
    auto* Entry = dynamic_cast<TSkSkinOptionEntry*>(Dest);
    if (!Entry) return TPersistent::AssignTo(Dest);
    Entry->Fill(FSkinType, FColor1, FColor2, FColor3, FColor4);
}

// ---- TSkSkinOptionCategory ------------------------------------------------------

TSkSkinOptionCategory::TSkSkinOptionCategory() : FBody(new TSkSkinOptionEntry), FBorders(new TSkSkinOptionEntry) {}

// The two entries are cleared in place, not replaced, so pointers handed out by Body() and
// Borders() stay valid.
void TSkSkinOptionCategory::Reset() {
    FBody->Reset();
    FBorders->Reset();
    FTextColor = clNone;
}

bool TSkSkinOptionCategory::IsEmpty() const { return FBody->IsEmpty() && FBorders->IsEmpty() && FTextColor == clNone; }

void TSkSkinOptionCategory::AssignTo(TPersistent* Dest) {
    auto* Category = dynamic_cast<TSkSkinOptionCategory*>(Dest);
    if (!Category) return TPersistent::AssignTo(Dest);
    // Values go into the entries Dest already owns; the two categories never share an entry.
    Category->FBody->Assign(FBody.get());
    Category->FBorders->Assign(FBorders.get());
    Category->FTextColor = FTextColor;
}

// ---- TSkSkinOptions -------------------------------------------------------------

namespace {

TSkSkinType ProgramSkinType() { return GlobalSkinManager()->GetSkinType(nullptr); }

}  // namespace

// Creates all 33 x 6 categories, even for components with only a Normal state, so the other
// methods can dereference any slot unchecked. The colours wait for AfterConstruction, since a
// virtual FillOptions called from here would not reach the derived skin.
TSkSkinOptions::TSkSkinOptions() {
    for (auto& States : FOptions)
        for (auto& Category : States) Category.reset(new TSkSkinOptionCategory);
}

// Only mask 1 redirects to Normal. With a wider mask that lacks the state, the slot itself is
// returned: Label (mask 3) in Pushed gives its own Pushed category, not Normal.
TSkSkinOptionCategory* TSkSkinOptions::Options(TSkSkinComponentsType Component, TSkSkinStatesType State) const {
    if (SkinComponents[Component].StateMask == 1) State = sknsNormal;
    return FOptions[Component][State].get();
}

void TSkSkinOptions::CopyOptions(TSkSkinComponentsType AComponent, TSkSkinComponentsType ToComponent) {
    for (int State = 0; State < SkinStateCount; ++State)
        FOptions[ToComponent][State]->Assign(FOptions[AComponent][State].get());
}

void TSkSkinOptions::AssignTo(TPersistent* Dest) {
    auto* Skin = dynamic_cast<TSkSkinOptions*>(Dest);
    if (!Skin) return TPersistent::AssignTo(Dest);
    // The source is read through Options(), so a component with mask 1 writes its Normal category
    // into all six slots of the target.
    for (int Component = 0; Component < SkinComponentCount; ++Component)
        for (int State = 0; State < SkinStateCount; ++State)
            Skin->FOptions[Component][State]->Assign(
                Options(static_cast<TSkSkinComponentsType>(Component), static_cast<TSkSkinStatesType>(State)));
    Skin->FColorBtnFace = FColorBtnFace;
    // The stored fields are copied, not the getters' results, which depend on how the program
    // paints at the moment and would lose the skin's own settings.
    Skin->SetFloatingWindowBorderSize(FFloatingWindowBorderSize);
    Skin->FOfficeIcons = FOfficeIcons;
    Skin->FOfficeMenu = FOfficeMenu;
    Skin->FOfficeStatusBar = FOfficeStatusBar;
    Skin->FSkinAuthor = FSkinAuthor;
    Skin->FSkinName = FSkinName;
}

// The order of the tests is the priority: Disabled beats everything and Pushed hides Checked. The
// combined test must come before the single HotTrack and Checked ones, or it would never be
// reached.
TSkSkinStatesType TSkSkinOptions::GetState(bool Enabled, bool Pushed, bool HotTrack, bool Checked) {
    if (!Enabled) return sknsDisabled;
    if (Pushed) return sknsPushed;
    if (HotTrack && Checked) return sknsCheckedAndHotTrack;
    if (HotTrack) return sknsHotTrack;
    if (Checked) return sknsChecked;
    return sknsNormal;
}

// Not a full inverse of the other overload: pushed and checked together become sknsPushed, which
// comes back with Checked false.
void TSkSkinOptions::GetState(TSkSkinStatesType State, bool& Enabled, bool& Pushed, bool& HotTrack, bool& Checked) {
    Enabled = State != sknsDisabled;
    Pushed = State == sknsPushed;
    HotTrack = State == sknsHotTrack || State == sknsCheckedAndHotTrack;
    Checked = State == sknsChecked || State == sknsCheckedAndHotTrack;
}

void TSkSkinOptions::GetMenuItemMargins(TCanvas* ACanvas, int32_t ImgSize, TSkMenuItemMarginsInfo& MarginsInfo,
                                        int32_t DPI) {
    auto S = [DPI](int32_t N) { return ScaleByPPI(N, DPI); };
    // Zero stands for a 16 pixel image scaled to DPI; any other size is used unscaled, as device
    // pixels.
    if (ImgSize == 0) ImgSize = S(16);
    MarginsInfo = {};
    const TSkSkinType SkinType = ProgramSkinType();
    if (SkinType == sknNone || (SkinType == sknWindows && !IsWindowsVistaOrLater())) {
        MarginsInfo.Margins = Rect(0, S(2), 0, S(2));
        MarginsInfo.ImageTextSpace = S(1);
        MarginsInfo.LeftCaptionMargin = MarginsInfo.RightCaptionMargin = S(2);
    } else {
        MarginsInfo.Margins = Rect(S(1), S(3), S(1), S(3));
        MarginsInfo.ImageTextSpace = S(6);
        MarginsInfo.LeftCaptionMargin = MarginsInfo.RightCaptionMargin = S(3);
    }
    // The canvas's font, selected for the metrics only.
    HDC DC = ACanvas->Handle();
    HGDIOBJ OldFont = SelectObject(DC, ACanvas->Font()->Handle());
    TEXTMETRICW Metrics = {};
    GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, OldFont);
    const int32_t VerticalMargins = MarginsInfo.Margins.top + MarginsInfo.Margins.bottom;
    // The taller of text and image decides. At 96 DPI with the wider margins, a 15 pixel text line
    // and a 16 pixel image give max(15 + 6, 16 + 6) = 22.
    MarginsInfo.GutterSize =
        std::max<int32_t>(Metrics.tmHeight + Metrics.tmExternalLeading + VerticalMargins, ImgSize + VerticalMargins);
}

void TSkSkinOptions::ApplyIfCurrent() {
    TSkSkinManager* Manager = GlobalSkinManager();
    if (Manager->CurrentSkin() != this) return;
    // The style goes back first, so listeners that ask for their skin type during the broadcast
    // already see the final state.
    Manager->RestoreSystemStyle();
    Manager->BroadcastSkinNotification();
}

int32_t TSkSkinOptions::FloatingWindowBorderSize() const {
    return ProgramSkinType() == sknSkin ? FFloatingWindowBorderSize : 4;
}

void TSkSkinOptions::SetFloatingWindowBorderSize(int32_t Value) { FFloatingWindowBorderSize = std::clamp(Value, 0, 4); }

bool TSkSkinOptions::OfficeIcons() const { return FOfficeIcons && ProgramSkinType() == sknSkin; }

bool TSkSkinOptions::OfficeMenu() const { return FOfficeMenu && ProgramSkinType() == sknSkin; }

// No flag is stored for this one: it follows from whether the skin gives OpenToolbarItem any
// colour.
bool TSkSkinOptions::OfficePopup() const {
    return ProgramSkinType() == sknSkin && !Options(skncOpenToolbarItem)->IsEmpty();
}

bool TSkSkinOptions::OfficeStatusBar() const {
    const TSkSkinType SkinType = ProgramSkinType();
    // The stored flag counts only while a skin paints; classic painting always answers true, and
    // the other two types false.
    return (FOfficeStatusBar && SkinType == sknSkin) || SkinType == sknNone;
}
