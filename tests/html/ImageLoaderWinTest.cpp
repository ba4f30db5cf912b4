// The image loader under Windows: each kind's picture class and
// transparency, what it draws, the system's icons and metafiles, the
// pixel limit, and the program's placeholder pictures and cursors.
#include <gtest/gtest.h>

#include <functional>

#include "ImagePictures.h"
#include "frame/Forms.h"
#include "frame/GraphicFiles.h"
#include "frame/JpegImage.h"
#include "frame/PngImage.h"
#include "html/pictures/ImageLoader.h"

namespace {

// Loads pictures made in memory through LoadPictureFromStream and LoadGraphicFromStream and checks
// what comes back. The builders return file bytes: some come from the shared picture writers, the
// metafiles from recording GDI calls. For the main table, LoadPicture turns the bytes into a
// ThtImage, Drawn paints it over grey, and the probes compare single pixels, so a transparent
// place shows up as grey. The later tests cover input that must give a null result, the class of
// each loaded graphic, the lists of kinds and extensions, and the placeholder images and cursors.
std::unique_ptr<ThtImage> LoadPicture(const TBytes& Bytes, ThtImageTransparency Transparent) {
    TMemoryStream Stream;
    Fill(Stream, Bytes);
    // Loading starts at 0 wherever the stream stands.
    Stream.SetPosition(Stream.Size());
    return LoadPictureFromStream(&Stream, Transparent);
}

// Binds the size to 16 x 16 for the picture writers. The probes rely on red in the upper left,
// blue in the upper right and green in the lower left.
uint32_t Pattern16(int32_t X, int32_t Y) { return QuarterPattern(X, Y, 16, 16); }
// The pattern with the upper-right quarter fully transparent.
uint32_t ClearQuarter(int32_t X, int32_t Y) { return X >= 8 && Y < 8 ? 0x00FFFFFF : Pattern16(X, Y); }

// A metafile recorded through GDI: a red left half and a blue right half
// of 16 x 16 units.
void RecordHalves(HDC DC) {
    // FillRect leaves out the right and bottom edges, so Left covers columns 0 to 7 and Right 8 to
    // 15, with no gap or overlap.
    const RECT Left{0, 0, 8, 16}, Right{8, 0, 16, 16};
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0)), Blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(DC, &Left, Red);
    FillRect(DC, &Right, Blue);
    // The brushes can go as soon as the fills are recorded, because the metafile keeps its own
    // description of them. The DC still belongs to the caller, who closes it.
    DeleteObject(Red);
    DeleteObject(Blue);
}

TBytes EnhancedMetafile() {
    HDC Screen = GetDC(nullptr);
    // The frame in hundredths of a millimetre: 16 pixels at the screen's resolution.
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSX);
    // An inch is 2540 hundredths of a millimetre: at 96 dots an inch, 16 pixels become 16 * 2540 /
    // 96, rounded to 423.
    const RECT Frame{0, 0, MulDiv(16, 2540, Dpi), MulDiv(16, 2540, Dpi)};
    // Without a file name the metafile is kept in memory. The screen DC serves only as the
    // reference device and can be released right after this call.
    HDC DC = CreateEnhMetaFileW(Screen, nullptr, &Frame, nullptr);
    ReleaseDC(nullptr, Screen);
    RecordHalves(DC);
    HENHMETAFILE Handle = CloseEnhMetaFile(DC);
    // The first call, without a buffer, returns the size needed, and the second copies the data.
    // The copy does not free the handle, so it is deleted afterwards.
    TBytes Bytes(GetEnhMetaFileBits(Handle, 0, nullptr));
    GetEnhMetaFileBits(Handle, static_cast<UINT>(Bytes.size()), Bytes.data());
    DeleteEnhMetaFile(Handle);
    return Bytes;
}

