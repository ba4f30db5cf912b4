// The GIF decoder: reads a GIF87a/GIF89a file whole, decodes every image
// into 8-bit colour indexes and composes all frames into one strip, frame n
// in the n-th screen-sized cell, each drawn over a copy of the one before.
// Portable: the strip comes out as picture and mask bytes; the Windows edge
// makes the bitmap of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"

struct TGifScreenDescriptor {
    int32_t rWidth = 0, rHeight = 0;
    bool rGlobalColorValid = false;
    int32_t rColorResolution = 0;
    bool rSorted = false;
    int32_t rGlobalColorSize = 0;
    int32_t rBackgroundIndex = 0, rAspectRatio = 0;
    int32_t rGlobalColorTable = 0;  // -1 once a file without a global table is read
};

struct TGifColorTable {
    int32_t rSize = 0;
    std::array<int32_t, 256> rColors{};  // 0x00BBGGRR; entries past rSize stay black
};

// One data sub-block of the file.
struct TGifDataBlock {
    uint8_t rSize = 0;
    std::array<uint8_t, 256> rData{};
};
using TGifDataBlockList = std::vector<TGifDataBlock>;

// One extension block; the fields of its label are set.
struct TGifExtension {
    uint8_t eLabel = 0;
    // 0xF9 graphic control
    uint8_t gcBlockSize = 0, gcDisposal = 0;
    bool gcUserInput = false, gcTransparent = false;
    int32_t gcDelay = 0;
    uint8_t gcTransparentIndex = 0;
    // 0x01 plain text
    uint8_t ptBlockSize = 0;
    int32_t ptGridLeft = 0, ptGridTop = 0, ptGridWidth = 0, ptGridHeight = 0;
    uint8_t ptCellWidth = 0, ptCellHeight = 0, ptForegroundIndex = 0, ptBackgroundIndex = 0;
    // 0xFF application
    uint8_t apBlockSize = 0;
    std::array<char, 8> apIdentifier{};
    std::array<uint8_t, 3> apAuthentication{};
    // comment, plain text and application data
    TGifDataBlockList eData;
};
using TGifExtensionList = std::vector<TGifExtension>;

struct TGifImageDescriptor {
    int32_t rLeft = 0, rTop = 0, rWidth = 0, rHeight = 0;
    bool rLocalColorValid = false, rInterlaced = false, rSorted = false;
    int32_t rLocalColorSize = 0;
    int32_t rLocalColorTable = -1;
    int32_t rLZWSize = 0;
    std::unique_ptr<TGifExtensionList> rExtensionList;
    // How far its data reached: whole, or up to column rEndX of row rEndY
    // in pass rEndPass (1 for a plain image).
    bool rWhole = false;
    int32_t rEndPass = 0, rEndY = 0, rEndX = 0;
    // Only the part of the image on the logical screen is kept: rPixelList
    // holds rKeptHeight rows of rVisibleWidth indexes, the rows of the
    // rVisibleHeight shown that the image's data can reach. It stays empty
    // for an image off the screen or one whose reading stopped before it.
    std::vector<uint8_t> rPixelList;
    int32_t rVisibleWidth = 0, rVisibleHeight = 0, rKeptHeight = 0;
    int64_t rPixelCount = 0;  // rWidth x rHeight as the file gives them

    // How many leading pixels of row Y the data reached.
    int32_t DecodedColumns(int32_t Y) const;
};

// The state of one LZW decoding.
struct TGifZip {
    TGifImageDescriptor* rID = nullptr;
    const TGifColorTable* rCT = nullptr;
    std::array<uint16_t, 4096> rPrefix, rLength;  // rLength: bytes in the slot's string
    std::array<uint8_t, 4096> rSuffix, rCodeStack;
    // The first 8 bytes of each slot's string (of those no longer), 0 after
    // its end.
    std::array<std::array<uint8_t, 8>, 4096> rHead;
    int32_t rSP = 0;
    int32_t rClearCode = 0, rEndCode = 0, rHighCode = 0;
    int32_t rCurSize = 0;
    int32_t rCurSlot = 0, rTopSlot = 0;
    int32_t rCurX = 0, rCurY = 0, rCurPass = 0;
    bool rRewriting = false;  // an interlaced image goes on past its last pass
};

