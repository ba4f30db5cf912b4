// The virtual tree's node record, enumerations, sets, records, events and
// option classes.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "frame/Classes.h"
#include "frame/Controls.h"
#include "vtree/Errors.h"

// Defines what the tree's parts share: the packed node record, enumerations and their sets, hit
// and paint records, event signatures, and the option objects. Nodes hang together by raw
// pointers, and a parent's mark in _Filler tells how far its children's fIndex can be relied on,
// so siblings are numbered lazily and merely reading a position may write to the parent and to
// other nodes. Option setters store the new set first, then compare it with the old one and call
// into the owning tree, so the owner sees the new values; some of that work is left out while the
// tree is loading or has no window.
class TBaseVirtualTree;
class TVTHeader;
class TVirtualTreeColumn;
class TCustomImageList;
class TPopupMenu;
struct IVTEditLink;
struct IVTDragManager;
struct THeaderPaintInfo;
struct TVTHeaderHitInfo;

// The tree's checks of programming errors: EAssertionFailed with Msg. The
// text is made only for a check that fails, so checks run on every step of a
// walk: a literal, or a function that composes the text.
inline void VTAssert(bool Condition, const wchar_t* Msg) {
    // The test is an ordinary branch that stays in every build, so code after a VTAssert may rely
    // on the condition.
    if (!Condition) [[unlikely]]
        throw EAssertionFailed(Msg);
}
// Chosen for an argument that can be called without parameters and gives something convertible to
// String; a wide literal cannot be called and takes the overload above. ComposeMessage runs after
// the condition has failed, so it has to cope with the very state that the check rejects.
template <class TComposeMessage>
requires std::is_invocable_r_v<String, TComposeMessage>
void VTAssert(bool Condition, TComposeMessage&& ComposeMessage) {
    if (!Condition) [[unlikely]]
        throw EAssertionFailed(ComposeMessage());
}

// ---- Node record -------------------------------------------------------------

enum TVirtualNodeState {
    // Each ordinal is a bit position in TVirtualNodeStates, which fills exactly four bytes of the
    // node record, and the stream's base chunk carries the set as bits. Inserting a state in the
    // middle would shift the meaning of those after it, so a new one belongs at the end; 17 of the
    // 32 places are taken.
    vsInitialized,
    vsChecking,
    vsCutOrCopy,
    vsDisabled,
    vsDeleting,
    vsExpanded,
    vsHasChildren,
    vsVisible,
    vsSelected,
    vsOnFreeNodeCallRequired,
    vsAllChildrenHidden,
    vsReleaseCallOnUserDataRequired,
    vsMultiline,
    vsHeightMeasured,
    vsToggling,
    vsFiltered,
    vsInitializing
};
using TVirtualNodeStates = TSet<TVirtualNodeState, 32>;

// The states an OnInitNode style handler gives back through InitialStates. They are numbered apart
// from TVirtualNodeState (ivsExpanded is 1, vsExpanded is 5), so the two sets cannot be copied bit
// for bit. Seven of the set's eight places are taken.
enum TVirtualNodeInitState {
    ivsDisabled,
    ivsExpanded,
    ivsHasChildren,
    ivsMultiline,
    ivsSelected,
    ivsFiltered,
    ivsReInit
};
using TVirtualNodeInitStates = TSet<TVirtualNodeInitState, 8>;

// One byte wide, because the packed node record counts on that size for the offsets of the fields
// behind it.
enum TCheckType : uint8_t { ctNone, ctTriStateCheckBox, ctCheckBox, ctRadioButton, ctButton };

// The functions below compute with these values: up to csMixedPressed a normal state is even and
// its pressed form is the next odd number, and the three disabled states come last in the order
// unchecked, checked, mixed. Reordering or inserting a state breaks them.
enum TCheckState : uint8_t {
    csUncheckedNormal,
    csUncheckedPressed,
    csCheckedNormal,
    csCheckedPressed,
    csMixedNormal,
    csMixedPressed,
    csUncheckedDisabled,
    csCheckedDisabled,
    csMixedDisabled
};

// Holds because the disabled states are the last three; a state added behind them would count as
// disabled too.
constexpr bool CheckStateIsDisabled(TCheckState State) { return State >= csUncheckedDisabled; }
// Mixed counts as not checked in all of its three forms.
constexpr bool CheckStateIsChecked(TCheckState State) {
    return State == csCheckedNormal || State == csCheckedPressed || State == csCheckedDisabled;
}
// The disabled states as their normal counterparts.
constexpr TCheckState CheckStateEnabled(TCheckState State) {
    // In the order of the disabled states, counted from csUncheckedDisabled: csCheckedDisabled is
    // 7, and 7 - 6 picks entry 1, csCheckedNormal. The range test in the next line keeps the
    // subtraction from going below zero.
    constexpr TCheckState Enabled[] = {csUncheckedNormal, csCheckedNormal, csMixedNormal};
    return CheckStateIsDisabled(State) ? Enabled[State - csUncheckedDisabled] : State;
}
// The pressed states as their normal counterparts.
constexpr TCheckState CheckStateUnpressed(TCheckState State) {
    // The upper bound is needed because csCheckedDisabled (7) is odd as well; without it that
    // state would turn into csUncheckedDisabled (6).
    return State < csUncheckedDisabled && State % 2 == 1 ? TCheckState(State - 1) : State;
}
// Checked becomes unchecked, unchecked and mixed become checked, each
// keeping its pressed look; disabled states stay.
constexpr TCheckState CheckStateToggled(TCheckState State) {
    if (CheckStateIsDisabled(State)) return State;
    const bool Pressed = State % 2 == 1;
    // Mixed falls into the second case, so it goes to checked and never comes back from toggling.
    const TCheckState Normal = CheckStateIsChecked(State) ? csUncheckedNormal : csCheckedNormal;
    // Adding the flag moves a normal state to its pressed neighbour: csMixedPressed (5) gives
    // csCheckedNormal (2) plus 1, which is csCheckedPressed (3).
    return TCheckState(Normal + Pressed);
}

