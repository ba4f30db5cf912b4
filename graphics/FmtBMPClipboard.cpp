// The BMP format's exchange with the Windows clipboard.
#include <windows.h>

#include <cstring>
#include <memory>

#include "FmtBMP.h"

namespace {
// The clipboard, open for the life of the object.
class TOpenClipboard {
public:
    TOpenClipboard() : FOpen(OpenClipboard(nullptr)) {}
    ~TOpenClipboard() {
        if (FOpen) CloseClipboard();
    }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
    bool IsOpen() const { return FOpen; }

private:
    bool FOpen;
};

// Copies Bitmap (realising Palette, when given) into Image as 32-bit pixels,
// the fourth byte taken as alpha.
bool LoadFromBitmapHandle(TRaster32* Image, HBITMAP Bitmap, HPALETTE Palette) {
    const HDC Dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ OldBitmap = SelectObject(Dc, Bitmap);
    const HPALETTE OldPalette = Palette ? SelectPalette(Dc, Palette, FALSE) : nullptr;
    if (Palette) RealizePalette(Dc);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bool Result = GetDIBits(Dc, Bitmap, 0, 0, nullptr, &Info, DIB_RGB_COLORS) != 0;
    if (Result) {
        const int32_t Height = std::abs(Info.bmiHeader.biHeight);
        Info.bmiHeader.biHeight = Height;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        Image->BeginUpdate();
        try {
            Image->SetSize(Info.bmiHeader.biWidth, Height, 0);
            Result = Image->IsEmpty() ||
                     GetDIBits(Dc, Bitmap, 0, UINT(Height), Image->PixelBase(), &Info, DIB_RGB_COLORS) != 0;
            if (Result) Image->FlipVertical();
        } catch (...) {
            Result = false;
        }
        Image->EndUpdate();
    }
    if (Palette) SelectPalette(Dc, OldPalette, FALSE);
    SelectObject(Dc, OldBitmap);
    DeleteDC(Dc);
    return Result;
}

bool PasteDib(TRaster32* Image) {
    const HANDLE Block = GetClipboardData(CF_DIB);
    if (!Block) return false;
    const void* Data = GlobalLock(Block);
    if (!Data) return false;
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, int64_t(GlobalSize(Block)));
    GlobalUnlock(Block);
    Stream.SetPosition(0);
    TImageFormat_BMP Reader;
    Reader.fUseClipboardFormat = true;
    return Reader.LoadFromStream(&Stream, Image, 0);
}
}  // namespace

bool TImageFormat_BMP::CopyToClipboard(TRaster32* Image) {
    const TOpenClipboard Clipboard;
    if (!Clipboard.IsOpen()) return false;
    TMemoryStream Stream;
    TImageFormat_BMP Writer;
    Writer.fUseClipboardFormat = true;
    Writer.SaveToStream(&Stream, Image, 0);
    const HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, SIZE_T(Stream.Size()));
    if (!Block) throw Exception(rsClipboardDibError);
    std::memcpy(GlobalLock(Block), Stream.Memory(), size_t(Stream.Size()));
    GlobalUnlock(Block);
    if (!SetClipboardData(CF_DIB, Block)) {
        GlobalFree(Block);
        throw Exception(rsClipboardDibError);
    }
    return true;
}

bool TImageFormat_BMP::CanPasteFromClipboard() {
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
}

bool TImageFormat_BMP::PasteFromClipboard(TRaster32* Image) {
    const TOpenClipboard Clipboard;
    if (!Clipboard.IsOpen()) return false;
    if (IsClipboardFormatAvailable(CF_DIB)) return PasteDib(Image);
    if (!IsClipboardFormatAvailable(CF_BITMAP)) return false;
    const auto Bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    const auto Palette =
        IsClipboardFormatAvailable(CF_PALETTE) ? static_cast<HPALETTE>(GetClipboardData(CF_PALETTE)) : nullptr;
    return Bitmap && LoadFromBitmapHandle(Image, Bitmap, Palette);
}