TBytes WindowsMetafile(bool Placeable) {
    HDC DC = CreateMetaFileW(nullptr);
    // Records the extent of the drawing, so that playback can scale the 16 x 16 units to the size
    // of the target.
    SetWindowExtEx(DC, 16, 16, nullptr);
    RecordHalves(DC);
    HMETAFILE Handle = CloseMetaFile(DC);
    TBytes Bytes(GetMetaFileBitsEx(Handle, 0, nullptr));
    GetMetaFileBitsEx(Handle, static_cast<UINT>(Bytes.size()), Bytes.data());
    DeleteMetaFile(Handle);
    // The bare form carries no picture size of its own, which is why its case in the table below
    // has no probes.
    if (!Placeable) return Bytes;
    // Key, handle, box 0,0 - 16,16 in units of 96 an inch, reserved, checksum.
    uint16_t Header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 16, 16, 96, 0, 0, 0};
    // The checksum is the XOR of the ten words before it: 0xCDD7 ^ 0x9AC6 is 0x5711, the two 16s
    // cancel out, and 96 makes it 0x5771.
    for (int I = 0; I < 10; ++I) Header[10] ^= Header[I];
    // The array of 16-bit words has no padding, so this is a header of 22 bytes. In little-endian
    // order it begins D7 CD C6 9A, and the metafile's own bytes must follow directly.
    TBytes File(reinterpret_cast<uint8_t*>(Header), reinterpret_cast<uint8_t*>(Header) + sizeof(Header));
    File.insert(File.end(), Bytes.begin(), Bytes.end());
    return File;
}

TBytes StillGif(bool Transparent) {
    TGifFrameContent Frame = FrameOf(0, 0, 16, 16, std::vector<uint8_t>(256, 0));
    // I % 16 is the column and I < 128 means the upper eight rows. Index 13 lies in the upper
    // right and gets 2, index 221 (row 13, column 13) gets 1, and the left half gets 0.
    for (size_t I = 0; I < 256; ++I) Frame.Indexes[I] = (I % 16) < 8 ? 0 : (I < 128 ? 2 : 1);
    Frame.WithControl = Transparent;
    // Index 2 is green in the palette, so the same upper-right quarter is see-through in one form
    // and green in the other.
    Frame.TransparentIndex = Transparent ? 2 : -1;
    return TGifWriter(16, 16, {0xFF0000, 0x0000FF, 0x00FF00, 0}).Frame(Frame).Trailed();
}

TBytes AnimatedGif() {
    TGifWriter Writer(16, 16, {0xFF0000, 0x0000FF, 0x00FF00, 0});
    Writer.Loops(0);
    // Two full frames, first red and then blue. More than one frame is what sets this picture
    // apart from StillGif, and the table expects the red one to be drawn after loading.
    for (uint8_t Index : {0, 1}) {
        TGifFrameContent Frame = FrameOf(0, 0, 16, 16, std::vector<uint8_t>(256, Index));
        Frame.WithControl = true;
        Frame.Delay = 10;
        Writer.Frame(Frame);
    }
    return Writer.Trailed();
}

// Names the ThtImage class a case must come back as; clsGraphic serves both PNG and metafiles.
enum TClass { clsBitmap, clsGraphic, clsGif };

// What the picture draws at a point over a grey background.
struct TScreenProbe {
    int32_t X, Y;
    COLORREF Color;
};

// Each channel is at least 127 away from 0 and 255, so with the tolerance of 24 in Near the
// background cannot pass for pure red, green or blue.
constexpr COLORREF Grey = RGB(128, 128, 128);

struct TLoadCase {
    const char* Name;
    // A function, so the bytes are made when the case runs and not while the table is built.
    std::function<TBytes()> Bytes;
    // Asked is what the caller requests and Transp what the picture must report; the two may
    // differ.
    ThtImageTransparency Asked;
    TClass Class;
    ThtImageTransparency Transp;
    // Compared only for clsBitmap; for other classes the value has no effect.
    bool Masked;
    // An empty list means that only a width above zero is checked.
    std::vector<TScreenProbe> Probes;
};

bool Near(COLORREF A, COLORREF B) {
    // Compares red, green and blue and ignores the top byte. The fixed tolerance leaves room for
    // JPEG, yet still tells 0x60 (96) from the grey background (128), which differ by 32.
    for (int Shift = 0; Shift < 24; Shift += 8)
        if (std::abs(int(A >> Shift & 0xFF) - int(B >> Shift & 0xFF)) > 24) return false;
    return true;
}