struct TVirtualNode;
using PVirtualNode = TVirtualNode*;

// One node: the record, then NodeDataSize bytes of user data, then the
// internal data areas, all in one zero-filled block. Packed, so that the
// offsets handed out for internal data are those of the record layout.
#pragma pack(push, 1)
struct TVirtualNode {
    // May be stale while the parent's mark has not passed it, so the position is to be read
    // through Index(), not from here.
    uint32_t fIndex;
    uint32_t fChildCount;
    int64_t fNodeHeight;
    // Four bytes, as the offset check below the record requires; a wider set would move each field
    // after it.
    TVirtualNodeStates States;
    uint8_t Align;
    TCheckState CheckState;
    TCheckType CheckType;
    // Fills the fourth of the single bytes, which puts TotalCount at offset 24.
    uint8_t Dummy;
    uint32_t TotalCount;
    // 64 bits wide, since heights add up: 120 million nodes of 18 pixels make 2,160,000,000, more
    // than an int32_t holds. It lies at offset 28, which is no multiple of 8; without the packing
    // it would move to 32 and the fields behind it with it.
    int64_t TotalHeight;
    // As a parent: its first children up to the mark in the low 31 bits
    // (ExactIndexes) hold their exact fIndex, the others one of at least the
    // mark (all are exact at AllIndexesExact). Changes in a sibling list only
    // lower the mark; Index() numbers the node right after the exact ones
    // from its predecessor, and otherwise renumbers from the mark to a little
    // past the node read. A node linked in before others leaves theirs too low, which
    // the mark alone cannot tell apart: the top bit (IndexesRaised) says one
    // was, and the next renumbering runs to the end of the list.
    uint32_t _Filler;
    // For the hidden root this is no node, so nothing may be read through it as one. Index() and
    // CheckedIndex() therefore sort the root out by its sibling links before they touch the
    // parent's _Filler.
    PVirtualNode fParent;  // of the hidden root: the tree
    // Null for a first child, whereas the hidden root points to itself. A node taken out of its
    // list can still hold its old neighbour here, so a link counts only when the neighbour points
    // back.
    PVirtualNode fPrevSibling;
    PVirtualNode fNextSibling;
    PVirtualNode FirstChild;
    PVirtualNode fLastChild;

    // Start of the user data block.
    Byte* Data() { return reinterpret_cast<Byte*>(this) + sizeof(TVirtualNode); }
    // Unlike Data(), this sets vsOnFreeNodeCallRequired on the node, so handing out the user data
    // changes States even if the caller only reads. Code that merely wants the address without
    // that mark uses Data().
    void* GetData() {
        // Written once: a comparison that reads the data of nodes spread over
        // memory then leaves their cache lines clean.
        if (!States.Contains(vsOnFreeNodeCallRequired)) States.Include(vsOnFreeNodeCallRequired);
        return Data();
    }
    // This and the setters below write one field and nothing else. Whoever relinks nodes has to
    // write both neighbours and the parent's ends, and to lower the parent's mark so that Index()
    // does not trust positions that have moved.
    void SetParent(PVirtualNode Value) { fParent = Value; }
    void SetPrevSibling(PVirtualNode Value) { fPrevSibling = Value; }
    void SetNextSibling(PVirtualNode Value) { fNextSibling = Value; }
    void SetFirstChild(PVirtualNode Value) { FirstChild = Value; }
    void SetLastChild(PVirtualNode Value) { fLastChild = Value; }
    // Leaves the parent's mark alone: a value written here for a node at or past the mark is
    // replaced when Index() numbers it.
    void SetIndex(uint32_t Value) { fIndex = Value; }
    // The position among the siblings, renumbered here when it is stale. Of
    // a node just taken out of its list (in OnFreeNode): where it was.
    uint32_t Index() {
        // A node listed behind a sibling answers here, in few steps, when its
        // index is exact or the next one after the exact ones (the hidden
        // root is its own sibling, and is left to the full checks).
        const PVirtualNode Prev = fPrevSibling;
        // The neighbour must point back, which a node taken out of its list fails. First children
        // have no previous sibling and go on to CheckedIndex() as well. Passing this test also
        // means that fParent is a real node.
        if (Prev && Prev != this && Prev->fNextSibling == this) {
            const uint32_t Mark = fParent->_Filler;
            // Compared with the whole mark, top bit included: while IndexesRaised is set, the sum
            // does not match, and the node is left to the full renumbering. With a mark of 5 and a
            // predecessor at 4, this node becomes 5 and the mark 6.
            if (Prev->fIndex + 1 == Mark) return TakeNextPlace(Mark);
            // Here the top bit is masked off, because the children before the mark are exact even
            // while a later one may be too low. This answer writes nothing.
            if (fIndex < (Mark & ExactIndexes)) return fIndex;
        }
        // Reached by first children, the hidden root, nodes out of a list, and nodes beyond the
        // next place to be numbered.
        return CheckedIndex();
    }
    // Shares one word with the mark, which leaves 31 bits for positions among siblings.
    static constexpr uint32_t IndexesRaised = 0x80000000u;
    static constexpr uint32_t ExactIndexes = ~IndexesRaised;
    // The largest mark there is, so the ordinary test fIndex < mark succeeds for a fully numbered
    // list and no special case is needed. Appending or moving children has to replace it by a
    // lower mark.
    static constexpr uint32_t AllIndexesExact = ExactIndexes;
    void SetChildCount(uint32_t Value) { fChildCount = Value; }
    void SetNodeHeight(int64_t Value) { fNodeHeight = Value; }
    // Static, so that a null pointer can be asked about without calling a method through it.
    static bool IsAssigned(PVirtualNode Node) { return Node != nullptr; }

private:
    // Asks the neighbour instead of the node's own links, which can outlive its place in the list.
    // Without a previous sibling it reads fParent, so the parent must be known to be a node;
    // CheckedIndex() makes sure of that first.
    bool IsListed() { return (fPrevSibling ? fPrevSibling->fNextSibling : fParent->FirstChild) == this; }
    // Listed right after the first Mark siblings, which hold their exact
    // indexes (none being too low, as the mark's top bit would say).
    bool FollowsExactIndexes(uint32_t Mark) {
        // The first child has no predecessor to compare with and is next in turn only when nothing
        // is exact yet, at a mark of 0. For the others the predecessor must be the last exact one:
        // with a mark of 3, the sibling at 2.
        return fPrevSibling ? fPrevSibling->fIndex + 1 == Mark && fPrevSibling->fNextSibling == this
                            : Mark == 0 && fParent->FirstChild == this;
    }
    // Its place is the one at the mark, and the mark moves past it: indexes
    // read in order are renumbered one at a time as they are read, with no
    // walk along the list. A branch, not a conditional move, sets the new
    // mark, so that the next read's load of it waits on no load of this node.
    uint32_t TakeNextPlace(uint32_t Mark) {
        // Mark must come without its top bit, or the bit would end up in the index; both callers
        // compare it with a real position first.
        fIndex = Mark;
        // Numbering the last sibling completes the list: of five children with a mark of 4, the
        // fifth gets 4 and the mark jumps to AllIndexesExact rather than to 5, so it no longer
        // depends on the number of children.
        if (fNextSibling) [[likely]]
            fParent->_Filler = Mark + 1;
        else
            fParent->_Filler = AllIndexesExact;
        return Mark;
    }
    // Index() of any node, the hidden root and nodes out of a list included.
    uint32_t CheckedIndex();
    // Walks back from the node to the nearest sibling below the mark and numbers forward from
    // there. With 20 children, a mark of 3 and the node at position 10 being read, it starts after
    // the sibling at 2, numbers 3 to 9, then 10 to 17, and leaves the mark at 18. For a node no
    // longer listed it numbers the whole list, then answers one more than the old predecessor's
    // index, or 0 without one.
    uint32_t RenumberedIndex();
};
#pragma pack(pop)
// 40 bytes up to fParent and five pointers of 8 bytes, so the record compiles for 64-bit targets
// only. The user data starts right behind, at offset 80.
static_assert(sizeof(TVirtualNode) == 80, "the node record has a fixed layout");
// The size alone would not notice two fields changing places; these two offsets pin the part
// before the links.
static_assert(offsetof(TVirtualNode, TotalHeight) == 28 && offsetof(TVirtualNode, fParent) == 40);

