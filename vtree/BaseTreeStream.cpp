// The tree stream: the whole tree or one subtree written node by node in
// chunks, and read back, from a stream, a file or node copies between trees.
#include "vtree/BaseTree.h"

#include <bit>

namespace {

// Node states that a stream never carries.
const TVirtualNodeStates TransientStates{vsChecking, vsCutOrCopy, vsDeleting, vsOnFreeNodeCallRequired,
                                         vsHeightMeasured};

// The states a read node takes from its stream: those that describe the
// node. Not the transient ones, nor a toggling or initialisation that was
// under way, nor a bit no state has; not a reference in the user data for
// the tree to release, which bytes cannot carry. A selected node joins the
// selection once its subtree is read.
const TVirtualNodeStates ReadableStates{vsInitialized, vsDisabled,          vsExpanded,  vsHasChildren, vsVisible,
                                        vsSelected,    vsAllChildrenHidden, vsMultiline, vsFiltered};

bool IsCheckState(uint8_t State) { return State <= csMixedDisabled; }
bool IsCheckType(uint8_t Type) { return Type <= ctButton; }

// The state set as the stream holds it: its 32 bits.
static_assert(sizeof(TVirtualNodeStates) == sizeof(uint32_t));
TVirtualNodeStates StatesFromBits(uint32_t Bits) { return std::bit_cast<TVirtualNodeStates>(Bits) & ReadableStates; }
uint32_t BitsOfStates(const TVirtualNodeStates& States) { return std::bit_cast<uint32_t>(States); }

}  // namespace

// ---- Writing ------------------------------------------------------------------------------

void TBaseVirtualTree::SaveToStream(TStream* Stream, PVirtualNode Node) {
    WriteStreamHeader(Stream);
    const uint32_t Count = Node ? 1 : FRoot->fChildCount;
    Stream->WriteBuffer(&Count, sizeof(Count));
    if (Node) {
        WriteNode(Stream, Node);
    } else {
        for (PVirtualNode Run = FRoot->FirstChild; Run; Run = Run->fNextSibling) WriteNode(Stream, Run);
    }
    if (OnSaveTree) OnSaveTree(this, Stream);
}

void TBaseVirtualTree::PatchChunkSize(TStream* Stream, int64_t ChunkStart, int64_t EndPosition) {
    ::PatchChunkSize(Stream, ChunkStart, EndPosition);
}

void TBaseVirtualTree::WriteNode(TStream* Stream, PVirtualNode Node) {
    if (TreeOptions()->MiscOptions().Contains(toInitOnSave)) {
        if (!Node->States.Contains(vsInitialized)) InitializeNode(Node);
        if (Node->States.Contains(vsHasChildren) && Node->fChildCount == 0) InitializeChildren(Node);
    }
    const int64_t Start = BeginChunk(Stream, NodeChunk);
    WriteChunks(Stream, Node);
    PatchChunkSize(Stream, Start, Stream->Position());
}

void TBaseVirtualTree::WriteChunks(TStream* Stream, PVirtualNode Node) {
    // An uninitialised node goes without its children, so its count says none.
    const bool WithChildren = Node->States.Contains(vsInitialized);
    const int64_t BaseStart = BeginChunk(Stream, BaseChunk);
    const TVTBaseChunk Body{WithChildren ? Node->fChildCount : 0,
                            static_cast<int32_t>(Node->fNodeHeight),
                            BitsOfStates(Node->States - TransientStates),
                            Node->Align,
                            GetCheckState(Node),
                            Node->CheckType,
                            0};
    Stream->WriteBuffer(&Body, sizeof(Body));
    if (WithChildren)
        for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) WriteNode(Stream, Child);
    PatchChunkSize(Stream, BaseStart, Stream->Position());

    const int64_t UserStart = BeginChunk(Stream, UserChunk);
    const int64_t UserData = Stream->Position();
    DoSaveUserData(Node, Stream);
    if (Stream->Position() == UserData) {
        // Nothing was written: no user data chunk.
        Stream->SetPosition(UserStart);
        Stream->SetSize(UserStart);
    } else {
        PatchChunkSize(Stream, UserStart, Stream->Position());
    }
}

// ---- Reading ------------------------------------------------------------------------------

void TBaseVirtualTree::LoadFromFile(const String& FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&File);
}

void TBaseVirtualTree::LoadFromStream(TStream* Stream) {
    if (TreeOptions()->MiscOptions().Contains(toReadOnly)) return;
    Clear();
    const int32_t Version = ReadStreamHeader(Stream);
    BeginUpdate();
    TFinally End([this] { EndUpdate(); });
    for (uint32_t Count = ReadTopLevelCount(Stream, Version); Stream->Position() < Stream->Size() && Count > 0;) {
        --Count;
        PVirtualNode Node = AllocateTreeNode();
        LinkNode(Node, FRoot, this, amAddChildLast);
        AddNodeFromStream(Stream, Version, Node);
    }
    DoNodeCopied(nullptr);
    if (OnLoadTree) OnLoadTree(this, Stream);
}

