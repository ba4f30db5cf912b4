#include "PngFuzz.h"

#include <algorithm>
#include <vector>

#include "frame/PngCodec.h"
#include "tests/support/PngChunks.h"

namespace {

// The alpha of palette entry I: entries that tRNS leaves out are opaque.
Byte PaletteAlpha(const TPngData& Image, size_t I) {
    return I < Image.PaletteAlpha.size() ? Image.PaletteAlpha[I] : 255;
}

// Everything the codec keeps of an image, but its interlacing and the
// position of kept chunks relative to a palette that was not written.
bool SameImage(const TPngData& A, const TPngData& B) {
    const TPngHeader &H = A.Header, &G = B.Header;
    if (H.Width != G.Width || H.Height != G.Height || H.BitDepth != G.BitDepth || H.ColorType != G.ColorType)
        return false;
    if (A.Color != B.Color || A.ColorLow != B.ColorLow || A.Alpha != B.Alpha || A.AlphaLow != B.AlphaLow) return false;
    if (A.Palette != B.Palette || A.HasKey != B.HasKey || !std::equal(A.Key, A.Key + 3, B.Key)) return false;
    for (size_t I = 0; I < A.Palette.size(); ++I)
        if (PaletteAlpha(A, I) != PaletteAlpha(B, I)) return false;
    if (A.Chunks.size() != B.Chunks.size()) return false;
    for (size_t I = 0; I < A.Chunks.size(); ++I)
        if (A.Chunks[I].Name != B.Chunks[I].Name || A.Chunks[I].Data != B.Chunks[I].Data) return false;
    return true;
}

// Data with the signature and the CRC of every whole chunk set right, so
// that changes reach past those checks; with Deflate, the body of each image
// data chunk is taken as rows and compressed, so that they reach the rows.
TBytes Mended(const uint8_t* Data, size_t Size, bool Deflate) {
    std::vector<TChunkSpec> Chunks;
    size_t Pos = std::min<size_t>(Size, 8);
    while (Size - Pos >= 12) {
        const size_t Length =
            size_t(Data[Pos]) << 24 | size_t(Data[Pos + 1]) << 16 | size_t(Data[Pos + 2]) << 8 | Data[Pos + 3];
        if (Length > Size - Pos - 12) break;
        const std::string Name(reinterpret_cast<const char*>(Data + Pos + 4), 4);
        const TBytes Body(Data + Pos + 8, Data + Pos + 8 + Length);
        Chunks.push_back({Name, Deflate && Name == "IDAT" ? Compressed(Body) : Body});
        Pos += 12 + Length;
    }
    TBytes Out = MakePng(Chunks);
    Out.insert(Out.end(), Data + Pos, Data + Size);
    return Out;
}

// Decoding File raises EPNGError or gives an image that comes back the same.
String CheckRoundTrip(const TBytes& File) {
    TPngData Image;
    try {
        Image = DecodePng(File.data(), File.size());
    } catch (const EPNGError&) {
        return String();
    }
    const TBytes Written = EncodePng(Image);
    TPngData Again;
    try {
        Again = DecodePng(Written.data(), Written.size());
    } catch (const EPNGError& E) {
        return L"a written image cannot be read back: " + E.Message;
    }
    if (!SameImage(Image, Again)) return L"a written image reads back different";
    if (EncodePng(Again) != Written) return L"a written image is written differently the second time";
    return String();
}

}  // namespace

String FuzzPng(const uint8_t* Data, size_t Size) {
    for (const TBytes& File : {TBytes(Data, Data + Size), Mended(Data, Size, false), Mended(Data, Size, true)})
        if (String Failed = CheckRoundTrip(File); !Failed.empty()) return Failed;
    return String();
}