using TNodeArray = std::vector<PVirtualNode>;

// ---- Tree states ---------------------------------------------------------------

enum TVirtualTreeState {
    // A state's ordinal is its bit in TVirtualTreeStates. 53 of the 64 places are taken, so the
    // set's size need not grow for a few more.
    tsChangePending,
    tsCheckPropagation,
    tsCollapsing,
    tsToggleFocusedSelection,
    tsClearPending,
    tsClearOnNewSelection,
    tsClipboardFlushing,
    tsCopyPending,
    tsCutPending,
    tsDrawSelPending,
    tsDrawSelecting,
    tsEditing,
    tsEditPending,
    tsExpanding,
    tsNodeHeightTracking,
    tsNodeHeightTrackPending,
    tsHint,
    tsInAnimation,
    tsIncrementalSearching,
    tsIncrementalSearchPending,
    tsIterating,
    tsLeftButtonDown,
    tsLeftDblClick,
    tsMiddleButtonDown,
    tsMiddleDblClick,
    tsNeedRootCountUpdate,
    tsOLEDragging,
    tsOLEDragPending,
    tsPainting,
    tsRightButtonDown,
    tsRightDblClick,
    tsPopupMenuShown,
    tsScrolling,
    tsScrollPending,
    tsSizing,
    tsStopValidation,
    tsStructureChangePending,
    tsSynchMode,
    tsThumbTracking,
    tsToggling,
    tsUpdateHiddenChildrenNeeded,
    tsUseCache,
    tsUserDragObject,
    tsUseThemes,
    tsValidating,
    tsPreviouslySelectedLocked,
    tsValidationNeeded,
    tsVCLDragging,
    tsVCLDragPending,
    tsVCLDragFinished,
    tsPanning,
    tsWindowCreating,
    tsUseExplorerTheme
};
using TVirtualTreeStates = TSet<TVirtualTreeState, 64>;

// ---- Options -------------------------------------------------------------------

enum TVTPaintOption {
    // The ordinals are the bits of the stored sets, and the default values given below in
    // hexadecimal hold for this order only.
    toHideFocusRect,
    toHideSelection,
    toHotTrack,
    toPopupMode,
    toShowBackground,
    toShowButtons,
    toShowDropmark,
    toShowHorzGridLines,
    toShowRoot,
    toShowTreeLines,
    toShowVertGridLines,
    toThemeAware,
    toUseBlendedImages,
    toGhostedIfUnfocused,
    toFullVertGridLines,
    toAlwaysHideSelection,
    toUseBlendedSelection,
    toStaticBackground,
    toChildrenAbove,
    // Switching this on brings toShowRoot with it in SetPaintOptions. That happens at the change
    // only: while this option stays on, a later set without toShowRoot is stored as given.
    toFixedIndent,
    toUseExplorerTheme,
    toHideTreeLinesIfThemed,
    toShowFilteredNodes
};
using TVTPaintOptions = TSet<TVTPaintOption, 32>;

enum TVTAnimationOption { toAnimatedToggle, toAdvancedAnimatedToggle };
using TVTAnimationOptions = TSet<TVTAnimationOption, 8>;

enum TVTAutoOption {
    toAutoDropExpand,
    toAutoExpand,
    toAutoScroll,
    toAutoScrollOnExpand,
    toAutoSort,
    // The only member of this set whose change makes SetAutoOptions repaint the tree; the others
    // are just stored there.
    toAutoSpanColumns,
    toAutoTristateTracking,
    toAutoHideButtons,
    toAutoDeleteMovedNodes,
    toDisableAutoscrollOnFocus,
    toAutoChangeScale,
    toAutoFreeOnCollapse,
    toDisableAutoscrollOnEdit,
    toAutoBidiColumnOrdering
};
using TVTAutoOptions = TSet<TVTAutoOption, 16>;

