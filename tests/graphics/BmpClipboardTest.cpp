// The BMP format's clipboard exchange: CF_DIB out and in, and a CF_DIB the
// reader refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "graphics/FmtBMP.h"

namespace {

// Puts Bytes on the emptied clipboard as CF_DIB.
bool PutDib(const std::vector<Byte>& Bytes) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, Bytes.size());
    std::memcpy(GlobalLock(Block), Bytes.data(), Bytes.size());
    GlobalUnlock(Block);
    const bool Put = SetClipboardData(CF_DIB, Block) != nullptr;
    CloseClipboard();
    return Put;
}

TEST(BmpClipboard, CopiesAndPastesA32BitDib) {
    ASSERT_TRUE(PutDib({0}));  // empties the clipboard
    TArrayOfColor32 Pixels = {0xFFFF0000, 0x80008000, 0x00000000, 0xFF0000FF, 0xFF102030, 0x40FFFFFF};
    TRaster32 Image(TArrayOfColor32(Pixels), 3, 2), Pasted;
    TImageFormat_BMP Format;
    ASSERT_TRUE(Format.CopyToClipboard(&Image));
    EXPECT_TRUE(Format.CanPasteFromClipboard());
    ASSERT_TRUE(Format.PasteFromClipboard(&Pasted));
    EXPECT_EQ(Pasted.Pixels(), Pixels);
}

// The reader's answer is the paste's answer.
TEST(BmpClipboard, ADibTheReaderRefusesIsNoPaste) {
    std::vector<Byte> Refused(60, 0);
    Refused[0] = 40;
    Refused[14] = 7;  // 7 bits per pixel
    ASSERT_TRUE(PutDib(Refused));
    TRaster32 Image(2, 2);
    EXPECT_FALSE(TImageFormat_BMP().PasteFromClipboard(&Image));
    EXPECT_EQ(Image.Width(), 2);
}

}  // namespace
