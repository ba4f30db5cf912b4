/*
 * Builds GIF files byte by byte for tests of a decoder. A writer object holds the growing file:
 * its constructor puts down signature, screen size and global colour table, and its chained calls
 * append blocks in the order they are made, which is their order in the file. A frame's rows are
 * put in file order, LZW-coded, packed into bits from the lowest up and cut into counted
 * sub-blocks. Raw frames and loose bytes go in unchecked, so a test can damage a file at a chosen
 * spot.
 */
#include "GifFiles.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

void Put16(TBytes& Out, uint32_t Value) {
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

namespace {

// Bits of a colour table of Count entries (2 to the bits + 1).
int32_t TableBits(size_t Count) {
    // Counts of 0 to 2 give 0, the smallest table the format has; 3 gives 1 (4 entries) and 256
    // gives 7.
    int32_t Bits = 0;
    while ((size_t{2} << Bits) < Count) ++Bits;
    return Bits;
}

void PutColors(TBytes& Out, const std::vector<uint32_t>& Colors) {
    // The table's size can only be a power of two, so it is filled up with black: 3 colours take 4
    // entries, 12 bytes. A reader finds the next block by that size.
    const size_t Size = size_t{2} << TableBits(Colors.size());
    for (size_t I = 0; I < Size; ++I) {
        const uint32_t C = I < Colors.size() ? Colors[I] : 0;
        Out.push_back(static_cast<uint8_t>(C >> 16));
        Out.push_back(static_cast<uint8_t>(C >> 8));
        Out.push_back(static_cast<uint8_t>(C));
    }
}

// Codes of variable width into LSB-first bytes.
class TBitWriter {
public:
    void Put(int32_t Code, int32_t Width) {
        // Fewer than 8 bits are pending here, so the new code goes right above them. Codes 4, 2, 2
        // of 3 bits give 4 + (2 << 3) + (2 << 6) = 0x94, with one bit left over for the next byte.
        Acc |= static_cast<uint64_t>(Code) << Bits;
        Bits += Width;
        while (Bits >= 8) {
            Out.push_back(static_cast<uint8_t>(Acc));
            Acc >>= 8;
            Bits -= 8;
        }
    }
    TBytes Finish() {
        // The last byte's unused high bits stay 0.
        if (Bits > 0) Out.push_back(static_cast<uint8_t>(Acc));
        return Out;
    }

private:
    TBytes Out;
    uint64_t Acc = 0;
    int32_t Bits = 0;
};

}  // namespace

// The format allows no minimum code size below 2, so 2 colours still give 2; 16 give 4 and 256
// give 8.
int32_t MinCodeSizeFor(size_t Colors) { return std::max(2, TableBits(Colors) + 1); }

TBytes LzwCodes(const std::vector<uint8_t>& Indexes, int32_t MinCodeSize, bool ClearWhenFull) {
    const int32_t Clear = 1 << MinCodeSize, End = Clear + 1;
    TBitWriter Out;
    std::unordered_map<int32_t, int32_t> Table;  // prefix * 256 + byte -> code
    int32_t Width = MinCodeSize + 1, Next = End + 1;
    auto Reset = [&] {
        // The clear code still has the width reached so far, since the reader narrows only after
        // reading it; Width must therefore be set back after this line.
        Out.Put(Clear, Width);
        Table.clear();
        Width = MinCodeSize + 1;
        Next = End + 1;
    };
    Reset();
    // -1 means no string is pending. Empty Indexes leave it so, and the result is just the clear
    // and end codes.
    int32_t Prefix = -1;
    for (const uint8_t Index : Indexes) {
        if (Prefix < 0) {
            Prefix = Index;
            continue;
        }
        // Index is below 256, so each pair of prefix and byte has a key of its own.
        const auto Found = Table.find(Prefix * 256 + Index);
        if (Found != Table.end()) {
            Prefix = Found->second;
            continue;
        }
        Out.Put(Prefix, Width);
        if (Next < 4096) {
            Table[Prefix * 256 + Index] = Next;
            // The reader adds this entry one code later and widens when
            // its next free slot reaches the width's limit.
            if (Next == (1 << Width) && Width < 12) ++Width;
            ++Next;
        }
        // The string before Index is already written and Index itself is a single-byte code, so
        // the pending prefix stays valid across the clear. Without clearing, the table is frozen
        // at 4096 codes and coding goes on at 12 bits.
        if (Next == 4096 && ClearWhenFull) Reset();
        Prefix = Index;
    }
    if (Prefix >= 0) Out.Put(Prefix, Width);
    Out.Put(End, Width);
    return Out.Finish();
}

TBytes PackedCodes(const std::vector<int32_t>& Codes, int32_t Width) {
    TBitWriter Out;
    // The width never grows and no table is kept, so a test can write sequences that LzwCodes
    // would not produce.
    for (const int32_t Code : Codes) Out.Put(Code, Width);
    return Out.Finish();
}

TBytes SubBlocks(const TBytes& Data, size_t BlockSize) {
    TBytes Out;
    // BlockSize must be 1 to 255: 0 would never advance, and a larger count does not fit its byte.
    // 300 bytes at 255 become blocks of 255 and 45; empty Data leaves only the closing 0.
    for (size_t At = 0; At < Data.size(); At += BlockSize) {
        const size_t Count = std::min(BlockSize, Data.size() - At);
        Out.push_back(static_cast<uint8_t>(Count));
        Out.insert(Out.end(), Data.begin() + static_cast<std::ptrdiff_t>(At),
                   Data.begin() + static_cast<std::ptrdiff_t>(At + Count));
    }
    Out.push_back(0);
    return Out;
}

TGifWriter::TGifWriter(int32_t ScreenWidth, int32_t ScreenHeight, std::vector<uint32_t> GlobalColors,
                       const char* Signature)
    : File(Signature, Signature + 6) {
    Put16(File, ScreenWidth);
    Put16(File, ScreenHeight);
    GlobalBits = TableBits(GlobalColors.size());
    // The top bit announces a global table and the low bits give its size: 16 colours make 0x83,
    // followed by 48 bytes. The two zeros after it are the background index and the aspect ratio.
    File.push_back(static_cast<uint8_t>(GlobalColors.empty() ? 0 : 0x80 | GlobalBits));
    File.push_back(0);
    File.push_back(0);
    if (!GlobalColors.empty()) PutColors(File, GlobalColors);
}

TGifWriter& TGifWriter::Loops(int32_t Count) {
    Bytes({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
    Put16(File, Count);
    File.push_back(0);
    return *this;
}

TGifWriter& TGifWriter::Frame(const TGifFrameContent& Content) {
    if (Content.WithControl) {
        const bool Transparent = Content.TransparentIndex >= 0;
        // The disposal method sits above the two lowest bits, and bit 0 says whether the
        // transparent index counts. The block comes before the image descriptor because it applies
        // to the image that follows.
        Bytes({0x21, 0xF9, 4, static_cast<uint8_t>((Content.Disposal << 2) | (Transparent ? 1 : 0))});
        Put16(File, Content.Delay);
        Bytes({static_cast<uint8_t>(Transparent ? Content.TransparentIndex : 0), 0});
    }
    File.push_back(0x2C);
    Put16(File, Content.Left);
    Put16(File, Content.Top);
    Put16(File, Content.Width);
    Put16(File, Content.Height);
    const bool Local = !Content.LocalColors.empty();
    File.push_back(
        static_cast<uint8_t>((Local ? 0x80 | TableBits(Content.LocalColors.size()) : 0) | (Content.Interlaced ? 0x40 : 0)));
    if (Local) PutColors(File, Content.LocalColors);
    // Rows go to the file in the interlaced order when asked.
    std::vector<uint8_t> Rows;
    auto PutRow = [&](int32_t Y) {
        // Indexes must hold Width x Height entries, as nothing checks the range.
        Rows.insert(Rows.end(), Content.Indexes.begin() + Y * Content.Width, Content.Indexes.begin() + (Y + 1) * Content.Width);
    };
    if (Content.Interlaced) {
        // A height of 5 gives the rows 0, 4, 2, 1, 3.
        const std::pair<int32_t, int32_t> Passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};  // first row, step
        for (const auto& [Start, Step] : Passes)
            for (int32_t Y = Start; Y < Content.Height; Y += Step) PutRow(Y);
    } else {
        for (int32_t Y = 0; Y < Content.Height; ++Y) PutRow(Y);
    }
    // The code size follows the padded table, not the colours used. Indexes must stay below 1 <<
    // MinSize, where the clear and end codes begin.
    const int32_t MinSize = MinCodeSizeFor(size_t{2} << (Local ? TableBits(Content.LocalColors.size()) : GlobalBits));
    File.push_back(static_cast<uint8_t>(MinSize));
    Bytes(SubBlocks(LzwCodes(Rows, MinSize)));
    return *this;
}

TGifWriter& TGifWriter::RawFrame(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t MinCodeSize,
                                 const TBytes& Data, size_t BlockSize) {
    File.push_back(0x2C);
    Put16(File, Left);
    Put16(File, Top);
    Put16(File, Width);
    Put16(File, Height);
    // No local table and not interlaced; a test that wants interlacing sets 0x40 here in the
    // finished bytes.
    File.push_back(0);
    File.push_back(static_cast<uint8_t>(MinCodeSize));
    return Bytes(SubBlocks(Data, BlockSize));
}

TGifWriter& TGifWriter::Bytes(const TBytes& More) {
    File.insert(File.end(), More.begin(), More.end());
    return *this;
}

TBytes TGifWriter::Trailed() const {
    // Works on a copy, so more blocks can still be appended to the writer afterwards.
    TBytes Out = File;
    Out.push_back(0x3B);
    return Out;
}
