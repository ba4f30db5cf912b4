// GIF files written at test time: frames of colour indexes, LZW-coded as
// an encoder does it (or with the encoder's choices broken on purpose), with
// the blocks a test asks for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TBytes = std::vector<uint8_t>;

// Value's low 16 bits appended, little-endian.
void Put16(TBytes& Out, uint32_t Value);

struct TGifFrameContent {
    int32_t Left = 0, Top = 0, Width = 1, Height = 1;
    std::vector<uint8_t> Indexes;  // Width x Height, rows top-down
    bool Interlaced = false;
    std::vector<uint32_t> LocalColors;  // 0xRRGGBB; none: the global table
    bool WithControl = false;
    int32_t Disposal = 0, Delay = 0, TransparentIndex = -1;
};

// A frame without colour table or control.
inline TGifFrameContent FrameOf(int32_t Left, int32_t Top, int32_t Width, int32_t Height, std::vector<uint8_t> Indexes,
                                bool Interlaced = false) {
    TGifFrameContent Content;
    Content.Left = Left;
    Content.Top = Top;
    Content.Width = Width;
    Content.Height = Height;
    Content.Indexes = std::move(Indexes);
    Content.Interlaced = Interlaced;
    return Content;
}

// LZW codes of Indexes with the given minimum code size. ClearWhenFull
// false keeps coding with the full table instead of sending a clear code.
TBytes LzwCodes(const std::vector<uint8_t>& Indexes, int32_t MinCodeSize, bool ClearWhenFull = true);
// Codes packed into bytes, each Width bits wide, then cut into sub-blocks
// ended by a 0 count.
TBytes PackedCodes(const std::vector<int32_t>& Codes, int32_t Width);
TBytes SubBlocks(const TBytes& Data, size_t BlockSize = 255);

class TGifWriter {
public:
    TGifWriter(int32_t ScreenWidth, int32_t ScreenHeight, std::vector<uint32_t> GlobalColors = {0x000000, 0xFFFFFF},
               const char* Signature = "GIF89a");
    TGifWriter& Loops(int32_t Count);
    TGifWriter& Frame(const TGifFrameContent& Content);
    // A descriptor and the given minimum code size and coded data, as is.
    TGifWriter& RawFrame(int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t MinCodeSize,
                         const TBytes& Data, size_t BlockSize = 255);
    TGifWriter& Bytes(const TBytes& More);
    TBytes Trailed() const;  // the file with its trailer
    const TBytes& Untrailed() const { return File; }

private:
    TBytes File;
    int32_t GlobalBits = 0;
};

// The smallest minimum code size that codes Colors colours (at least 2).
int32_t MinCodeSizeFor(size_t Colors);