enum TVTSelectionOption {
    toDisableDrawSelection,
    // While it is absent, each change of the selection options puts the focus back on the header's
    // main column.
    toExtendedFocus,
    toFullRowSelect,
    // Clears the selection when it is switched on, since nodes already selected may break the
    // constraint; switching it off keeps them. toSiblingSelectConstraint is treated alike.
    toLevelSelectConstraint,
    toMiddleClickSelect,
    // Clears the selection when it changes in either direction.
    toMultiSelect,
    toRightClickSelect,
    toSiblingSelectConstraint,
    toCenterScrollIntoView,
    toSimpleDrawSelection,
    toAlwaysSelectNode,
    toRestoreSelection,
    toSyncCheckboxesWithSelection,
    toSelectNextNodeOnRemoval
};
using TVTSelectionOptions = TSet<TVTSelectionOption, 16>;

enum TVTMiscOption {
    // A change registers or withdraws the window as a drop target, but not while designing,
    // loading or without a window.
    toAcceptOLEDrop,
    toCheckSupport,
    toEditable,
    // A change makes the window again, once the tree is live and not being designed.
    toFullRepaintOnResize,
    toGridExtensions,
    toInitOnSave,
    toReportMode,
    toToggleOnDblClick,
    toWheelPanning,
    toReadOnly,
    // Switching it on reinitializes all nodes inside one update, which can be costly in a large
    // tree; switching it off does not.
    toVariableNodeHeight,
    toFullRowDrag,
    toNodeHeightResize,
    toNodeHeightDblClickResize,
    toEditOnClick,
    // Switching it on in a live tree takes toToggleOnDblClick out, as one double click cannot do
    // both. That option is among the defaults, so the stored set can differ from the one that was
    // passed in.
    toEditOnDblClick,
    toReverseFullExpandHotKey
};
using TVTMiscOptions = TSet<TVTMiscOption, 32>;

enum TVTStringOption { toSaveCaptions, toShowStaticText, toAutoAcceptEditChange };
using TVTStringOptions = TSet<TVTStringOption, 8>;

enum TVTExportMode { emAll, emChecked, emUnchecked, emVisibleDueToExpansion, emSelected };
enum TVTEditOptions { toDefaultEdit, toVerticalEdit, toHorizontalEdit };

// The defaults of a new tree (0x5B60, empty, 0x05D9, 0x2000, 0x41A9) and of
// a string tree's StringOptions (0x05).
inline constexpr TVTPaintOptions DefaultPaintOptions{
    toShowButtons, toShowDropmark, toShowRoot, toShowTreeLines, toThemeAware, toUseBlendedImages, toFullVertGridLines};
inline constexpr TVTAnimationOptions DefaultAnimationOptions{};
// Members 0, 3, 4, 6, 7, 8 and 10, which gives 1 + 8 + 16 + 64 + 128 + 256 + 1024 = 0x05D9.
inline constexpr TVTAutoOptions DefaultAutoOptions{toAutoDropExpand,       toAutoScrollOnExpand, toAutoSort,
                                                   toAutoTristateTracking, toAutoHideButtons,    toAutoDeleteMovedNodes,
                                                   toAutoChangeScale};
inline constexpr TVTSelectionOptions DefaultSelectionOptions{toSelectNextNodeOnRemoval};
// Members 0, 3, 5, 7, 8 and 14, which gives 1 + 8 + 32 + 128 + 256 + 16384 = 0x41A9.
inline constexpr TVTMiscOptions DefaultMiscOptions{toAcceptOLEDrop,    toFullRepaintOnResize, toInitOnSave,
                                                   toToggleOnDblClick, toWheelPanning,        toEditOnClick};
inline constexpr TVTStringOptions DefaultStringOptions{toSaveCaptions, toAutoAcceptEditChange};

// The option sets of a tree, owned by it.
class TCustomVirtualTreeOptions : public TPersistent {
public:
    // Only keeps the pointer and does not call the tree, while the setters do call it. The field
    // initializers put the defaults in place without any follow-up work.
    explicit TCustomVirtualTreeOptions(TBaseVirtualTree* AOwner) : FOwner(AOwner) {}

    TBaseVirtualTree* Owner() const { return FOwner; }
    // Each setter stores the set and makes the owner follow what changed.
    const TVTPaintOptions& PaintOptions() const { return FPaintOptions; }
    // Reports to the owner the members that really changed, an added toShowRoot included. The call
    // is made even while the tree is loading or has no window, so PaintOptionsChanged must cope
    // with both.
    void SetPaintOptions(const TVTPaintOptions& Value);
    const TVTAnimationOptions& AnimationOptions() const { return FAnimationOptions; }
    void SetAnimationOptions(const TVTAnimationOptions& Value) { FAnimationOptions = Value; }
    const TVTAutoOptions& AutoOptions() const { return FAutoOptions; }
    // Does nothing for an equal set, as the other setters with follow-up work do.
    void SetAutoOptions(const TVTAutoOptions& Value);
    const TVTSelectionOptions& SelectionOptions() const { return FSelectionOptions; }
    // Clears the selection where a constraint calls for it, then settles the focused column.
    // Whether to repaint is decided before the column is reset, because afterwards the old column
    // can no longer be asked for. Neither the clearing nor the column change waits for loading to
    // end.
    void SetSelectionOptions(const TVTSelectionOptions& Value);
    const TVTMiscOptions& MiscOptions() const { return FMiscOptions; }
    // While the owner is loading or has no window the set is stored exactly as given and nothing
    // follows. In a design-time tree the work ends after the repaint and the double-click rule;
    // drop target, window and node heights are left alone.
    void SetMiscOptions(const TVTMiscOptions& Value);
    // Stores the misc options without any follow-up work.
    void InternalSetMiscOptions(const TVTMiscOptions& Value) { FMiscOptions = Value; }
    TVTExportMode ExportMode() const { return FExportMode; }
    void SetExportMode(TVTExportMode Value) { FExportMode = Value; }
    TVTEditOptions EditOptions() const { return FEditOptions; }
    void SetEditOptions(TVTEditOptions Value) { FEditOptions = Value; }

protected:
    // Hands over the five sets through the destination's setters, so the receiving tree repaints,
    // clears its selection or makes its window again as needed. ExportMode is not handed over. A
    // destination of another class goes to TPersistent.
    void AssignTo(TPersistent* Dest) override;
    // Past loading, with a window.
    bool OwnerIsLive() const;

private:
    TBaseVirtualTree* FOwner;
    TVTPaintOptions FPaintOptions = DefaultPaintOptions;
    TVTAnimationOptions FAnimationOptions = DefaultAnimationOptions;
    TVTAutoOptions FAutoOptions = DefaultAutoOptions;
    TVTSelectionOptions FSelectionOptions = DefaultSelectionOptions;
    TVTMiscOptions FMiscOptions = DefaultMiscOptions;
    TVTExportMode FExportMode = emAll;
    TVTEditOptions FEditOptions = toDefaultEdit;
};

