/*
 * Reads and writes the building blocks of a tree stream: a header of six words, then chunks that
 * carry a type and a byte size ahead of their data. A writer opens a chunk with size zero and
 * patches the size in once the end is known. A reader works with end positions: a node's chunk
 * sets the limit, the chunks inside it must stay within that limit, and a wrong size or short read
 * raises an error. Base chunks of older versions are converted to the current fields while
 * reading. A read-only stream over a block of memory is included.
 */
#include "vtree/TreeStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The header's six words; the fifth is not checked on reading.
constexpr std::array<uint16_t, 6> StreamHeader{0x2045, 'V', 'T', VTTreeStreamVersion, 0x0020, 0x2046};
constexpr size_t VersionWord = 3, UncheckedWord = 4;

[[noreturn]] void Raise(const TVTError& Error) { throw EVirtualTreeError(Error.Message, Error.HelpContext); }

[[noreturn]] void RaiseReadOnly() { throw EStreamError(L"Can't write to a read-only resource stream"); }

// Where a chunk of Size bytes from the stream's position ends: never before
// its start, and not past Bound (the end of the stream, or of its node),
// which is the error Overrun.
int64_t ChunkEnd(TStream* Stream, int32_t Size, int64_t Bound, const TVTError& Overrun) {
    if (Size < 0) Raise(DataAfterNodeEndError);
    // The position is 64 bits wide, so adding a large Size cannot wrap round and slip below Bound.
    const int64_t End = Stream->Position() + Size;
    if (End > Bound) Raise(Overrun);
    return End;
}

TVTChunkHeader ReadChunkHeader(TStream* Stream) {
    TVTChunkHeader Header;
    ReadStreamData(Stream, &Header, sizeof(Header));
    return Header;
}

// The anchor of a node chunk; answers where the node ends.
int64_t ReadNodeAnchor(TStream* Stream) {
    const TVTChunkHeader Header = ReadChunkHeader(Stream);
    if (Header.ChunkType != NodeChunk) Raise(MissingAnchorChunkError);
    return ChunkEnd(Stream, Header.ChunkSize, Stream->Size(), StreamTooShortError);
}

constexpr uint32_t OldVisibleBit = 1u << 7, SelectedBit = 1u << 8;

#pragma pack(push, 1)
struct TVersion1Fields {
    uint32_t ChildCount;
    int32_t NodeHeight;
    uint8_t States;
    uint8_t Align, CheckState, CheckType;
};
struct TVersion2Fields {
    uint32_t ChildCount;
    int32_t NodeHeight;
    uint16_t States;
    uint8_t Align, CheckState, CheckType;
    uint32_t Reserved;
};
#pragma pack(pop)
// The structs are filled straight from the stream, so they must have no padding. Unpacked, the
// second would take 20 bytes instead of 17, and the following read would start in the wrong place.
static_assert(sizeof(TVersion1Fields) == 12 && sizeof(TVersion2Fields) == 17);

}  // namespace

// Keeps just the pointer: the memory is neither copied nor freed, and must outlive the stream.
TOLEMemoryStream::TOLEMemoryStream(const void* Memory, int64_t Size)
    : FMemory(static_cast<const Byte*>(Memory)), FSize(Size) {}

int32_t TOLEMemoryStream::Read(void* Buffer, int32_t Count) {
    if (FPosition < 0 || FPosition >= FSize || Count <= 0) return 0;
    // Near the end the count is cut to what is left, so a caller has to compare the result with
    // what it asked for, as ReadStreamData does.
    const auto N = static_cast<int32_t>(std::min<int64_t>(Count, FSize - FPosition));
    std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int64_t TOLEMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
    // The new position is not limited to the data; Read answers 0 for a position outside it.
    return FPosition = Base + Offset;
}

int32_t TOLEMemoryStream::Write(const void*, int32_t) { RaiseReadOnly(); }

void TOLEMemoryStream::SetSize(int64_t) { RaiseReadOnly(); }

void WriteStreamHeader(TStream* Stream) { Stream->WriteBuffer(StreamHeader.data(), sizeof(StreamHeader)); }

// Writes the size as zero for now and returns the chunk's start, which PatchChunkSize needs later.
int64_t BeginChunk(TStream* Stream, int32_t ChunkType) {
    const int64_t Start = Stream->Position();
    const TVTChunkHeader Header{ChunkType, 0};
    Stream->WriteBuffer(&Header, sizeof(Header));
    return Start;
}

void PatchChunkSize(TStream* Stream, int64_t ChunkStart, int64_t EndPosition) {
    // The size leaves out the chunk's own header. With a header of 8 bytes, a chunk from 100 to
    // 150 gets size 42, written at 104 behind the type; the stream then returns to 150 for further
    // writing.
    const auto Size = static_cast<int32_t>(EndPosition - ChunkStart - static_cast<int64_t>(sizeof(TVTChunkHeader)));
    Stream->SetPosition(ChunkStart + static_cast<int64_t>(sizeof(int32_t)));
    Stream->WriteBuffer(&Size, sizeof(Size));
    Stream->SetPosition(EndPosition);
}

