/*
 * Holds one decoded image and gives access to it as pixels, rows, palette entries and chunks, with
 * the codec doing the work on file bytes. The load methods end in LoadFromMemory, and SaveToFile
 * goes through SaveToStream. Operations that make a new image build it in a local TPngData and
 * move it into FData last, so an exception on the way leaves the old image whole. Colours leave
 * through Argb at 8 bits per channel, whatever the stored format, while SetPixels and CreateAlpha
 * work on raw samples at the image's bit depth.
 */
#include "PngImage.h"

#include "StreamBytes.h"

#include <algorithm>
#include <limits>

#include "ResourceStream.h"

// ---- TPngImage --------------------------------------------------------------

void TPngImage::CreateBlank(Byte ColorType, Byte BitDepth, int32_t AWidth, int32_t AHeight) {
    TPngData Data;
    Data.Header = {AWidth, AHeight, BitDepth, ColorType, 0};
    // The format and size are checked before Allocate, so a refused request neither reserves
    // memory nor touches the current image.
    if (!Data.Header.ValidFormat() || !Data.Header.Fits())
        throw EPNGError(Format(L"A PNG image of colour type %d, bit depth %d and %d x %d pixels cannot be made.",
                               int32_t(ColorType), int32_t(BitDepth), AWidth, AHeight));
    Data.Allocate();
    if (ColorType == COLOR_PALETTE) {
        const int N = 1 << BitDepth;
        for (int I = 0; I < N; ++I) {
            // Spreads the entries evenly from black to white: at bit depth 2, N is 4 and the
            // values are 0, 85, 170 and 255. The valid palette depths give N at least 2, so the
            // divisor is never 0.
            const Byte V = static_cast<Byte>(I * 255 / (N - 1));
            Data.Palette.push_back({V, V, V});
        }
    }
    FData = std::move(Data);
}

void TPngImage::Assign(TPersistent* Source) {
    if (auto* Png = dynamic_cast<TPngImage*>(Source)) {
        FData = Png->FData;
    } else if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
        TPngData Data;
        Data.Header = {Bitmap->Width(), Bitmap->Height(), 8, COLOR_RGB, 0};
        Data.Allocate();
        for (int32_t Y = 0; Y < Bitmap->Height(); ++Y) {
            const auto* In = static_cast<const Byte*>(Bitmap->ScanLine(Y));
            Byte* Out = Data.Color.data() + static_cast<size_t>(Y) * static_cast<size_t>(Bitmap->Width()) * 3;
            // A bitmap pixel takes four bytes and a Color pixel three, both starting blue, green,
            // red; the step of 4 skips the fourth byte.
            for (int32_t X = 0; X < Bitmap->Width(); ++X, In += 4, Out += 3) std::copy(In, In + 3, Out);
        }
        FData = std::move(Data);
    } else {
        // Any other source, null included, is left to the base class.
        TGraphic::Assign(Source);
    }
}

// DecodePng returns a complete image or throws before the assignment, which is what keeps the old
// picture when the data is damaged.
void TPngImage::LoadFromMemory(const Byte* Data, size_t Size) { FData = DecodePng(Data, Size); }

void TPngImage::LoadFromStream(TStream* Stream) {
    const std::vector<Byte> Data = ReadStreamToEnd(Stream);
    LoadFromMemory(Data.data(), Data.size());
}