// Adds the string options to the sets above and repaints a live tree when toShowStaticText
// changes. The inherited constructor leaves FStringOptions at its default.
class TCustomStringTreeOptions : public TCustomVirtualTreeOptions {
public:
    using TCustomVirtualTreeOptions::TCustomVirtualTreeOptions;

    const TVTStringOptions& StringOptions() const { return FStringOptions; }
    void SetStringOptions(const TVTStringOptions& Value);

protected:
    // Gives the string and edit options to a destination that has this class too, then lets the
    // base class copy the rest; a plain TCustomVirtualTreeOptions thus still receives the common
    // sets.
    void AssignTo(TPersistent* Dest) override;

private:
    TVTStringOptions FStringOptions = DefaultStringOptions;
};

// Makes the options object of a tree (the class the tree asks for).
using TTreeOptionsClass = TCustomVirtualTreeOptions* (*)(TBaseVirtualTree* AOwner);

enum TScrollBarStyle { sbmRegular, sbm3D };

// Scroll bar settings of one tree. AlwaysVisible and ScrollBars make the owner's window again when
// they change, while the style and the increments are only stored.
class TScrollBarOptions : public TPersistent {
public:
    explicit TScrollBarOptions(TBaseVirtualTree* AOwner) : FOwner(AOwner) {}

