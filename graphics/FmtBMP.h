// Windows bitmap files and device-independent bitmaps: reading, writing and
// the clipboard.
#pragma once

#include "Raster32.h"

extern const String rsClipboardDibError;

// Rows of a bitmap are padded to a multiple of 4 bytes.
inline int64_t BmpRowSize(int32_t Bits, int32_t Width) { return (int64_t(Bits) * Width + 31) / 32 * 4; }

class TImageFormat_BMP : public TImageFormat {
public:
    // A file header "BM", or an info header of 40, 108 or 124 bytes, next.
    bool IsValidImageStream(TStream* Stream) override;
    // A file or a bare bitmap at the stream's position; false, the image
    // untouched, for a header this reader refuses. Broken pixel data leaves
    // the image sized, cleared or partly decoded, and answers true.
    bool LoadFromStream(TStream* Stream, TRaster32* Image, int32_t ImgIndex) override;
    // The fewest bits that hold the image: 32 with alpha (a bit-field header
    // with an alpha mask), else 24 or a palette of 1, 4 or 8 bits.
    void SaveToStream(TStream* Stream, TRaster32* Image, int32_t CompressionQuality) override;
    // False for an empty image; otherwise a file with its file header.
    bool SaveToFile(const String& FileName, TRaster32* Image, int32_t CompressionQuality) override;
#ifdef _WIN32
    bool CanCopyToClipboard() override { return true; }
    // As a 32-bit CF_DIB.
    bool CopyToClipboard(TRaster32* Image) override;
    bool CanPasteFromClipboard() override;
    // From CF_DIB, else CF_BITMAP; false when neither can be read.
    bool PasteFromClipboard(TRaster32* Image) override;
#endif

    // The clipboard form: written as 32 bits with a 40-byte header and no
    // compression, alpha in each pixel's fourth byte, which a reader in this
    // form takes as alpha too.
    bool fUseClipboardFormat = false;
    bool fIncludeFileHeaderInSaveStream = false;
};

// Registers "BMP"; once.
void StartBmpFormat();