// The picture drawn at its size on grey.
std::unique_ptr<TBitmap> Drawn(ThtImage& Image) {
    auto Canvas = std::make_unique<TBitmap>(Image.Width(), Image.Height());
    Canvas->Canvas()->Brush()->SetColor(static_cast<TColor>(Grey));
    // The grey has to be there before the picture is drawn, because transparent pixels leave what
    // lies beneath them.
    Canvas->Canvas()->FillRect(Rect(0, 0, Image.Width(), Image.Height()));
    // Drawn at its own size, so a probe's coordinates are those of the picture's pixels.
    Image.Draw(Canvas->Canvas(), 0, 0, Image.Width(), Image.Height());
    return Canvas;
}

// Both probes lie in the upper rows, where the halves of the metafiles and the quarters of
// Pattern16 have the same colours, so JPEG and metafile cases can share them.
const std::vector<TScreenProbe> Halves = {{2, 2, RGB(255, 0, 0)}, {13, 2, RGB(0, 0, 255)}};
const std::vector<TScreenProbe> Quarter = {{2, 2, RGB(255, 0, 0)}, {13, 2, RGB(0, 0, 255)}, {0, 15, RGB(0, 255, 0)}};
const std::vector<TScreenProbe> ClearedQuarter = {{2, 2, RGB(255, 0, 0)}, {13, 2, Grey}, {13, 13, RGB(0, 0, 255)}};
// The lower-left pixel's colour (green) drawn transparent.
const std::vector<TScreenProbe> CornerCleared = {{2, 2, RGB(255, 0, 0)}, {13, 2, RGB(0, 0, 255)}, {0, 15, Grey}};

TEST(ImageLoader, EachKindItsClassTransparencyAndPixels) {
    // The request does not always win. A bitmap and an icon follow the lower-left corner, but a
    // PNG stays itrIntrinsic and a JPEG itrNone when asked for the corner, and a metafile asked
    // for itrIntrinsic reports itrNone.
    const TLoadCase Cases[] = {
        {"bitmap", [] { return BmpPicture(16, 16, Pattern16); }, itrNone, clsBitmap, itrNone, false, Quarter},
        {"bitmap, lower-left corner", [] { return BmpPicture(16, 16, Pattern16); }, itrLLCorner, clsBitmap, itrLLCorner,
         true, CornerCleared},
        {"icon", [] { return IconPicture(16, 16, ClearQuarter); }, itrNone, clsBitmap, itrIntrinsic, true,
         ClearedQuarter},
        // Asked for the corner, the icon's own mask is left out.
        {"icon, lower-left corner",
         [] { return IconPicture(16, 16, ClearQuarter); },
         itrLLCorner,
         clsBitmap,
         itrLLCorner,
         true,
         {{2, 2, RGB(255, 0, 0)}, {0, 15, Grey}, {13, 13, RGB(0, 0, 255)}}},
        {"cursor", [] { return IconPicture(16, 16, ClearQuarter, true); }, itrNone, clsBitmap, itrIntrinsic, true,
         ClearedQuarter},
        {"still transparent GIF", [] { return StillGif(true); }, itrNone, clsBitmap, itrIntrinsic, true,
         ClearedQuarter},
        {"still opaque GIF",
         [] { return StillGif(false); },
         itrNone,
         clsBitmap,
         itrNone,
         false,
         {{13, 2, RGB(0, 255, 0)}}},
        {"animated GIF", AnimatedGif, itrNone, clsGif, itrIntrinsic, false, {{5, 5, RGB(255, 0, 0)}}},
        {"PNG with alpha", [] { return PngPicture(16, 16, ClearQuarter, true); }, itrNone, clsGraphic, itrIntrinsic,
         true, ClearedQuarter},
        {"PNG", [] { return PngPicture(16, 16, Pattern16, false); }, itrLLCorner, clsGraphic, itrIntrinsic, false,
         Quarter},
        {"JPEG, lower-left corner asked", [] { return JpegPicture(16, 16, Pattern16); }, itrLLCorner, clsBitmap,
         itrNone, false, Halves},
        {"grey JPEG",
         [] {
             return JpegPicture(
                 16, 16, [](int32_t, int32_t) { return 0xFF606060u; }, true);
         },
         itrNone,
         clsBitmap,
         itrNone,
         false,
         {{8, 8, RGB(0x60, 0x60, 0x60)}}},
        {"enhanced metafile", EnhancedMetafile, itrIntrinsic, clsGraphic, itrNone, false, Halves},
        {"Windows metafile", [] { return WindowsMetafile(false); }, itrNone, clsGraphic, itrNone, false, {}},
        {"placeable metafile", [] { return WindowsMetafile(true); }, itrNone, clsGraphic, itrNone, false, Halves},
    };
    for (const TLoadCase& Case : Cases) {
        // Adds the case name to any failure in this round, including those of the probes.
        SCOPED_TRACE(Case.Name);
        const std::unique_ptr<ThtImage> Image = LoadPicture(Case.Bytes(), Case.Asked);
        // Everything below uses the picture, so a null result ends the test here.
        ASSERT_NE(Image, nullptr);
        switch (Case.Class) {
        case clsBitmap:
            EXPECT_NE(dynamic_cast<ThtBitmapImage*>(Image.get()), nullptr);
            break;
        case clsGraphic:
            EXPECT_NE(dynamic_cast<ThtGraphicImage*>(Image.get()), nullptr);
            break;
        case clsGif:
            EXPECT_NE(dynamic_cast<ThtGifImage*>(Image.get()), nullptr);
            break;
        }
        EXPECT_EQ(Image->Transp, Case.Transp);
        if (Case.Class == clsBitmap) {
            EXPECT_EQ(Image->Mask() != nullptr, Case.Masked);
        }
        if (Case.Probes.empty()) {
            EXPECT_GT(Image->Width(), 0);
            continue;
        }
        ASSERT_EQ(Image->Width(), 16);
        ASSERT_EQ(Image->Height(), 16);
        const std::unique_ptr<TBitmap> Picture = Drawn(*Image);
        for (const TScreenProbe& P : Case.Probes) {
            const COLORREF Got = static_cast<COLORREF>(Picture->Canvas()->Pixels(P.X, P.Y));
            EXPECT_TRUE(Near(Got, P.Color)) << P.X << "," << P.Y << ": " << std::hex << Got;
        }
    }
}

