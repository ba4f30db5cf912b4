// The tree stream's framing (stream header, chunk headers, the base chunk in
// each version, the walk over a node chunk) and the stream over OLE data.
// Portable: the tree builds its nodes on it, the fuzz target drives it natively.
#pragma once

#include <functional>

#include "frame/Classes.h"
#include "vtree/Errors.h"

// The version written; versions 1 to 3 are read.
inline constexpr int32_t VTTreeStreamVersion = 3;

enum TVTChunkType : int32_t { NodeChunk = 1, BaseChunk = 2, CaptionChunk = 3, UserChunk = 4 };

struct TVTChunkHeader {
    int32_t ChunkType;
    int32_t ChunkSize;  // the bytes after the header
};

// The base chunk's fields as version 3 stores them; older versions are
// read into the same record.
#pragma pack(push, 1)
struct TVTBaseChunk {
    uint32_t ChildCount = 0;
    int32_t NodeHeight = 0;
    uint32_t States = 0;  // the node's state set as bits
    uint8_t Align = 0;
    uint8_t CheckState = 0;
    uint8_t CheckType = 0;
    uint32_t Reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(TVTBaseChunk) == 19);

// Nesting deeper than this is taken as a corrupt stream rather than read
// until the reader's stack runs out.
inline constexpr uint32_t MaxStreamDepth = 1000;

// A read-only stream over a block of memory that its owner keeps while the
// stream is read, so that OLE data is read where it lies.
class TOLEMemoryStream : public TStream {
public:
    TOLEMemoryStream(const void* Memory, int64_t Size);

    int32_t Read(void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    // The block is not the stream's to change: both raise EStreamError.
    int32_t Write(const void* Buffer, int32_t Count) override;
    void SetSize(int64_t NewSize) override;

private:
    const Byte* FMemory;
    int64_t FSize;
    int64_t FPosition = 0;  // may lie beyond the end, as a seek leaves it
};

// ---- Writing ----

void WriteStreamHeader(TStream* Stream);
// Writes a chunk header with a size still to come; answers where it starts.
int64_t BeginChunk(TStream* Stream, int32_t ChunkType);
// Gives the chunk whose header starts at ChunkStart the size up to
// EndPosition, and leaves the stream there.
void PatchChunkSize(TStream* Stream, int64_t ChunkStart, int64_t EndPosition);

// ---- Reading ----

// The version of the stream's header (1 to 3), or errors 2002 to 2004.
int32_t ReadStreamHeader(TStream* Stream);
// How many top-level node chunks may follow: the stored count from
// version 2 on; version 1 runs to the end of the stream.
uint32_t ReadTopLevelCount(TStream* Stream, int32_t Version);
// Reads exactly Count bytes, or error 2004.
void ReadStreamData(TStream* Stream, void* Buffer, int64_t Count);

// The reader's place in nested node chunks.
struct TVTStreamDepth {
    uint32_t Levels = 0;
};

// One node chunk: its anchor header (error 2005 without it), then each chunk
// inside it through ReadChunk (type, size), which may read any part of it:
// reading always goes on at the chunk's end. A chunk that overruns its node,
// a negative size or a node that ends elsewhere than its size says is
// error 2006; a size beyond the stream is error 2004.
void ReadNodeChunk(TStream* Stream, TVTStreamDepth& Depth,
                   const std::function<void(int32_t ChunkType, int32_t ChunkSize)>& ReadChunk);
// Skips one node chunk: error 2005 without its anchor.
void SkipNodeChunk(TStream* Stream);
// The base chunk's fields in the layout of Version. A version-1 node is
// visible, and selected when its old selected bit is set; a version-2 chunk
// whose alignment byte is 0 holds the version-3 layout.
TVTBaseChunk ReadBaseChunk(TStream* Stream, int32_t Version);
// A user data chunk of ChunkSize bytes from the stream's position, given to
// Load; true unless Load consumed nothing of a chunk with data. Reading goes
// on at the chunk's end whatever Load read.
bool ReadUserChunk(TStream* Stream, int32_t ChunkSize, const std::function<void()>& Load);