void ReadStreamData(TStream* Stream, void* Buffer, int64_t Count) {
    if (Stream->Read(Buffer, static_cast<int32_t>(Count)) != Count) Raise(StreamTooShortError);
}

int32_t ReadStreamHeader(TStream* Stream) {
    std::array<uint16_t, 6> Words;
    if (Stream->Read(Words.data(), sizeof(Words)) != static_cast<int32_t>(sizeof(Words))) Raise(StreamTooShortError);
    for (size_t I = 0; I < Words.size(); ++I)
        if (I != VersionWord && I != UncheckedWord && Words[I] != StreamHeader[I]) Raise(StreamFormatError);
    const int32_t Version = Words[VersionWord];
    if (Version == 0 || Version > VTTreeStreamVersion) Raise(StreamVersionError);
    return Version;
}

uint32_t ReadTopLevelCount(TStream* Stream, int32_t Version) {
    // Version 1 holds no count, so nothing is read and the largest signed 32-bit value serves as
    // an upper limit.
    if (Version < 2) return 0x7FFFFFFF;
    uint32_t Count;
    Stream->ReadBuffer(&Count, sizeof(Count));
    return Count;
}

void ReadNodeChunk(TStream* Stream, TVTStreamDepth& Depth,
                   const std::function<void(int32_t ChunkType, int32_t ChunkSize)>& ReadChunk) {
    // ReadChunk may call this function again for child nodes, so the limit keeps a deeply nested
    // stream from exhausting the stack. The guard lowers the level again even when an error is
    // thrown.
    if (Depth.Levels >= MaxStreamDepth) Raise(StreamFormatError);
    ++Depth.Levels;
    TFinally Leave([&Depth] { --Depth.Levels; });
    const int64_t End = ReadNodeAnchor(Stream);
    while (Stream->Position() < End) {
        const TVTChunkHeader Header = ReadChunkHeader(Stream);
        const int64_t Next = ChunkEnd(Stream, Header.ChunkSize, End, DataAfterNodeEndError);
        ReadChunk(Header.ChunkType, Header.ChunkSize);
        if (Stream->Position() > Next) Raise(DataAfterNodeEndError);
        // The callback may leave data unread, for instance in a chunk type it does not know. If a
        // chunk should end at 128 and the callback stops at 120, reading resumes at 128; going
        // past 128 is an error.
        Stream->SetPosition(Next);
    }
    if (Stream->Position() != End) Raise(DataAfterNodeEndError);
}

void SkipNodeChunk(TStream* Stream) { Stream->SetPosition(ReadNodeAnchor(Stream)); }

TVTBaseChunk ReadBaseChunk(TStream* Stream, int32_t Version) {
    TVTBaseChunk Fields;
    if (Version == 1) {
        TVersion1Fields Old;
        ReadStreamData(Stream, &Old, sizeof(Old));
        // In version 1 the bit now used for visibility meant selected. It moves to SelectedBit,
        // and the visible bit is set for every node: states 0x81 become 0x181, and 0x01 becomes
        // 0x81.
        const uint32_t Selected = (Old.States & OldVisibleBit) ? SelectedBit : 0;
        return {Old.ChildCount, Old.NodeHeight, Old.States | OldVisibleBit | Selected,
                Old.Align,      Old.CheckState, Old.CheckType,
                0};
    }
    if (Version == 2) {
        TVersion2Fields Old;
        ReadStreamData(Stream, &Old, sizeof(Old));
        // Version 2 streams come in two layouts, told apart by this byte. If it is zero, the 17
        // bytes are given back and read again below in the current layout.
        if (Old.Align != 0)
            return {Old.ChildCount, Old.NodeHeight, Old.States, Old.Align, Old.CheckState, Old.CheckType, 0};
        Stream->Seek(-static_cast<int64_t>(sizeof(Old)), soCurrent);
    }
    ReadStreamData(Stream, &Fields, sizeof(Fields));
    return Fields;
}

bool ReadUserChunk(TStream* Stream, int32_t ChunkSize, const std::function<void()>& Load) {
    if (ChunkSize <= 0) return true;
    const int64_t Start = Stream->Position();
    Load();
    const int64_t Consumed = Stream->Position() - Start;
    if (Consumed == ChunkSize) return true;
    Stream->SetPosition(Start + ChunkSize);
    // The stream ends up behind the chunk whatever Load did. For a chunk of 10 bytes, reading 10
    // or 4 gives true, while reading none gives false, which tells the caller that the data was
    // not taken.
    return Consumed != 0;
}
