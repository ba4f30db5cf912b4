/*
 * Reads arbitrary bytes as a tree stream into plain nodes, writes those nodes as a new stream and
 * requires that stream to read back equal. FuzzTreeStream returns an empty string when all is well
 * and otherwise a text describing the finding. Input turned down with EVirtualTreeError or
 * EReadError counts as handled; any other standard exception from the first read is a finding. One
 * TVTStreamDepth is passed through the whole recursion of a read.
 */
#include "TreeStreamFuzz.h"

#include <cstring>
#include <string>
#include <vector>

#include "vtree/TreeStream.h"

namespace {

// A node as the stream describes it.
struct TStreamNode {
    TVTBaseChunk Base;
    std::string UserData;
    std::vector<TStreamNode> Children;

    bool operator==(const TStreamNode& Other) const {
        return std::memcmp(&Base, &Other.Base, sizeof(Base)) == 0 && UserData == Other.UserData &&
               Children == Other.Children;
    }
};

// User data that leads with its own length, read as a handler that trusts
// it does: it may stop short of its chunk's end or run past it.
void LoadUserData(TStream* Stream, std::string& Data) {
    uint8_t Length = 0;
    if (Stream->Read(&Length, 1) != 1) return;
    Data.resize(Length);
    // Cuts the text to the bytes that really came: a length of 200 with 5 bytes left keeps 5. A
    // negative result counts as 0, since the cast would turn it into a huge size.
    Data.resize(static_cast<size_t>(std::max(Stream->Read(Data.data(), Length), 0)));
}

void ReadStreamNode(TStream* Stream, int32_t Version, TVTStreamDepth& Depth, TStreamNode& Node) {
    ReadNodeChunk(Stream, Depth, [&](int32_t ChunkType, int32_t ChunkSize) {
        if (ChunkType == UserChunk) {
            ReadUserChunk(Stream, ChunkSize, [&] { LoadUserData(Stream, Node.UserData); });
        } else if (ChunkType == BaseChunk) {
            // Taken before the read below replaces Base, because a node may carry more than one
            // base chunk: chunks with 2 and 3 children end with a ChildCount of 5.
            const uint32_t Linked = static_cast<uint32_t>(Node.Children.size());
            Node.Base = ReadBaseChunk(Stream, Version);
            for (uint32_t I = 0; I < Node.Base.ChildCount; ++I) {
                Node.Children.emplace_back();
                // The reference to the new child stays valid, as the recursion appends only to
                // that child's own list.
                ReadStreamNode(Stream, Version, Depth, Node.Children.back());
            }
            // As a tree counts its children: those linked, over every base chunk.
            Node.Base.ChildCount = Linked + Node.Base.ChildCount;
        }
    });
}

std::vector<TStreamNode> ReadStreamNodes(TStream* Stream) {
    const int32_t Version = ReadStreamHeader(Stream);
    std::vector<TStreamNode> Nodes;
    TVTStreamDepth Depth;
    // The count may promise more nodes than the stream holds, so the end of the stream also ends
    // the loop.
    for (uint32_t Count = ReadTopLevelCount(Stream, Version); Stream->Position() < Stream->Size() && Count > 0;) {
        --Count;
        Nodes.emplace_back();
        ReadStreamNode(Stream, Version, Depth, Nodes.back());
    }
    return Nodes;
}

// Children go inside the base chunk, where ReadStreamNode looks for them. Each chunk's size is
// patched in once its end is known.
void WriteStreamNode(TStream* Stream, const TStreamNode& Node) {
    const int64_t NodeStart = BeginChunk(Stream, NodeChunk);
    const int64_t BaseStart = BeginChunk(Stream, BaseChunk);
    Stream->WriteBuffer(&Node.Base, sizeof(Node.Base));
    for (const TStreamNode& Child : Node.Children) WriteStreamNode(Stream, Child);
    PatchChunkSize(Stream, BaseStart, Stream->Position());
    if (!Node.UserData.empty()) {
        const int64_t UserStart = BeginChunk(Stream, UserChunk);
        // LoadUserData takes its length from one byte, so the size is at most 255 and the cast
        // loses nothing.
        const auto Length = static_cast<uint8_t>(Node.UserData.size());
        Stream->WriteBuffer(&Length, 1);
        Stream->WriteBuffer(Node.UserData.data(), Length);
        PatchChunkSize(Stream, UserStart, Stream->Position());
    }
    PatchChunkSize(Stream, NodeStart, Stream->Position());
}

}  // namespace

String FuzzTreeStream(const uint8_t* Data, size_t Size) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
    Stream.SetPosition(0);
    std::vector<TStreamNode> Nodes;
    try {
        Nodes = ReadStreamNodes(&Stream);
    } catch (const EVirtualTreeError&) {
        return String();
    } catch (const EReadError&) {
        return String();  // a count cut short
    } catch (const std::exception& E) {
        return L"reading raised " + UTF8Decode(E.what());
    }
    TMemoryStream Written;
    WriteStreamHeader(&Written);
    // Counts the nodes actually read, which may be fewer than the input claimed.
    const auto Count = static_cast<uint32_t>(Nodes.size());
    Written.WriteBuffer(&Count, sizeof(Count));
    for (const TStreamNode& Node : Nodes) WriteStreamNode(&Written, Node);
    Written.SetPosition(0);
    try {
        if (ReadStreamNodes(&Written) != Nodes) return L"a written stream reads back different";
    } catch (const Exception& E) {
        return L"a written stream cannot be read back: " + E.Message;
    }
    return String();
}