// The composed frames: Width = screen width x frames, Height = screen
// height; Picture holds Height rows top-down of Width pixels as blue, green,
// red bytes; Mask (only when the frames leave some part of the screen
// transparent) one byte per pixel, 0xFF transparent, 0x00 opaque.
struct TGifStrip {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Picture;
    std::vector<uint8_t> Mask;
};

class TGif : public TObject {
public:
    // The most bytes the strip (and the decoded frames together) may take,
    // half of it when the strip carries a mask.
    static constexpr int64_t StripLimit = 200000000;

    TGif();
    ~TGif() override;

    void FreeImage();
    // Errors raise EInvalidGraphicOperation "TGif: <text>".
    void LoadFromStream(TStream* Source);

    const std::array<char, 6>& Signature() const { return fSignature; }
    const TGifScreenDescriptor& ScreenDescriptor() const { return fScreenDescriptor; }
    int32_t ImageCount() const { return static_cast<int32_t>(fImageDescriptorList.size()); }
    int32_t ColorTableCount() const { return static_cast<int32_t>(fColorTableList.size()); }
    int32_t Width() const { return fScreenDescriptor.rWidth; }
    int32_t Height() const { return fScreenDescriptor.rHeight; }
    bool Transparent() const;
    // Whether the composed frames can leave part of the screen transparent.
    bool NeedsMask() const;
    int32_t TransparentColor() const { return 0x170725; }
    int32_t LoopCount() const { return FLoopCount; }

    const TGifImageDescriptor& GetImageDescriptor(int32_t Image) const;
    int32_t GetImageLeft(int32_t Image) const { return GetImageDescriptor(Image).rLeft; }
    int32_t GetImageTop(int32_t Image) const { return GetImageDescriptor(Image).rTop; }
    int32_t GetImageWidth(int32_t Image) const { return GetImageDescriptor(Image).rWidth; }
    int32_t GetImageHeight(int32_t Image) const { return GetImageDescriptor(Image).rHeight; }
    // The image's first graphic control, or nullptr.
    const TGifExtension* GetGraphicControl(int32_t Image) const;
    int32_t GetImageDelay(int32_t Image) const;
    int32_t GetImageDisposal(int32_t Image) const;
    int32_t GetTransparentIndex(int32_t Image) const;

    // All frames composed on the screen as the format defines it: the
    // screen starts transparent, each frame is drawn over what the one
    // before left, and disposed of before the next as its disposal method
    // says. Error 25 when the strip is too large.
    TGifStrip GetStripBytes() const;

private:
    uint8_t ReadByte();
    int32_t ReadLittleEndian(int32_t Size);
    void ReadBytes(uint8_t* Buffer, int32_t Count);
    void CheckSignature();
    void LoadScreenInfo();
    int32_t LoadPalette(int32_t Count);
    // A grey ramp over the codes of the frame's size, for a frame without
    // any colour table.
    int32_t DefaultPalette(int32_t LZWSize);
    void LoadFrameDescriptor();
    void LoadExtensionBlock();
    void ReadDataBlocks(TGifDataBlockList& List);
    void DecompressFrame(TGifImageDescriptor* ID);
    // Moves Pixels (at most the rest of the row) along the row, and to
    // the next row, of its pass when interlaced, at the row's end.
    void AdvanceRow(int32_t Pixels);

    // The file's bytes: the source's own memory, or fIOCopy.
    const uint8_t* fIOData = nullptr;
    size_t fIOSize = 0;
    std::unique_ptr<uint8_t[]> fIOCopy;
    size_t fIOPos = 0;
    // The frame's data sub-blocks in the file: fDataStart is the first
    // block's size byte, fDataEnd just past the chain.
    size_t fDataStart = 0, fDataEnd = 0;
    std::unique_ptr<TGifExtensionList> fExtension;
    std::array<char, 6> fSignature{};
    TGifScreenDescriptor fScreenDescriptor;
    std::vector<std::unique_ptr<TGifImageDescriptor>> fImageDescriptorList;
    std::vector<std::unique_ptr<TGifColorTable>> fColorTableList;
    std::unique_ptr<TGifZip> fZipData;
    int64_t fPixelBytes = 0;  // decoded frame bytes so far, held to StripLimit
    int32_t FLoopCount = -1;
};
