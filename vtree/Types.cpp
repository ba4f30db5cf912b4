#include "vtree/Types.h"

#include "vtree/BaseTree.h"

// Through the setters, so that the receiving tree follows each set.
void TCustomVirtualTreeOptions::AssignTo(TPersistent* Dest) {
    auto Other = dynamic_cast<TCustomVirtualTreeOptions*>(Dest);
    if (!Other) return TPersistent::AssignTo(Dest);
    Other->SetPaintOptions(FPaintOptions);
    Other->SetAnimationOptions(FAnimationOptions);
    Other->SetAutoOptions(FAutoOptions);
    Other->SetSelectionOptions(FSelectionOptions);
    Other->SetMiscOptions(FMiscOptions);
}

void TCustomStringTreeOptions::AssignTo(TPersistent* Dest) {
    if (auto Other = dynamic_cast<TCustomStringTreeOptions*>(Dest)) {
        Other->SetStringOptions(FStringOptions);
        Other->SetEditOptions(EditOptions());
    }
    TCustomVirtualTreeOptions::AssignTo(Dest);
}

void TScrollBarOptions::Assign(TPersistent* Source) {
    auto Other = dynamic_cast<TScrollBarOptions*>(Source);
    if (!Other) return TPersistent::Assign(Source);
    SetAlwaysVisible(Other->FAlwaysVisible);
    FIncrementX = Other->FIncrementX;
    SetScrollBars(Other->FScrollBars);
    FScrollBarStyle = Other->FScrollBarStyle;
    FIncrementY = Other->FIncrementY;
}

void TScrollBarOptions::SetAlwaysVisible(bool Value) {
    if (FAlwaysVisible == Value) return;
    FAlwaysVisible = Value;
    RecreateOwnerWindow();
}

void TScrollBarOptions::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateOwnerWindow();
}

void TScrollBarOptions::RecreateOwnerWindow() {
    if (FOwner->HandleAllocated() && !FOwner->ComponentState().Contains(csLoading)) FOwner->RecreateWnd();
}