void TBaseVirtualTree::AddNodeFromStream(TStream* Stream, int32_t Version, PVirtualNode Node) {
    VTAssert(Node != FRoot, L"The root node cannot be loaded from stream.");
    const TLoadedSubtree Before{Node->TotalCount, Node->TotalHeight, VisibleSubtreeCount(Node),
                                Node->States.Contains(vsVisible)};
    try {
        ReadNode(Stream, Version, Node);
    } catch (...) {
        // Part of the subtree is read: it leaves the tree whole, so that the
        // tree stays consistent after the error.
        AdoptLoadedSubtree(Node, Before);
        DropLoadedSelection(Node);
        DeleteNode(Node);
        throw;
    }
    AdoptLoadedSubtree(Node, Before);
    if (TreeOptions()->SelectionOptions().Contains(toMultiSelect))
        SelectLoadedNodes(Node);
    else
        DropLoadedSelection(Node);
}

void TBaseVirtualTree::ReadNode(TStream* Stream, int32_t Version, PVirtualNode Node) {
    ReadNodeChunk(Stream, FStreamReadDepth, [this, Stream, Version, Node](int32_t ChunkType, int32_t ChunkSize) {
        ReadChunk(Stream, Version, Node, ChunkType, ChunkSize);
    });
}

bool TBaseVirtualTree::ReadChunk(TStream* Stream, int32_t Version, PVirtualNode Node, int32_t ChunkType,
                                 int32_t ChunkSize) {
    if (ChunkType == UserChunk) return ReadUserChunk(Stream, ChunkSize, [&] { DoLoadUserData(Node, Stream); });
    if (ChunkType != BaseChunk) {
        Stream->Seek(ChunkSize, soCurrent);
        return false;
    }
    const TVTBaseChunk Body = ReadBaseChunk(Stream, Version);
    // The check state and type index the tables of check images.
    if (!IsCheckState(Body.CheckState) || !IsCheckType(Body.CheckType)) ShowError(StreamFormatError);
    Node->fNodeHeight = Body.NodeHeight;
    Node->TotalHeight = Node->fNodeHeight;
    Node->States = StatesFromBits(Body.States);
    Node->Align = Body.Align;
    Node->CheckState = static_cast<TCheckState>(Body.CheckState);
    Node->CheckType = static_cast<TCheckType>(Body.CheckType);
    // Children are counted as they are linked, so that a read that fails
    // leaves the count of the children there are; a second base chunk adds
    // to them.
    for (uint32_t I = 0; I < Body.ChildCount; ++I) {
        PVirtualNode Child = AllocateTreeNode();
        Child->fIndex = Node->fChildCount;
        Child->fParent = Node;
        Child->fPrevSibling = Node->fLastChild;
        if (Node->fLastChild)
            Node->fLastChild->fNextSibling = Child;
        else
            Node->FirstChild = Child;
        Node->fLastChild = Child;
        ++Node->fChildCount;
        ReadNode(Stream, Version, Child);
    }
    return true;
}

void TBaseVirtualTree::SkipNode(TStream* Stream) { SkipNodeChunk(Stream); }

// ---- Bringing a read subtree into the tree ------------------------------------------------

uint32_t TBaseVirtualTree::VisibleSubtreeCount(PVirtualNode Node) {
    return FullyVisible(Node) ? CountVisibleChildren(Node) + GetEffectivelyVisible(Node) : 0;
}

void TBaseVirtualTree::RecomputeSubtreeTotals(PVirtualNode Node) {
    Node->TotalCount = 1;
    Node->TotalHeight = GetEffectivelyFiltered(Node) ? 0 : Node->fNodeHeight;
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) {
        RecomputeSubtreeTotals(Child);
        Node->TotalCount += Child->TotalCount;
        if (Node->States.Contains(vsExpanded) && Child->States.Contains(vsVisible))
            Node->TotalHeight += Child->TotalHeight;
    }
}

void TBaseVirtualTree::AdoptLoadedSubtree(PVirtualNode Node, const TLoadedSubtree& Before) {
    RecomputeSubtreeTotals(Node);
    PVirtualNode Parent = Node->fParent;
    UpdateTotalCount(Parent, static_cast<int64_t>(Node->TotalCount) - Before.TotalCount, true);
    // The parent counted the node's height as it was linked.
    const bool WasCounted = Parent->States.Contains(vsExpanded) && Before.Visible;
    const bool IsCounted = Parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible);
    UpdateTotalHeight(Parent, (IsCounted ? Node->TotalHeight : 0) - (WasCounted ? Before.TotalHeight : 0), true);
    FVisibleCount = FVisibleCount - Before.VisibleCount + VisibleSubtreeCount(Node);
    if (Parent != FRoot) {
        if (FUpdateCount > 0)
            FStates.Include(tsUpdateHiddenChildrenNeeded);
        else
            DetermineHiddenChildrenFlag(Parent);
    }
}

// Visits Node and its descendants without initialising any.
template <class TVisit>
void ForEachLoaded(PVirtualNode Node, const TVisit& Visit) {
    Visit(Node);
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) ForEachLoaded(Child, Visit);
}

void TBaseVirtualTree::DropLoadedSelection(PVirtualNode Node) {
    ForEachLoaded(Node, [](PVirtualNode Run) { Run->States.Exclude(vsSelected); });
}

void TBaseVirtualTree::SelectLoadedNodes(PVirtualNode Node) {
    TNodeArray Loaded;
    ForEachLoaded(Node, [&](PVirtualNode Run) {
        int32_t Index;
        if (Run->States.Contains(vsSelected) && !FindNodeInSelection(Run, Index, -1, -1)) Loaded.push_back(Run);
    });
    if (!Loaded.empty()) InsertNodesIntoSelection(Loaded, static_cast<int32_t>(Loaded.size()), true);
}
