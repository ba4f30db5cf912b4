// The process-wide registry of accessibility providers, which build the
// accessible objects of a tree and of its items.
#pragma once

#include <oleacc.h>

#include <vector>

#include "vtree/BaseTree.h"

// Builds an accessible object for a tree, or answers nil when it has none
// for that tree; the answer carries a reference for the caller.
struct IVTAccessibleProvider : public IUnknown {
    virtual IAccessible* STDMETHODCALLTYPE ProvideAccessible(TBaseVirtualTree* Tree) = 0;
};
// {8B76176B-C1F2-4C5C-99B4-2444FABE495C}
inline constexpr IID IID_IVTAccessibleProvider{
    0x8B76176B, 0xC1F2, 0x4C5C, {0x99, 0xB4, 0x24, 0x44, 0xFA, 0xBE, 0x49, 0x5C}};

class TVTAccessibilityFactory : public TObject {
public:
    // The singleton, made on first use.
    static TVTAccessibilityFactory* GetAccessibilityFactory();

    TVTAccessibilityFactory() = default;
    ~TVTAccessibilityFactory() override;

    // The tree's own object from the first (default) provider while the tree
    // has none; then the object of its items: the one it has, or the answer
    // of the latest provider that gives one, else the default provider's.
    // Nil without providers or tree; the answer carries a reference for the
    // caller. A control that is no tree raises EInvalidCast.
    IAccessible* CreateIAccessible(TCustomControl* ATree);
    // Providers join at the end and leave by identity; the registry holds a
    // reference to each.
    void RegisterAccessibleProvider(IVTAccessibleProvider* Provider);
    void UnRegisterAccessibleProvider(IVTAccessibleProvider* Provider);

private:
    std::vector<IVTAccessibleProvider*> FAccessibleProviders;
};
