#include "vtree/Types.h"

#include "vtree/BaseTree.h"

namespace {

// The members that are in one set and not in the other.
template <class TOptions>
TOptions Changed(const TOptions& Old, const TOptions& New) {
    return (Old - New) | (New - Old);
}

}  // namespace

bool TCustomVirtualTreeOptions::OwnerIsLive() const {
    return !FOwner->ComponentState().Contains(csLoading) && FOwner->HandleAllocated();
}

void TCustomVirtualTreeOptions::SetPaintOptions(const TVTPaintOptions& Value) {
    if (Value == FPaintOptions) return;
    const TVTPaintOptions Old = FPaintOptions;
    FPaintOptions = Value;
    if ((Value - Old).Contains(toFixedIndent)) FPaintOptions.Include(toShowRoot);
    FOwner->PaintOptionsChanged(Changed(Old, FPaintOptions));
}

void TCustomVirtualTreeOptions::SetAutoOptions(const TVTAutoOptions& Value) {
    if (Value == FAutoOptions) return;
    const TVTAutoOptions Old = FAutoOptions;
    FAutoOptions = Value;
    if (Changed(Old, Value).Contains(toAutoSpanColumns) && OwnerIsLive()) FOwner->Invalidate();
}

void TCustomVirtualTreeOptions::SetSelectionOptions(const TVTSelectionOptions& Value) {
    if (Value == FSelectionOptions) return;
    const TVTSelectionOptions Old = FSelectionOptions;
    FSelectionOptions = Value;
    const TVTSelectionOptions Set = Value - Old;
    if (Changed(Old, Value).Contains(toMultiSelect) || Set.Contains(toLevelSelectConstraint) ||
        Set.Contains(toSiblingSelectConstraint))
        FOwner->ClearSelection();
    // Without extended focus only the main column takes the focus.
    if (Value.Contains(toExtendedFocus)) return;
    const bool Repaint = Old.Contains(toExtendedFocus) && FOwner->FocusedColumn() > 0 && FOwner->HandleAllocated();
    FOwner->SetFocusedColumn(FOwner->Header()->MainColumn());
    if (Repaint) FOwner->Invalidate();
}

void TCustomVirtualTreeOptions::SetMiscOptions(const TVTMiscOptions& Value) {
    if (Value == FMiscOptions) return;
    const TVTMiscOptions Old = FMiscOptions;
    FMiscOptions = Value;
    if (!OwnerIsLive()) return;
    const TVTMiscOptions Set = Value - Old;
    if (Changed(Old, Value).Contains(toCheckSupport)) FOwner->Invalidate();
    if (Set.Contains(toEditOnDblClick)) FMiscOptions.Exclude(toToggleOnDblClick);
    if (FOwner->ComponentState().Contains(csDesigning)) return;
    if (Changed(Old, Value).Contains(toAcceptOLEDrop)) FOwner->RegisterAsDropTarget(Value.Contains(toAcceptOLEDrop));
    if (Changed(Old, Value).Contains(toFullRepaintOnResize)) FOwner->RecreateWnd();
    if (Set.Contains(toVariableNodeHeight)) {
        // Every node is measured again.
        FOwner->BeginUpdate();
        TFinally End([this] { FOwner->EndUpdate(); });
        FOwner->ReinitNode(nullptr, true);
    }
}

void TCustomStringTreeOptions::SetStringOptions(const TVTStringOptions& Value) {
    if (Value == FStringOptions) return;
    const TVTStringOptions Old = FStringOptions;
    FStringOptions = Value;
    if (Changed(Old, Value).Contains(toShowStaticText) && OwnerIsLive()) Owner()->Invalidate();
}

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

uint32_t TVirtualNode::CheckedIndex() {
    if (!fParent || fNextSibling == this) return fIndex;  // not linked, or the hidden root
    const uint32_t Mark = fParent->_Filler;
    if (fIndex < (Mark & ExactIndexes)) {
        if (IsListed()) return fIndex;
    } else if (FollowsExactIndexes(Mark)) {
        return TakeNextPlace(Mark);
    }
    return RenumberedIndex();
}

// From the nearest earlier sibling that holds its exact index (or from the
// first child) through this node and a few after it, so that indexes read
// in order walk the list once, each node as it is read (walking on to the
// end first took a second pass over memory); to the end of the list while
// some index may be too low, or for a node no longer listed.
uint32_t TVirtualNode::RenumberedIndex() {
    constexpr uint32_t RenumberedAtOnce = 8;
    const uint32_t Mark = fParent->_Filler;
    PVirtualNode Start = fPrevSibling;
    while (Start && Start->fIndex >= (Mark & ExactIndexes)) Start = Start->fPrevSibling;
    uint32_t Next = Start ? Start->fIndex + 1 : 0;
    PVirtualNode Run = Start ? Start->fNextSibling : fParent->FirstChild;
    for (; Run && Run != this; Run = Run->fNextSibling) Run->fIndex = Next++;
    const uint32_t Stop = Run && !(Mark & IndexesRaised) ? Next + RenumberedAtOnce : UINT32_MAX;
    for (; Run && Next < Stop; Run = Run->fNextSibling) Run->fIndex = Next++;
    fParent->_Filler = Run ? Next : AllIndexesExact;
    if (!IsListed()) fIndex = fPrevSibling ? fPrevSibling->fIndex + 1 : 0;
    return fIndex;
}