TEST(ImageLoader, WhatCannotBeLoadedGivesNothing) {
    const TBytes Tiff = {'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0};
    const TBytes BigEndianTiff = {'M', 'M', 0, '*', 0, 0, 0, 8, 0, 0};
    // Both TIFF byte orders, a GIF and a bitmap cut off after their marks, no bytes at all, and an
    // icon header that announces one image but has no entry for it.
    const TBytes Cases[] = {Tiff, BigEndianTiff, {'G', 'I', 'F', '8'}, {'B', 'M', 0}, {}, {0, 0, 1, 0, 1, 0}};
    for (const TBytes& Bytes : Cases) {
        EXPECT_EQ(LoadPicture(Bytes, itrNone), nullptr);
        // LoadPicture filled a stream of its own, so the second entry point gets a fresh one with
        // the same bytes.
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        EXPECT_EQ(GetImageLoader()->LoadGraphicFromStream(&Stream), nullptr);
    }
    EXPECT_EQ(LoadPictureFromStream(nullptr, itrNone), nullptr);
}

TEST(ImageLoader, PicturesAboveThePixelLimitGiveNothing) {
    TBytes Jpeg = JpegPicture(16, 16, Pattern16);
    const size_t At = JpegFrameSizeOffset(Jpeg);
    // Height first, then width, both with the high byte first. The patches change only the
    // declared size, so the files stay small.
    Jpeg = Patched16BigEndian(Patched16BigEndian(Jpeg, At, 5793), At + 2, 5793);
    // Widens the GIF's screen and leaves its frame at 16 x 16.
    const TBytes Gif = Patched16(Patched16(StillGif(false), 6, 5793), 8, 5793);
    const TBytes Bitmap = Patched32(Patched32(BmpPicture(16, 16, Pattern16), 18, 5793), 22, 5793);
    for (const TBytes& Bytes : {Jpeg, Gif, Bitmap}) {
        EXPECT_EQ(LoadPicture(Bytes, itrNone), nullptr);
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        EXPECT_EQ(GetImageLoader()->LoadGraphicFromStream(&Stream), nullptr);
    }
}

TEST(ImageLoader, GraphicsOfEachKind) {
    // Pairs each picture with a check of its class. Unlike the ThtImage table above, an icon stays
    // a TIcon here and a still GIF a TGIFImage, where that table expects a bitmap image for both.
    const std::pair<TBytes, std::function<bool(TGraphic*)>> Cases[] = {
        {BmpPicture(4, 4, Pattern16), [](TGraphic* G) { return dynamic_cast<TBitmap*>(G) != nullptr; }},
        {IconPicture(16, 16, Pattern16), [](TGraphic* G) { return dynamic_cast<TIcon*>(G) != nullptr; }},
        {StillGif(false), [](TGraphic* G) { return dynamic_cast<TGIFImage*>(G) != nullptr; }},
        {PngPicture(4, 4, Pattern16, false), [](TGraphic* G) { return dynamic_cast<TPngImage*>(G) != nullptr; }},
        {JpegPicture(4, 4, Pattern16), [](TGraphic* G) { return dynamic_cast<TJPEGImage*>(G) != nullptr; }},
        {EnhancedMetafile(), [](TGraphic* G) { return dynamic_cast<TMetafile*>(G) != nullptr; }},
    };
    for (const auto& [Bytes, IsOfClass] : Cases) {
        TMemoryStream Stream;
        Fill(Stream, Bytes);
        const std::unique_ptr<TGraphic> Graphic = GetImageLoader()->LoadGraphicFromStream(&Stream);
        ASSERT_NE(Graphic, nullptr);
        EXPECT_TRUE(IsOfClass(Graphic.get()));
    }
}

TEST(ImageLoader, KindsAndTheirExtensions) {
    // A loader of its own, because the test adds kinds to it.
    ThtImageLoader Loader;
    // A reference, so the kinds added further down show up in it without asking again.
    const TStringList& Kinds = Loader.SupportedKinds();
    ASSERT_EQ(Kinds.Count(), 5);
    EXPECT_EQ(Kinds.Strings(2), L"JPEG");
    // The object stored with each kind is its own list of extensions.
    EXPECT_EQ(static_cast<TStringList*>(Kinds.Objects(2))->CommaText(), L"jpg,jpeg");
    EXPECT_EQ(Loader.SupportedExts().CommaText(), L"bmp,gif,jpg,jpeg,png,wmf,emf");
    // A known kind gains only what it lacks; a known extension is listed once.
    Loader.AddSupportedKind(L"JPEG", L"jpe,jpg");
    // The png entry is kept in the new kind's list although the overall list has it already. That
    // overall list gains only ico here, after the jpe from the call before.
    Loader.AddSupportedKind(L"Icons", L"ico,png");
    EXPECT_EQ(static_cast<TStringList*>(Kinds.Objects(2))->CommaText(), L"jpg,jpeg,jpe");
    // Five kinds held the positions 0 to 4, so the new one is at 5.
    EXPECT_EQ(static_cast<TStringList*>(Kinds.Objects(5))->CommaText(), L"ico,png");
    EXPECT_EQ(Loader.SupportedExts().CommaText(), L"bmp,gif,jpg,jpeg,png,wmf,emf,jpe,ico");
}

TEST(ImageLoader, PlaceholdersAndScrollingCursors) {
    // The test does not free the two placeholders; the pointers are only borrowed.
    ThtImage* Pending = PendingImage();
    ThtImage* Error = ErrorImage();
    ASSERT_NE(Pending, nullptr);
    ASSERT_NE(Error, nullptr);
    EXPECT_EQ(Pending->Width(), 16);
    EXPECT_EQ(Pending->Mask(), nullptr);
    EXPECT_EQ(Error->Transp, itrLLCorner);
    // The mask is read just below, so a missing one has to end the test.
    ASSERT_NE(Error->Mask(), nullptr);
    // White (transparent) at the rounded corners, black over the square.
    EXPECT_EQ(static_cast<COLORREF>(Error->Mask()->Canvas()->Pixels(0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(static_cast<COLORREF>(Error->Mask()->Canvas()->Pixels(8, 8)), RGB(0, 0, 0));
    // Yellow at 3,8 and black at 7,5 show that the picture itself was drawn and not just its mask.
    EXPECT_EQ(static_cast<COLORREF>(Error->Bitmap()->Canvas()->Pixels(3, 8)), RGB(255, 255, 0));
    EXPECT_EQ(static_cast<COLORREF>(Error->Bitmap()->Canvas()->Pixels(7, 5)), RGB(0, 0, 0));
    const HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Each of the three indexes must give a cursor other than the system's arrow.
    for (TCursor Index : {10103, 10104, 10105}) EXPECT_NE(Screen->Cursors(Index), Arrow) << Index;
}

}  // namespace
