/*
 * Decodes icon, cursor and metafile data from a stream into handles that the receiving graphic
 * then owns. Both loaders read the rest of the stream into memory, let the system build the
 * handle, and throw EInvalidGraphic before the target is touched, so a failed load keeps the old
 * picture. Metafile sizes are worked out in screen pixels, either from the file's own header or
 * from the converted metafile.
 */
#include "GraphicFiles.h"

#include "IconFile.h"
#include "StreamBytes.h"

void LoadIconFromStream(TIcon* Icon, TStream* Stream) {
    const std::vector<Byte> Data = ReadStreamToEnd(Stream);
    TIconDirectory Directory;
    if (!ReadIconDirectory(Data.data(), Data.size(), Directory)) throw EInvalidGraphic(L"Icon image is not valid");
    const bool IsIcon = !Directory.IsCursor;
    const TIconEntry& Entry =
        Directory.Entries[BestIconEntry(Directory, GetSystemMetrics(IsIcon ? SM_CXICON : SM_CXCURSOR),
                                        GetSystemMetrics(IsIcon ? SM_CYICON : SM_CYCURSOR))];
    // A cursor's picture as the system reads it starts with its hot spot.
    std::vector<Byte> Bits;
    // The hot spot goes in as two little-endian words, X then Y: a HotX of 300 becomes the bytes
    // 0x2C, 0x01.
    if (!IsIcon)
        for (int32_t Word : {Entry.HotX, Entry.HotY}) Bits.insert(Bits.end(), {Byte(Word), Byte(Word >> 8)});
    Bits.insert(Bits.end(), Data.begin() + Entry.Offset, Data.begin() + Entry.Offset + Entry.Size);
    HICON Handle = CreateIconFromResourceEx(Bits.data(), static_cast<DWORD>(Bits.size()), IsIcon, 0x00030000,
                                            Entry.Width, Entry.Height, LR_DEFAULTCOLOR);
    if (!Handle) throw EInvalidGraphic(L"Icon image is not valid");
    Icon->SetHandle(Handle);
}

// ---- Metafiles --------------------------------------------------------------

namespace {

// Words are little-endian: the bytes D7 CD read as 0xCDD7. There is no range check, so callers
// test the size of Data first.
uint16_t MetaWord(const std::vector<Byte>& Data, size_t At) {
    return static_cast<uint16_t>(Data[At] | Data[At + 1] << 8);
}

[[noreturn]] void RaiseInvalidMetafile() { throw EInvalidGraphic(L"Metafile is not valid"); }

int32_t ScreenPixelsPerInch() {
    HDC DC = GetDC(nullptr);
    const int32_t Result = GetDeviceCaps(DC, LOGPIXELSX);
    ReleaseDC(nullptr, DC);
    return Result;
}

// The frame of an enhanced metafile (hundredths of a millimetre) in pixels,
// else its bounds.
SIZE EnhancedMetafileSize(HENHMETAFILE Handle) {
    ENHMETAHEADER Header{};
    if (!GetEnhMetaFileHeader(Handle, sizeof(Header), &Header)) return {0, 0};
    const RECTL& F = Header.rclFrame;
    const int32_t Dpi = ScreenPixelsPerInch();
    // An inch has 2540 hundredths of a millimetre, so a frame 5080 wide is 192 pixels at 96 per
    // inch.
    if (F.right > F.left && F.bottom > F.top)
        return {MulDiv(F.right - F.left, Dpi, 2540), MulDiv(F.bottom - F.top, Dpi, 2540)};
    // The bounds include their last row and column, hence the added one.
    return {Header.rclBounds.right - Header.rclBounds.left + 1, Header.rclBounds.bottom - Header.rclBounds.top + 1};
}

}  // namespace

TMetafile::~TMetafile() { Adopt(nullptr, 0, 0); }

// The one place where FHandle is replaced: the old metafile is deleted and the new one is owned
// from here on.
void TMetafile::Adopt(HENHMETAFILE Value, int32_t AWidth, int32_t AHeight) {
    if (FHandle) DeleteEnhMetaFile(FHandle);
    FHandle = Value;
    FWidth = AWidth;
    FHeight = AHeight;
}

void TMetafile::SetHandle(HENHMETAFILE Value) {
    const SIZE Size = Value ? EnhancedMetafileSize(Value) : SIZE{0, 0};
    Adopt(Value, Size.cx, Size.cy);
}

void TMetafile::LoadFromStream(TStream* Stream) {
    const std::vector<Byte> Data = ReadStreamToEnd(Stream);
    constexpr size_t PlaceableHeaderSize = 22;
    // An enhanced metafile begins with a record of type 1 in four bytes. A Windows metafile may
    // also start with 01 00, but its third byte is the header size, 9, which tells them apart.
    if (Data.size() >= 4 && Data[0] == 0x01 && Data[1] == 0 && Data[2] == 0 && Data[3] == 0) {
        HENHMETAFILE Handle = SetEnhMetaFileBits(static_cast<UINT>(Data.size()), Data.data());
        if (!Handle) RaiseInvalidMetafile();
        const SIZE Size = EnhancedMetafileSize(Handle);
        Adopt(Handle, Size.cx, Size.cy);
        return;
    }
    // A placeable header gives the picture's box in units of which Inch
    // make an inch; the Windows metafile follows it.
    const bool Placeable =
        Data.size() > PlaceableHeaderSize && MetaWord(Data, 0) == 0xCDD7 && MetaWord(Data, 2) == 0x9AC6;
    const size_t Start = Placeable ? PlaceableHeaderSize : 0;
    // 18 bytes is the size of the Windows metafile header itself.
    if (Data.size() < Start + 18) RaiseInvalidMetafile();
    METAFILEPICT Picture{MM_ANISOTROPIC, 0, 0, nullptr};
    SIZE Size{0, 0};
    if (Placeable) {
        const int32_t Inch = MetaWord(Data, 14);
        // The corners are signed words, so a box may start left of or above zero: from -100 to 200
        // gives a side of 300.
        const auto Side = [&](size_t From, size_t To) {
            return static_cast<int32_t>(static_cast<int16_t>(MetaWord(Data, To))) -
                   static_cast<int16_t>(MetaWord(Data, From));
        };
        if (Inch == 0) RaiseInvalidMetafile();
        const int32_t Dpi = ScreenPixelsPerInch();
        // A side of 2880 units at 1440 to the inch is 192 pixels at 96 per inch, and the extent
        // passed on below is 5080 hundredths of a millimetre.
        Size = {MulDiv(Side(6, 10), Dpi, Inch), MulDiv(Side(8, 12), Dpi, Inch)};
        Picture.xExt = MulDiv(Size.cx, 2540, Dpi);
        Picture.yExt = MulDiv(Size.cy, 2540, Dpi);
    }
    HENHMETAFILE Handle = SetWinMetaFileBits(static_cast<UINT>(Data.size() - Start), Data.data() + Start, nullptr,
                                             Placeable ? &Picture : nullptr);
    if (!Handle) RaiseInvalidMetafile();
    if (!Placeable) Size = EnhancedMetafileSize(Handle);
    Adopt(Handle, Size.cx, Size.cy);
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FHandle) PlayEnhMetaFile(ACanvas->Handle(), FHandle, &Rect);
}