void TPngImage::SaveToStream(TStream* Stream) const {
    // The whole file is encoded in memory first, so a failure in EncodePng writes nothing to the
    // stream.
    const std::vector<Byte> Data = EncodePng(FData);
    Stream->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

void TPngImage::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TPngImage::SaveToFile(const String& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

// A missing resource and an empty one end in the same EPNGError. Only EResNotFound is caught, so
// the codec's own message about damaged data reaches the caller.
void TPngImage::LoadFromResourceName(HINSTANCE Instance, const String& Name) {
    try {
        TResourceStream Resource(Instance, Name, RT_RCDATA);
        if (Resource.Size() > 0) {
            LoadFromMemory(static_cast<const Byte*>(Resource.Memory()), Resource.Size());
            return;
        }
    } catch (const EResNotFound&) {
    }
    throw EPNGError(L"The png image could not be loaded from the resource ID.");
}

// Turns a position into the row-by-row index used by the planes, and is the range check for the
// public pixel and row methods. In an image 10 wide, X 3 and Y 2 give 23.
size_t TPngImage::PixelIndex(int32_t X, int32_t Y) const {
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) throw EInvalidGraphicOperation(L"Pixel index out of range");
    return static_cast<size_t>(Y) * static_cast<size_t>(Width()) + static_cast<size_t>(X);
}

uint32_t TPngImage::Argb(size_t P) const { return FData.Argb(P); }

TColor TPngImage::Pixels(int32_t X, int32_t Y) const {
    const uint32_t C = Argb(PixelIndex(X, Y));
    // Argb has red in the high colour byte, whereas RGB puts red lowest: 0xFF102030 becomes
    // 0x302010. The alpha is dropped.
    return static_cast<TColor>(RGB(C >> 16 & 0xFF, C >> 8 & 0xFF, C & 0xFF));
}

void TPngImage::SetPixels(int32_t X, int32_t Y, TColor Value) {
    const size_t P = PixelIndex(X, Y);
    const TPngHeader& H = FData.Header;
    const Byte R = GetRValue(Value), G = GetGValue(Value), B = GetBValue(Value);
    uint16_t S[4];
    FData.GetSamples(P, S);  // keeps the alpha sample
    if (H.ColorType == COLOR_PALETTE) {
        // The nearest entry has the smallest sum of squared channel differences, at most 3 * 255 *
        // 255 = 195075, which fits an int. The strict comparison lets the first of several equally
        // near entries win.
        int Nearest = 0, Distance = std::numeric_limits<int>::max();
        for (size_t I = 0; I < FData.Palette.size(); ++I) {
            const TPngPaletteEntry& C = FData.Palette[I];
            const int DR = C.Red - R, DG = C.Green - G, DB = C.Blue - B;
            if (const int D = DR * DR + DG * DG + DB * DB; D < Distance) {
                Distance = D;
                Nearest = static_cast<int>(I);
            }
        }
        S[0] = static_cast<uint16_t>(Nearest);
    } else if (H.IsRgb()) {
        S[0] = H.SampleFrom8(R);
        S[1] = H.SampleFrom8(G);
        S[2] = H.SampleFrom8(B);
    } else {
        // The weights add up to 256, so the shift by 8 keeps white at 255; pure red becomes 255 *
        // 77 >> 8 = 76.
        S[0] = H.SampleFrom8(static_cast<Byte>((R * 77 + G * 150 + B * 29) >> 8));
    }
    FData.PutSamples(P, S);
}

Byte* TPngImage::Scanline(int32_t Row) {
    // Called only for its range check, which throws when Row is outside the image.
    PixelIndex(0, Row);
    return FData.Color.data() +
           static_cast<size_t>(Row) * static_cast<size_t>(Width()) * (FData.Header.IsRgb() ? 3 : 1);
}

Byte* TPngImage::AlphaScanline(int32_t Row) {
    if (FData.Alpha.empty()) return nullptr;
    // The alpha plane has one byte per pixel, so the pixel index is also the byte offset.
    return FData.Alpha.data() + PixelIndex(0, Row);
}

// Builds a second image and converts it pixel by pixel. Palette and key are not carried over,
// because their effect now lies in the alpha samples. Pointers from Scanline or FindChunk are no
// longer valid afterwards.
void TPngImage::CreateAlpha() {
    const TPngHeader Old = FData.Header;
    if (Old.HasAlphaChannel() || Empty()) return;
    TPngData Data;
    Data.Header = Old;
    Data.Header.ColorType = Old.ColorType == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA;
    if (Old.BitDepth < 8) Data.Header.BitDepth = 8;
    Data.Allocate();
    const size_t N = FData.PixelCount();
    const int Alpha = Data.Header.ColorType == COLOR_GRAYSCALEALPHA ? 1 : 3;
    const uint16_t Opaque = Data.Header.BitDepth == 16 ? 0xFFFF : 0xFF;
    uint16_t S[4];
    for (size_t P = 0; P < N; ++P) {
        FData.GetSamples(P, S);
        if (Old.ColorType == COLOR_PALETTE) {
            // Argb resolves the index to its colour and tRNS alpha, so the pixel no longer needs
            // the palette.
            const uint32_t C = Argb(P);
            const uint16_t Rgba[4] = {uint16_t(C >> 16 & 0xFF), uint16_t(C >> 8 & 0xFF), uint16_t(C & 0xFF),
                                      uint16_t(C >> 24)};
            std::copy(Rgba, Rgba + 4, S);
        } else {
            // The key is stored at the old bit depth, so the comparison must come before the
            // sample is widened to 8 bits.
            const bool Transparent = FData.IsKey(S);
            if (Old.BitDepth < 8) S[0] = Old.SampleTo8(S[0]);
            S[Alpha] = Transparent ? 0 : Opaque;
        }
        Data.PutSamples(P, S);
    }
    // Chunks that describe the old pixel format no longer fit.
    for (const TPngChunk& C : FData.Chunks)
        if (C.SafeToCopy()) Data.Chunks.push_back(C);
    FData = std::move(Data);
}

TPNGTransparencyMode TPngImage::TransparencyMode() const {
    if (FData.Header.HasAlphaChannel()) return ptmPartial;
    if (FData.HasKey) return ptmBit;
    // Entries left out of tRNS, or given as 255, are opaque.
    const auto& A = FData.PaletteAlpha;
    // An empty list passes this test too, so grey and RGB images without a key also end here as
    // ptmNone.
    if (std::all_of(A.begin(), A.end(), [](Byte V) { return V == 255; })) return ptmNone;
    return std::all_of(A.begin(), A.end(), [](Byte V) { return V == 0 || V == 255; }) ? ptmBit : ptmPartial;
}

TColor TPngImage::TransparentColor() const {
    if (TransparencyMode() != ptmBit) return 0;
    if (FData.Header.ColorType == COLOR_PALETTE) {
        const auto& A = FData.PaletteAlpha;
        // Several entries may be fully transparent; the first one gives the colour. Mode ptmBit
        // guarantees that a 0 is found.
        return PaletteColor(static_cast<int32_t>(std::find(A.begin(), A.end(), Byte(0)) - A.begin()));
    }
    const TPngHeader& H = FData.Header;
    const Byte R = H.SampleTo8(FData.Key[0]);
    if (!H.IsRgb()) return RGB(R, R, R);
    return RGB(R, H.SampleTo8(FData.Key[1]), H.SampleTo8(FData.Key[2]));
}

TColor TPngImage::PaletteColor(int32_t Index) const {
    if (Index < 0 || Index >= PaletteCount()) throw EInvalidGraphicOperation(L"Palette index out of range");
    const TPngPaletteEntry& E = FData.Palette[static_cast<size_t>(Index)];
    return RGB(E.Red, E.Green, E.Blue);
}

void TPngImage::SetPaletteColor(int32_t Index, TColor Value) {
    // Called only for its range check, before the entry is written.
    PaletteColor(Index);
    FData.Palette[static_cast<size_t>(Index)] = {GetRValue(Value), GetGValue(Value), GetBValue(Value)};
}

// The pointer refers into the chunk list, so it holds only until the list or the image changes.
const TPngChunk* TPngImage::FindChunk(const std::string& Name) const {
    for (const TPngChunk& C : FData.Chunks)
        if (C.Name == Name) return &C;
    return nullptr;
}

// Matches by address, not by name: Chunk must come from this image's own list, and of several
// chunks with one name only that one goes. Null removes nothing.
void TPngImage::RemoveChunk(const TPngChunk* Chunk) {
    auto& Chunks = FData.Chunks;
    Chunks.erase(std::remove_if(Chunks.begin(), Chunks.end(), [Chunk](const TPngChunk& C) { return &C == Chunk; }),
                 Chunks.end());
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    // AlphaBlend takes premultiplied pixels.
    TBitmap Buffer(Width(), Height());
    for (int32_t Y = 0; Y < Height(); ++Y) {
        auto* Out = static_cast<uint32_t*>(Buffer.ScanLine(Y));
        for (int32_t X = 0; X < Width(); ++X) {
            const uint32_t C = Argb(static_cast<size_t>(Y) * static_cast<size_t>(Width()) + static_cast<size_t>(X));
            const uint32_t A = C >> 24;
            // Scales a channel by alpha and rounds to the nearest: 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100. The division comes before the shift back into place.
            auto Channel = [&](int Shift) { return ((C >> Shift & 0xFF) * A + 127) / 255 << Shift; };
            Out[X] = A << 24 | Channel(16) | Channel(8) | Channel(0);
        }
    }
    // The constant alpha of 255 adds no fading of its own, so only the alpha of each pixel counts.
    const BLENDFUNCTION Blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(ACanvas->Handle(), Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), Buffer.Canvas()->Handle(), 0,
               0, Width(), Height(), Blend);
}
