// The node chunks of the tree stream: one node with its children and user
// data, as node copies between trees use them.
#include "vtree/BaseTree.h"

namespace {

enum TChunkType : int32_t { NodeChunk = 1, BaseChunk = 2, UserChunk = 4 };

struct TChunkHeader {
    int32_t ChunkType;
    int32_t ChunkSize;
};

// Node states that a stream never carries.
const TVirtualNodeStates TransientStates{vsChecking, vsCutOrCopy, vsDeleting, vsOnFreeNodeCallRequired,
                                         vsHeightMeasured};

// The states a read node takes from its stream: those that describe the
// node. Not the transient ones, nor a toggling or initialisation that was
// under way, nor a bit no state has; not a reference in the user data for
// the tree to release, which bytes cannot carry; and a copy is a new node,
// so it starts outside the selection.
const TVirtualNodeStates ReadableStates{vsInitialized, vsDisabled, vsExpanded, vsHasChildren,
                                        vsVisible,     vsAllChildrenHidden, vsMultiline, vsFiltered};

// Every level of nesting costs the reader stack: a deeper stream is taken
// as corrupt rather than read until the stack runs out.
constexpr uint32_t MaxStreamDepth = 1000;

// The base chunk's fields in stream version 3.
#pragma pack(push, 1)
struct TBaseChunkBody {
    uint32_t ChildCount;
    int32_t NodeHeight;
    TVirtualNodeStates States;
    uint8_t Align;
    TCheckState CheckState;
    TCheckType CheckType;
    uint32_t Reserved;
};
#pragma pack(pop)
static_assert(sizeof(TBaseChunkBody) == 19);

// Writes a chunk header and answers where the chunk's payload starts.
int64_t BeginChunk(TStream* Stream, int32_t ChunkType) {
    const TChunkHeader Header{ChunkType, 0};
    Stream->WriteBuffer(&Header, sizeof(Header));
    return Stream->Position();
}

void ReadData(TStream* Stream, void* Buffer, int64_t Count) {
    if (Stream->Read(Buffer, static_cast<int32_t>(Count)) != Count)
        TBaseVirtualTree::ShowError(StreamTooShortError);
}

// Where a chunk of Size bytes from the stream's position ends: never before
// its start, and not past Bound (the end of the stream, or of its node),
// which is the error Overrun.
int64_t ChunkEnd(TStream* Stream, int32_t Size, int64_t Bound, const TVTError& Overrun) {
    const int64_t End = Stream->Position() + Size;
    if (Size < 0) TBaseVirtualTree::ShowError(DataAfterNodeEndError);
    if (End > Bound) TBaseVirtualTree::ShowError(Overrun);
    return End;
}

bool IsCheckState(TCheckState State) { return State <= csMixedDisabled; }
bool IsCheckType(TCheckType Type) { return Type <= ctButton; }

}  // namespace

void TBaseVirtualTree::PatchChunkSize(TStream* Stream, int64_t Position) {
    const int64_t End = Stream->Position();
    const auto Size = static_cast<int32_t>(End - Position);
    Stream->SetPosition(Position - static_cast<int64_t>(sizeof(int32_t)));
    Stream->WriteBuffer(&Size, sizeof(Size));
    Stream->SetPosition(End);
}

void TBaseVirtualTree::WriteNode(TStream* Stream, PVirtualNode Node) {
    const int64_t Start = BeginChunk(Stream, NodeChunk);
    WriteChunks(Stream, Node);
    PatchChunkSize(Stream, Start);
}

void TBaseVirtualTree::WriteChunks(TStream* Stream, PVirtualNode Node) {
    const int64_t BaseStart = BeginChunk(Stream, BaseChunk);
    const TBaseChunkBody Body{Node->fChildCount,
                              static_cast<int32_t>(Node->fNodeHeight),
                              Node->States - TransientStates,
                              Node->Align,
                              GetCheckState(Node),
                              Node->CheckType,
                              0};
    Stream->WriteBuffer(&Body, sizeof(Body));
    for (PVirtualNode Child = Node->FirstChild; Child; Child = Child->fNextSibling) WriteNode(Stream, Child);
    PatchChunkSize(Stream, BaseStart);

    const int64_t UserStart = BeginChunk(Stream, UserChunk);
    DoSaveUserData(Node, Stream);
    if (Stream->Position() == UserStart) {
        // Nothing was written: no user data chunk.
        Stream->SetPosition(UserStart - static_cast<int64_t>(sizeof(TChunkHeader)));
        Stream->SetSize(Stream->Position());
    } else {
        PatchChunkSize(Stream, UserStart);
    }
}

void TBaseVirtualTree::ReadNode(TStream* Stream, int32_t Version, PVirtualNode Node) {
    if (FStreamReadDepth >= MaxStreamDepth) ShowError(StreamFormatError);
    ++FStreamReadDepth;
    TFinally Leave([this] { --FStreamReadDepth; });
    TChunkHeader Header;
    ReadData(Stream, &Header, sizeof(Header));
    if (Header.ChunkType != NodeChunk)
        ShowError(MissingAnchorChunkError);
    const int64_t End = ChunkEnd(Stream, Header.ChunkSize, Stream->Size(), StreamTooShortError);
    while (Stream->Position() < End) {
        ReadData(Stream, &Header, sizeof(Header));
        const int64_t Next = ChunkEnd(Stream, Header.ChunkSize, End, DataAfterNodeEndError);
        if (!ReadChunk(Stream, Version, Node, Header.ChunkType, Header.ChunkSize))
            Stream->SetPosition(Next);
    }
    if (Stream->Position() != End)
        ShowError(DataAfterNodeEndError);
}

bool TBaseVirtualTree::ReadChunk(TStream* Stream, int32_t Version, PVirtualNode Node, int32_t ChunkType,
                                 int32_t ChunkSize) {
    if (ChunkType == UserChunk) {
        const int64_t End = Stream->Position() + ChunkSize;
        DoLoadUserData(Node, Stream);
        Stream->SetPosition(End);
        return true;
    }
    if (ChunkType != BaseChunk) return false;
    TBaseChunkBody Body;
    ReadData(Stream, &Body, sizeof(Body));
    // The check state and type index the tables of check images.
    if (!IsCheckState(Body.CheckState) || !IsCheckType(Body.CheckType)) ShowError(StreamFormatError);
    Node->fNodeHeight = Body.NodeHeight;
    Node->States = Body.States & ReadableStates;
    Node->Align = Body.Align;
    Node->CheckState = Body.CheckState;
    Node->CheckType = Body.CheckType;
    Node->TotalCount = 1;
    Node->TotalHeight = GetEffectivelyFiltered(Node) ? 0 : Node->fNodeHeight;
    for (uint32_t I = 0; I < Body.ChildCount; ++I) {
        PVirtualNode Child = AllocateTreeNode();
        Child->fIndex = I;
        Child->fParent = Node;
        Child->fPrevSibling = Node->fLastChild;
        if (Node->fLastChild)
            Node->fLastChild->fNextSibling = Child;
        else
            Node->FirstChild = Child;
        Node->fLastChild = Child;
        Node->fChildCount = I + 1;
        ReadNode(Stream, Version, Child);
        Node->TotalCount += Child->TotalCount;
        if (Node->States.Contains(vsExpanded) && Child->States.Contains(vsVisible))
            Node->TotalHeight += Child->TotalHeight;
    }
    return true;
}