    // Copies from Source, the opposite direction to AssignTo above, and keeps its own owner. The
    // two window-related values go through their setters, so a live tree may make its window twice
    // if both differ. The increments are copied directly, as the source has already limited them.
    // A null Source or one of another class goes to TPersistent.
    void Assign(TPersistent* Source) override;
    bool AlwaysVisible() const { return FAlwaysVisible; }
    // An equal value returns early, which spares the tree a new window; SetScrollBars does the
    // same.
    void SetAlwaysVisible(bool Value);
    TBaseVirtualTree* Owner() const { return FOwner; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    TScrollBarStyle ScrollBarStyle() const { return FScrollBarStyle; }
    void SetScrollBarStyle(TScrollBarStyle Value) { FScrollBarStyle = Value; }
    // Increments keep to 1..10000.
    int32_t HorizontalIncrement() const { return FIncrementX; }
    void SetHorizontalIncrement(int32_t Value) { FIncrementX = ScrollIncrement(Value); }
    int32_t VerticalIncrement() const { return FIncrementY; }
    void SetVerticalIncrement(int32_t Value) { FIncrementY = ScrollIncrement(Value); }

private:
    bool FAlwaysVisible = false;
    TBaseVirtualTree* FOwner;
    TScrollStyle FScrollBars = ssBoth;
    TScrollBarStyle FScrollBarStyle = sbmRegular;
    int32_t FIncrementX = 20;
    int32_t FIncrementY = 20;

    // 0 and negative values become 1, so that a scroll step always moves, and 20000 becomes 10000.
    static int32_t ScrollIncrement(int32_t Value) { return Value < 1 ? 1 : Value > 10000 ? 10000 : Value; }
    // Scroll bars are window styles: a live tree makes its window again.
    void RecreateOwnerWindow();
};

// ---- Other enumerations ------------------------------------------------------

using TColumnIndex = int32_t;
using TColumnPosition = uint32_t;
using TImageIndex = int32_t;
// Both special values are negative, so a test for Column >= 0 excludes them together. They do not
// fit TColumnPosition, which is unsigned: -1 would turn into the largest position there.
constexpr TColumnIndex NoColumn = -1;
constexpr TColumnIndex InvalidColumn = -2;

enum TChangeReason { crIgnore, crAccumulated, crChildAdded, crChildDeleted, crNodeAdded, crNodeCopied, crNodeMoved };
enum TVTNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
enum TVTUpdateState { usBegin, usBeginSynch, usSynch, usEndSynch, usUpdate, usEnd };
enum TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum TVTHintMode { hmDefault, hmHint, hmHintAndDefault, hmTooltip };
enum TVTHintKind { vhkText, vhkOwnerDraw };
enum TVTTooltipLineBreakStyle { hlbDefault, hlbForceSingleLine, hlbForceMultiLine };
enum TVTOperationKind { okAutoFitColumns, okGetMaxColumnWidth, okSortNode, okSortTree, okExport, okExpand };
enum TVTIncrementalSearch { isAll, isNone, isInitializedOnly, isVisibleOnly };
enum TVTSearchDirection { sdForward, sdBackward };
enum TVTSearchStart { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
enum TVTNodeAlignment { naFromBottom, naFromTop, naProportional };
enum TVTLineStyle { lsCustomStyle, lsDotted, lsSolid };
enum TVTLineMode { lmNormal, lmBands };
enum TVTLineType { ltNone, ltBottomRight, ltTopDown, ltTopDownRight, ltRight, ltTopRight, ltLeft, ltLeftBottom };
using TLineImage = std::vector<TVTLineType>;
enum TVTButtonStyle { bsRectangle, bsTriangle };
enum TVTButtonFillMode { fmTreeColor, fmWindowColor, fmShaded, fmTransparent };
enum TVTDrawSelectionMode { smDottedRectangle, smBlendedRectangle };
enum TVTDragImageKind { diComplete, diMainColumnOnly, diNoImage };
// As members of TDragOperations these take the bits 1, 2 and 4, the values of DROPEFFECT_COPY,
// DROPEFFECT_MOVE and DROPEFFECT_LINK. A single operation is 0, 1 or 2 and is not a drop effect by
// itself.
enum TDragOperation { doCopy, doMove, doLink };
using TDragOperations = TSet<TDragOperation, 8>;
enum TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };
enum TVTDragType { dtOLE, dtVCL };
enum TCheckImageKind { ckCustom, ckSystemDefault };
enum TScrollDirection { sdLeft, sdRight, sdUp, sdDown };
using TScrollDirections = TSet<TScrollDirection, 8>;
enum TVTCellPaintMode { cpmPaint, cpmGetContentMargin };
enum TVTCellContentMarginType { ccmtAllSides, ccmtTopLeftOnly, ccmtBottomRightOnly };
enum TItemEraseAction { eaColor, eaDefault, eaNone };
enum TVSTTextType { ttNormal, ttStatic };
enum TVTExportType { etNone, etRTF, etHTML, etText, etExcel, etWord, etCSV, etCustom };
enum TSmartAutoFitType { smaAllColumns, smaNoColumn, smaUseColumnOption };
enum TAddPopupItemType { apNormal, apDisabled, apHidden };
enum TVTDropMarkMode { dmmNone, dmmLeft, dmmRight };
enum THeaderPaintElement : int { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText, hpeOverlay };
using THeaderPaintElements = TSet<THeaderPaintElement>;

// Several positions can hold for one point, which is why THitInfo carries a set of them; test with
// Contains instead of comparing the whole set.
enum THitPosition {
    hiAbove,
    hiBelow,
    hiNowhere,
    hiOnItem,
    hiOnItemButton,
    hiOnItemButtonExact,
    hiOnItemCheckbox,
    hiOnItemIndent,
    hiOnItemLabel,
    hiOnItemLeft,
    hiOnItemRight,
    hiOnNormalIcon,
    hiOnStateIcon,
    hiToLeft,
    hiToRight,
    hiUpperSplitter,
    hiLowerSplitter
};
using THitPositions = TSet<THitPosition, 32>;

// ---- Records -------------------------------------------------------------------

struct TCacheEntry {
    PVirtualNode Node;
    // 64 bits like the heights in the node record, as it can lie beyond what an int32_t reaches.
    int64_t AbsoluteTop;
};
using TCache = std::vector<TCacheEntry>;

struct THitInfo {
    // The defaults describe a hit on nothing: no node, no position and NoColumn. Check the node
    // before using it.
    PVirtualNode HitNode = nullptr;
    THitPositions HitPositions;
    TColumnIndex HitColumn = NoColumn;
    TPoint HitPoint{};
    TShiftState ShiftState;
};

struct TVTHintData {
    TBaseVirtualTree* Tree = nullptr;
    PVirtualNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    TRect HintRect{};
    String HintText;
    int32_t BidiMode = 0;
    TAlignment Alignment = taLeftJustify;
    TVTTooltipLineBreakStyle LineBreakStyle = hlbDefault;
};

// These index TVTOffsets, whose size is taken from ofsEndOfClientArea, so that one must stay last:
// its value 8 gives nine entries. A new element goes before it and moves the indexes after it.
enum TVTElement {
    ofsMargin,
    ofsToggleButton,
    ofsCheckBox,
    ofsStateImage,
    ofsImage,
    ofsLabel,
    ofsText,
    ofsRightOfText,
    ofsEndOfClientArea
};
using TVTOffsets = std::array<int32_t, ofsEndOfClientArea + 1>;

// What one painting of the tree draws.
enum TVTInternalPaintOption {
    poBackground,   // the background picture where the options enable it
    poColumnColor,  // cells filled with their column's colour
    poDrawFocusRect,
    poDrawSelection,
    poDrawDropMark,
    poGridLines,
    poMainOnly,      // only the main column
    poSelectedOnly,  // only selected nodes and their descendants
    poUnbuffered     // straight into the target canvas, no row bitmap
};
using TVTInternalPaintOptions = TSet<TVTInternalPaintOption, 16>;

// Indexes TVTPaintInfo::ImageInfo, which is sized from iiOverlay; a kind added behind it would lie
// outside the array.
enum TVTImageInfoIndex { iiNormal, iiState, iiCheck, iiOverlay };

// One image of a cell: which (-1: none), where in the row, from which list.
struct TVTImageInfo {
    TImageIndex Index = -1;
    int32_t XPos = 0;
    int32_t YPos = 0;
    bool Ghosted = false;
    TCustomImageList* Images = nullptr;
};

// The record that carries one cell through painting. CellRect is in row
// coordinates (top 0), horizontally in unscrolled tree coordinates;
// ContentRect is the part right of indent, button, check box and images.
struct TVTPaintInfo {
    TCanvas* Canvas = nullptr;
    TVTInternalPaintOptions PaintOptions;
    PVirtualNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    TColumnPosition Position = 0;
    TRect CellRect{};
    TRect ContentRect{};
    int32_t NodeWidth = 0;
    TAlignment Alignment = taLeftJustify;
    TBiDiMode BidiMode = bdLeftToRight;
    TPoint BrushOrigin{};
    // One entry for each TVTImageInfoIndex, starting with Index -1, so an image kind that nobody
    // fills in counts as none.
    std::array<TVTImageInfo, iiOverlay + 1> ImageInfo{};
    TVTOffsets Offsets{};
    int32_t VAlign = 0;  // the centre line of the node's images and button
};
using TFormatEtcArray = std::vector<FORMATETC>;
using TFormatArray = std::vector<CLIPFORMAT>;

// ---- Events --------------------------------------------------------------------

using TVTTreeExportEvent = std::function<void(TBaseVirtualTree* Sender, TVTExportType aExportType)>;
using TVTColumnExportEvent =
    std::function<void(TBaseVirtualTree* Sender, TVTExportType aExportType, TVirtualTreeColumn* Column)>;
using TVTNodeExportEvent = std::function<bool(TBaseVirtualTree* Sender, TVTExportType aExportType, PVirtualNode Node)>;
using TVTChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTStructureChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TChangeReason Reason)>;
using TVTInitChildrenEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, uint32_t& ChildCount)>;
using TVTInitNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                                            TVirtualNodeInitStates& InitialStates)>;
using TVTFreeNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTGetImageEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind,
                                            TColumnIndex Column, bool& Ghosted, TImageIndex& ImageIndex)>;
using TVTGetImageExEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                       bool& Ghosted, TImageIndex& ImageIndex, TCustomImageList*& ImageList)>;
using TVTGetImageTextEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind,
                                                TColumnIndex Column, String& ImageText)>;
using TVTHotNodeChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode OldNode, PVirtualNode NewNode)>;
using TVTChangingEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed)>;
using TVTCheckChangingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TCheckState& NewState, bool& Allowed)>;
using TVTNodeMovingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, PVirtualNode Target, bool& Allowed)>;
using TVTNodeMovedEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTNodeCopyingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, PVirtualNode Target, bool& Allowed)>;
using TVTNodeCopiedEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTNodeClickEvent = std::function<void(TBaseVirtualTree* Sender, const THitInfo& HitInfo)>;
using TVTCanSplitterResizeNodeEvent =
    std::function<void(TBaseVirtualTree* Sender, TPoint P, PVirtualNode Node, TColumnIndex Column, bool& Allowed)>;
using TVTNodeHeightTrackingEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                                      TShiftState Shift, TPoint& TrackPoint, TPoint P, bool& Allowed)>;
using TVTNodeHeightDblClickResizeEvent = std::function<void(
    TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TShiftState Shift, TPoint P, bool& Allowed)>;
using TVTEditChangingEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, bool& Allowed)>;
using TVTEditCancelEvent = std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column)>;
using TVTEditChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)>;
using TVTFocusChangingEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode OldNode, PVirtualNode NewNode,
                                                 TColumnIndex OldColumn, TColumnIndex NewColumn, bool& Allowed)>;
using TVTFocusChangeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)>;
using TVTAddToSelectionEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTRemoveFromSelectionEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTPopupEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                         const TPoint& P, bool& AskParent, TPopupMenu*& PopupMenu)>;
using TVTHelpContextEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, int32_t& HelpContext)>;
using TVTCreateEditorEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, IVTEditLink*& EditLink)>;
using TVTSaveNodeEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TStream* Stream)>;
using TVTSaveTreeEvent = std::function<void(TBaseVirtualTree* Sender, TStream* Stream)>;
using TVTAfterAutoFitColumnEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column)>;
using TVTAfterAutoFitColumnsEvent = std::function<void(TVTHeader* Sender)>;
using TVTBeforeAutoFitColumnsEvent = std::function<void(TVTHeader* Sender, TSmartAutoFitType& SmartAutoFitType)>;
using TVTBeforeAutoFitColumnEvent =
    std::function<void(TVTHeader* Sender, TColumnIndex Column, TSmartAutoFitType& SmartAutoFitType, bool& Allowed)>;
using TVTHeaderAddPopupItemEvent =
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TAddPopupItemType& Cmd)>;
using TVTHeaderClickEvent = std::function<void(TVTHeader* Sender, const TVTHeaderHitInfo& HitInfo)>;
using TVTAfterHeaderHeightTrackingEvent = std::function<void(TVTHeader* Sender)>;
using TVTBeforeHeaderHeightTrackingEvent = std::function<void(TVTHeader* Sender, TShiftState Shift)>;
using TVTHeaderHeightTrackingEvent =
    std::function<void(TVTHeader* Sender, TPoint& P, TShiftState Shift, bool& Allowed)>;
using TVTHeaderHeightDblClickResizeEvent =
    std::function<void(TVTHeader* Sender, TPoint& P, TShiftState Shift, bool& Allowed)>;
using TVTHeaderMouseEvent =
    std::function<void(TVTHeader* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TVTHeaderMouseMoveEvent = std::function<void(TVTHeader* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TVTAfterGetMaxColumnWidthEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, int32_t& MaxWidth)>;
using TVTBeforeGetMaxColumnWidthEvent =
    std::function<void(TVTHeader* Sender, TColumnIndex Column, bool& UseSmartColumnWidth)>;
using TVTHeaderNotifyEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column)>;
using TVTColumnCheckingEvent =
    std::function<void(TVTHeader* Sender, TColumnIndex Column, TCheckState& NewState, bool& Allowed)>;
using TVTColumnClickEvent = std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TShiftState Shift)>;
using TVTColumnDblClickEvent = std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TShiftState Shift)>;
using TColumnChangeEvent = std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, bool Visible)>;
using TVTColumnWidthDblClickResizeEvent =
    std::function<void(TVTHeader* Sender, TColumnIndex Column, TShiftState Shift, TPoint P, bool& Allowed)>;
using TVTBeforeColumnWidthTrackingEvent =
    std::function<void(TVTHeader* Sender, TColumnIndex Column, TShiftState Shift)>;
using TVTColumnWidthTrackingEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, TShiftState Shift,
                                                       TPoint& TrackPoint, TPoint P, bool& Allowed)>;
using TVTGetHeaderCursorEvent = std::function<void(TVTHeader* Sender, HCURSOR& Cursor)>;
using TVTCanSplitterResizeColumnEvent =
    std::function<void(TVTHeader* Sender, TPoint P, TColumnIndex Column, bool& Allowed)>;
