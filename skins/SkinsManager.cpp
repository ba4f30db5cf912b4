// The skin manager: the one instance, the skin registry, the listeners and
// the skin type each control paints with.
#include "skins/Skins.h"

#include <algorithm>

namespace {

// Constant-initialised, so that other units' start-up may register skins
// before this unit's start-up runs.
TSkSkinManager* GlobalManager = nullptr;
int SkinsUnitInitCount = 0;

// The skins' start-up and shut-down around the program's run.
const struct TSkinsUnit {
    TSkinsUnit() { SkinsUnitInit(); }
    ~TSkinsUnit() { SkinsUnitDone(); }
} SkinsUnit;

}  // namespace

TSkSkinManager* GlobalSkinManager() {
    if (!GlobalManager) GlobalManager = new TSkSkinManager;
    return GlobalManager;
}

TSkSkinOptions* CurrentSkin() { return GlobalSkinManager()->CurrentSkin(); }

void SkinsUnitInit() {
    if (SkinsUnitInitCount++ == 0) GlobalSkinManager();
}

void SkinsUnitDone() {
    if (--SkinsUnitInitCount != 0) return;
    TSkSkinManager* Manager = GlobalManager;
    GlobalManager = nullptr;
    delete Manager;
}

// ---- TSkSkinManager -------------------------------------------------------------

TSkSkinManager::TSkSkinManager() : FCurrentSkin(CreateSkinOf<TSkSkinOptions>()) {}

void TSkSkinManager::AddSkin(const String& SkinName, TSkSkinOptionsClass SkinClass) {
    if (FSkinsList.contains(SkinName)) return;
    auto Entry = std::make_unique<TSkSkinsListEntry>();
    Entry->SkinClass = SkinClass;
    try {
        FSkinsList.emplace(SkinName, std::move(Entry));
    } catch (const std::bad_alloc&) {
        // A skin that cannot be registered is simply not offered.
    }
}

void TSkSkinManager::AddSkinNotification(TControl* AObject) {
    if (std::find(FNotifies.begin(), FNotifies.end(), AObject) == FNotifies.end()) FNotifies.push_back(AObject);
}

void TSkSkinManager::RemoveSkinNotification(TControl* AObject) {
    const auto Found = std::find(FNotifies.begin(), FNotifies.end(), AObject);
    if (Found != FNotifies.end()) FNotifies.erase(Found);
}

void TSkSkinManager::BroadcastSkinNotification() {
    // Listeners must not come or go meanwhile: the count is taken once.
    const size_t Count = FNotifies.size();
    for (size_t I = 0; I < Count; ++I) FNotifies[I]->Perform(SkinChangeMessage, 0, 0);
    if (OnSkinChange) OnSkinChange(this);
}

TSkSkinType TSkSkinManager::GetSkinType(TControl* AControl) const {
    TSkSkinType Result = sknSkin;
    const bool CustomStyle =
        AControl ? !ControlStyleServices(AControl)->IsSystemStyle() : TStyleManager::IsCustomStyleActive();
    if (CustomStyle) Result = sknVclStyle;
    if (Result == sknSkin && IsDefaultSkin()) Result = sknWindows;
    if (Result == sknWindows && !TStyleManager::ActiveStyle()->Enabled()) Result = sknNone;
    return Result;
}

void TSkSkinManager::RestoreSystemStyle() {
    if (TStyleManager::IsCustomStyleActive()) TStyleManager::SetStyle(TStyleManager::SystemStyle());
}
