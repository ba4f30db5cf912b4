/*
 * Keeps an ordered list of reference-counted providers in one instance per process and asks them
 * for the accessible objects of trees. The same request first yields the tree's own object and,
 * once FAccessible is set, the object of its items, so a caller has to store the first answer
 * before asking again.
 */
#include "vtree/AccessibilityFactory.h"

#include <algorithm>
#include <memory>

TVTAccessibilityFactory* TVTAccessibilityFactory::GetAccessibilityFactory() {
    static const std::unique_ptr<TVTAccessibilityFactory> Factory = std::make_unique<TVTAccessibilityFactory>();
    return Factory.get();
}

TVTAccessibilityFactory::~TVTAccessibilityFactory() {
    for (IVTAccessibleProvider* Provider : FAccessibleProviders) Provider->Release();
}

IAccessible* TVTAccessibilityFactory::CreateIAccessible(TCustomControl* ATree) {
    if (!ATree) return nullptr;
    auto Tree = dynamic_cast<TBaseVirtualTree*>(ATree);
    if (!Tree) RaiseInvalidCast();
    if (FAccessibleProviders.empty()) return nullptr;
    IVTAccessibleProvider* Default = FAccessibleProviders.front();
    if (!Tree->FAccessible) return Default->ProvideAccessible(Tree);
    if (IAccessible* Item = Tree->FAccessibleItem) {
        Item->AddRef();
        return Item;
    }
    // Runs from the newest provider down to index 1: of three providers it asks 2, then 1. Index 0
    // is the fallback below.
    for (size_t I = FAccessibleProviders.size() - 1; I > 0; --I)
        if (IAccessible* Answer = FAccessibleProviders[I]->ProvideAccessible(Tree)) return Answer;
    return Default->ProvideAccessible(Tree);
}

void TVTAccessibilityFactory::RegisterAccessibleProvider(IVTAccessibleProvider* Provider) {
    Provider->AddRef();
    FAccessibleProviders.push_back(Provider);
}

void TVTAccessibilityFactory::UnRegisterAccessibleProvider(IVTAccessibleProvider* Provider) {
    const auto Found = std::find(FAccessibleProviders.begin(), FAccessibleProviders.end(), Provider);
    if (Found == FAccessibleProviders.end()) return;
    // Leaves the list before the release, which may free the provider. A provider registered twice
    // needs two calls.
    FAccessibleProviders.erase(Found);
    Provider->Release();
}