using TVTCanSplitterResizeHeaderEvent = std::function<void(TVTHeader* Sender, TPoint P, bool& Allowed)>;
using TVTPaintEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas)>;
using TVTAfterItemPaintEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, const TRect& ItemRect)>;
using TVTBeforeItemPaintEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                                   const TRect& ItemRect, bool& CustomDraw)>;
using TVTBeforeItemEraseEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, const TRect& ItemRect,
                       TColor& ItemColor, TItemEraseAction& EraseAction)>;
using TVTAfterItemEraseEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, const TRect& ItemRect)>;
using TVTAfterCellPaintEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                                  TColumnIndex Column, const TRect& CellRect)>;
using TVTBeforeCellPaintEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                       TVTCellPaintMode CellPaintMode, TRect CellRect, TRect& ContentRect)>;
using TVTHeaderPaintEvent = std::function<void(TVTHeader* Sender, TCanvas* HeaderCanvas, TVirtualTreeColumn* Column,
                                               const TRect& R, bool Hover, bool Pressed, TVTDropMarkMode DropMark)>;
using TVTPrepareButtonImagesEvent =
    std::function<void(TBaseVirtualTree* Sender, TBitmap* APlusBM, TBitmap* APlusHotBM, TBitmap* APlusSelectedHotBM,
                       TBitmap* AMinusBM, TBitmap* AMinusHotBM, TBitmap* AMinusSelectedHotBM, TSize& ASize)>;
using TVTHeaderPaintQueryElementsEvent =
    std::function<void(TVTHeader* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements)>;
using TVTAdvancedHeaderPaintEvent =
    std::function<void(TVTHeader* Sender, THeaderPaintInfo& PaintInfo, const THeaderPaintElements& Elements)>;
using TVTGetLineStyleEvent = std::function<void(TBaseVirtualTree* Sender, void*& Bits)>;
using TVTBackgroundPaintEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, const TRect& R, bool& Handled)>;
using TVTMeasureItemEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, int32_t& NodeHeight)>;
using TVTColumnHeaderSpanningEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, int32_t& Count)>;
using TVTGetUserClipboardFormatsEvent = std::function<void(TBaseVirtualTree* Sender, TFormatEtcArray& Formats)>;
using TVTPaintText = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                        TColumnIndex Column, TVSTTextType TextType)>;
using TVTCreateDragManagerEvent = std::function<void(TBaseVirtualTree* Sender, IVTDragManager*& DragManager)>;
using TVTCreateDataObjectEvent = std::function<void(TBaseVirtualTree* Sender, IDataObject*& IDataObject)>;
using TVTDragAllowedEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, bool& Allowed)>;
using TVTDragOverEvent = std::function<void(TBaseVirtualTree* Sender, TObject* Source, TShiftState Shift,
                                            TDragState State, TPoint Pt, TDropMode Mode, DWORD& Effect, bool& Accept)>;
using TVTDragDropEvent =
    std::function<void(TBaseVirtualTree* Sender, TObject* Source, IDataObject* DataObject, const TFormatArray& Formats,
                       TShiftState Shift, TPoint Pt, DWORD& Effect, TDropMode Mode)>;
using TVTHeaderDraggedEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, TColumnPosition OldPosition)>;
using TVTHeaderDraggedOutEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, TPoint DropPosition)>;
using TVTHeaderDraggingEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column, bool& Allowed)>;
using TVTGetNodeDataSizeEvent = std::function<void(TBaseVirtualTree* Sender, int32_t& NodeDataSize)>;
using TVTBeforeDrawLineImageEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, int32_t Level, int32_t& PosX)>;
using TVTKeyActionEvent =
    std::function<void(TBaseVirtualTree* Sender, WORD& CharCode, TShiftState& Shift, bool& DoDefault)>;
using TVTScrollEvent = std::function<void(TBaseVirtualTree* Sender, int32_t DeltaX, int32_t DeltaY)>;
using TVTUpdatingEvent = std::function<void(TBaseVirtualTree* Sender, TVTUpdateState State)>;
using TVTGetCursorEvent = std::function<void(TBaseVirtualTree* Sender, TCursor& Cursor)>;
using TVTStateChangeEvent =
    std::function<void(TBaseVirtualTree* Sender, const TVirtualTreeStates& Enter, const TVirtualTreeStates& Leave)>;
using TVTGetCellIsEmptyEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, bool& IsEmpty)>;
using TVTScrollBarShowEvent = std::function<void(TBaseVirtualTree* Sender, int32_t Bar, bool Show)>;
using TVTBeforeGetCheckStateEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)>;
using TVTCompareEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node1, PVirtualNode Node2,
                                           TColumnIndex Column, int32_t& Result)>;
using TVTDrawHintEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* HintCanvas, PVirtualNode Node,
                                            const TRect& R, TColumnIndex Column)>;
using TVTGetHintSizeEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TRect& R)>;
using TVTHintKindEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, TVTHintKind& Kind)>;
using TVTIncrementalSearchEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, const String& SearchText, int32_t& Result)>;
using TVTOperationEvent = std::function<void(TBaseVirtualTree* Sender, TVTOperationKind OperationKind)>;

enum TSortDirection { sdAscending, sdDescending };

// The tree's timers by id.
constexpr UINT_PTR ExpandTimer = 1;
// The ids must differ from each other: SetTimer with an id already running on the same window
// replaces that timer instead of starting a second one, so a shared value would let one delay
// cancel another.
constexpr UINT_PTR EditTimer = 2;
constexpr UINT_PTR HeaderTimer = 3;
constexpr UINT_PTR ScrollTimer = 4;
constexpr UINT_PTR ChangeTimer = 5;
constexpr UINT_PTR StructureChangeTimer = 6;
constexpr UINT_PTR SearchTimer = 7;
constexpr UINT_PTR ThemeChangedTimer = 8;
