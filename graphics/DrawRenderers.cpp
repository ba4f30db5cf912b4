// The renderers that write covered spans into an image, and the index
// mappers of tiles and gradient ramps.
#include <algorithm>
#include <cassert>
#include <bit>
#include <cstring>

#include "Draw.h"
#include "VectorLanes.h"

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace {

// The end of the run of bytes equal to Value from Coverage[I] on, sixteen at
// a time where it can.
int32_t EndOfRunSse2(const Byte* Coverage, int32_t I, int32_t Count, Byte Value) {
#ifdef __SSE2__
    const __m128i Repeated = _mm_set1_epi8(char(Value));
    for (; I + 16 <= Count; I += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Coverage + I));
        // The mask holds one bit per byte, lowest bit for the lowest address. If the first three
        // bytes match and the fourth does not, the low bits are 0111, countr_one gives 3 and the
        // answer is I + 3.
        const uint32_t Equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, Repeated)));
        if (Equal != 0xFFFF) return I + std::countr_one(Equal);
    }
#endif
    while (I < Count && Coverage[I] == Value) ++I;
    return I;
}

// Count pixels set to Color, in aligned stores of the vector type V (four
// at a time).
template <class V>
inline void FillPixelsBy(PColor32 Pixels, int32_t Count, TColor32 Color) {
    constexpr int32_t Lanes = sizeof(V) / sizeof(TColor32);
    // Single pixels go first until the address is a multiple of the vector size. A short run may
    // end here with Count at 0, and the loops below then do nothing.
    for (; Count > 0 && reinterpret_cast<uintptr_t>(Pixels) % sizeof(V) != 0; --Count) *Pixels++ = Color;
    // Adding a scalar to a zero vector puts Color in every lane.
    const V Repeated = V{} + Color;
    // From an aligned start with four lanes, 39 pixels go as two rounds of 16, one single store of
    // 4, and 3 pixels left to std::fill.
    for (; Count >= 4 * Lanes; Count -= 4 * Lanes, Pixels += 4 * Lanes)
        for (int32_t Store = 0; Store < 4; ++Store) StoreLanes(Pixels + Store * Lanes, Repeated);
    for (; Count >= Lanes; Count -= Lanes, Pixels += Lanes) StoreLanes(Pixels, Repeated);
    std::fill(Pixels, Pixels + Count, Color);
}

#if GRAPHICS_WIDE_VECTORS
// The same, 32 at a time.
__attribute__((target("avx2"))) int32_t EndOfRunAvx2(const Byte* Coverage, int32_t I, int32_t Count, Byte Value) {
    const __m256i Repeated = _mm256_set1_epi8(char(Value));
    for (; I + 32 <= Count; I += 32) {
        const __m256i Bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Coverage + I));
        const uint32_t Equal = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Bytes, Repeated)));
        if (Equal != 0xFFFFFFFF) return I + std::countr_one(Equal);
    }
    // Fewer than 32 bytes remain here, so the narrower version finishes them.
    return EndOfRunSse2(Coverage, I, Count, Value);
}

// Stores of eight pixels are about twice as fast as four on a long run
// (sixteen, with AVX-512, gain nothing more).
__attribute__((target("avx2"))) void FillPixelsAvx2(PColor32 Pixels, int32_t Count, TColor32 Color) {
    FillPixelsBy<TLanes<8>::U>(Pixels, Count, Color);
}
#endif

// The end of the run of bytes equal to Coverage[I].
int32_t EndOfEqualRun(const Byte* Coverage, int32_t I, int32_t Count) {
#if GRAPHICS_WIDE_VECTORS
    if (VectorWidth != vw128) return EndOfRunAvx2(Coverage, I, Count, Coverage[I]);
#endif
    return EndOfRunSse2(Coverage, I, Count, Coverage[I]);
}

void FillPixels(PColor32 Pixels, int32_t Count, TColor32 Color) {
#if GRAPHICS_WIDE_VECTORS
    if (VectorWidth != vw128) return FillPixelsAvx2(Pixels, Count, Color);
#endif
    FillPixelsBy<TLanes<4>::U>(Pixels, Count, Color);
}

void ClearPixels(PColor32 Pixels, int32_t Count) {
    // The test also keeps a negative Count from turning into a huge size_t.
    if (Count > 0) std::memset(Pixels, 0, size_t(Count) * sizeof(TColor32));
}
}  // namespace

// ---- Index mappers ---------------------------------------------------------------------

int32_t ClampIndex(int32_t Value, int32_t Count) {
    if (Value < 0) return 0;
    return Value >= Count ? Count - 1 : Value;
}

int32_t MirrorIndex(int32_t Value, int32_t Count) {
    const int32_t R = std::abs(Value % Count);
    // Odd-numbered tiles are read backward. With Count 4, the values 3, 4, 5, 7 and 8 give 3, 3,
    // 2, 0 and 0. Count must not be 0, since both operators divide by it.
    return (Value / Count) % 2 != 0 ? Count - R - 1 : R;
}

int32_t RepeatIndex(int32_t Value, int32_t Count) {
    // Values already in range skip the division, which is the slow part.
    if (Value >= 0 && Value < Count) return Value;
    const int32_t N = std::abs(Count);
    const int32_t R = Value % N;
    // The remainder takes the sign of Value, so negative ones are lifted by one period: with Count
    // 4, -1 gives 3 and 5 gives 1.
    return R < 0 ? R + N : R;
}

// ---- TCustomRenderer ---------------------------------------------------------------------

bool TCustomRenderer::AttachBuffer(void* ImgBase, int32_t ImgWidth, int32_t ImgHeight, int32_t PixelSize) {
    fImgBase = static_cast<Byte*>(ImgBase);
    fImgWidth = ImgWidth;
    fImgHeight = ImgHeight;
    fPixelSize = PixelSize;
    // The cached row pointer and fCurrY must be reset together. PixelAddress trusts the pair, and
    // a stale one would lead into the buffer attached before.
    fCurrLinePtr = fImgBase;
    fCurrY = 0;
    return true;
}

bool TCustomRenderer::AttachImage(TRaster32* TargetImage) {
    // The callback holds the bare pointer, so the image must still exist when NotifyChange is
    // called.
    fChangeProc = [TargetImage] { TargetImage->NotifyChange(); };
    return AttachBuffer(TargetImage->PixelBase(), TargetImage->Width(), TargetImage->Height(), 4);
}

void* TCustomRenderer::PixelAddress(int32_t X, int32_t Y) {
    if (Y != fCurrY) {
        fCurrY = Y;
        // Rows lie one after another without padding. The widening to ptrdiff_t comes before the
        // multiplications, so the offset of a large image does not overflow 32 bits.
        fCurrLinePtr = fImgBase + ptrdiff_t(Y) * fImgWidth * fPixelSize;
    }
    return fCurrLinePtr + ptrdiff_t(X) * fPixelSize;
}

bool TCustomRenderer::SpanInBuffer(int32_t X1, int32_t X2, int32_t Y) const {
    // X2 is the last column of the span, not one past it. The renderers test this only in asserts,
    // so the caller has to clip beforehand.
    return X1 >= 0 && X1 <= X2 && X2 < fImgWidth && Y >= 0 && Y < fImgHeight;
}

void TCustomRenderer::NotifyChange() {
    if (fChangeProc) fChangeProc();
}

// ---- Colour renderers --------------------------------------------------------------------

namespace {
// Color over Old; over a transparent pixel Color stands as it is.
TColor32 ColorOver(TColor32 Old, TColor32 Color) { return Old < 0x01000000 ? Color : BlendPixelOver(Old, Color); }

// Count pixels blended toward Rgb at alpha A: an opaque run filled, a
// translucent one blended once per run of one background colour.
void BlendColorRun(PColor32 Pixels, int32_t Count, TColor32 Rgb, Byte A) {
    if (A == 255) return FillPixels(Pixels, Count, WithAlpha(Rgb, 255));
    for (int32_t I = 0; I < Count;) {
        const TColor32 Old = Pixels[I], Blended = ColorOver(Old, WithAlpha(Rgb, A));
        do Pixels[I++] = Blended;
        while (I < Count && Pixels[I] == Old);
    }
}
}  // namespace

void BlendColorSpan(PColor32 Pixels, const Byte* Coverage, int32_t Count, TColor32 Rgb, const Byte* AlphaRow) {
    const TColor32 Opaque = WithAlpha(Rgb, 255);
    int32_t I = 0;
    while (I < Count) {
        const Byte Cov = Coverage[I];
        // Coverage 0 and 1 leave the pixel as it is, and RenderSolidSpan has to keep the same
        // threshold or the two kinds of span would differ.
        if (Cov <= 1) {
            ++I;
            continue;
        }
        // AlphaRow is indexed by a coverage byte, so it needs 256 entries. It already includes the
        // colour's own alpha.
        const Byte A = AlphaRow[Cov];
        if (A == 255) {
            // Equal coverage means equal alpha, so the whole run is opaque and can be filled
            // without reading the background.
            const int32_t End = EndOfEqualRun(Coverage, I, Count);
            FillPixels(Pixels + I, End - I, Opaque);
            I = End;
            continue;
        }
        // A run of one coverage over one background colour blends once.
        const TColor32 Old = Pixels[I], Blended = ColorOver(Old, WithAlpha(Rgb, A));
        do Pixels[I++] = Blended;
        while (I < Count && Coverage[I] == Cov && Pixels[I] == Old);
    }
}

TColorRenderer::TColorRenderer(TColor32 Color) {
    if (Color != 0) TColorRenderer::SetColor(Color);
}

void TColorRenderer::SetColor(TColor32 Value) {
    // The colour is stored without its alpha, because each span puts in a combined one. 0x80FF0000
    // becomes fColor 0x00FF0000 and fAlpha 0x80.
    fColor = Value & 0x00FFFFFF;
    fAlpha = Byte(Value >> 24);
}

bool TColorRenderer::AttachImage(TRaster32* TargetImage) {
    // A fully transparent colour refuses the image before anything is attached, and Rasterize then
    // returns without doing any work.
    return fAlpha != 0 && TCustomColorRenderer::AttachImage(TargetImage);
}

void TColorRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    BlendColorSpan(static_cast<PColor32>(PixelAddress(X1, Y)), Alpha, X2 - X1 + 1, fColor,
                   ByteProductTable[fAlpha].data());
}

void TColorRenderer::RenderSolidSpan(int32_t X1, int32_t X2, int32_t Y, Byte Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    // Coverage 0 and 1 leave the pixels, as in a span.
    if (Alpha > 1)
        BlendColorRun(static_cast<PColor32>(PixelAddress(X1, Y)), X2 - X1 + 1, fColor, ByteProductTable[fAlpha][Alpha]);
}

TAliasedColorRenderer::TAliasedColorRenderer(TColor32 Color) { fColor = Color; }

bool TAliasedColorRenderer::AttachImage(TRaster32* TargetImage) {
    return (fColor >> 24) != 0 && TCustomColorRenderer::AttachImage(TargetImage);
}

void TAliasedColorRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    const PColor32 Pixels = static_cast<PColor32>(PixelAddress(X1, Y));
    // There is no blending: coverage of 128 or more replaces the pixel with fColor, alpha
    // included, and less leaves it alone.
    for (int32_t I = 0; I <= X2 - X1; ++I)
        if (Alpha[I] > 127) Pixels[I] = fColor;
}

// ---- TMaskRenderer ---------------------------------------------------------------------------

void TMaskRenderer::ApplyClipRect(const TRect& ClipRec) {
    // This reads the image size, so the image must be attached first, as Rasterize does. The right
    // and bottom stored here are exclusive.
    fClipRect = {std::max<int32_t>(ClipRec.left, 0), std::max<int32_t>(ClipRec.top, 0),
                 std::min<int32_t>(ClipRec.right, fImgWidth), std::min<int32_t>(ClipRec.bottom, fImgHeight)};
}

void TMaskRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    // Each row must come as a single span, because the clip's columns on both sides of it are
    // cleared and a second span would wipe the first. TRowEmitter sends one span per row when the
    // renderer takes no solid spans.
    if (Y < fClipRect.top || Y >= fClipRect.bottom || fClipRect.right <= fClipRect.left) return;
    const PColor32 Row = static_cast<PColor32>(PixelAddress(0, Y));
    const int32_t SpanStart = X1;  // Alpha[0] is its coverage
    X1 = std::max<int32_t>(X1, fClipRect.left);
    X2 = std::min<int32_t>(X2, fClipRect.right - 1);
    // Clearing stays inside the clip's columns, also for a span outside them.
    ClearPixels(Row + fClipRect.left, std::min<int32_t>(X1, fClipRect.right) - fClipRect.left);
    // With clip columns 10 to 19 and a span 12 to 15, columns 10 and 11 are cleared, 12 to 15
    // masked here and 16 to 19 cleared below. For a span 2 to 5 this loop does not run and all ten
    // are cleared.
    for (int32_t X = X1; X <= X2; ++X) {
        TColor32& Pixel = Row[X];
        // The index counts from the span's original start, since clipping may have raised X1.
        const Byte Coverage = Alpha[X - SpanStart];
        if (Pixel == 0 || Coverage == 255) continue;
        Pixel = Coverage == 0 ? 0 : MaskPixelByAlpha(Pixel, TColor32(Coverage) << 24);
    }
    const int32_t ClearFrom = std::max<int32_t>(X2 + 1, fClipRect.left);
    ClearPixels(Row + ClearFrom, fClipRect.right - ClearFrom);
}

void TMaskRenderer::SkipRows(const TRect& Rect) {
    const int32_t Left = std::max<int32_t>(Rect.left, fClipRect.left), Top = std::max<int32_t>(Rect.top, fClipRect.top);
    // Rect includes its right column and bottom row while the clip excludes them, hence the - 1.
    // RasterizeScanlines may pass the clip's own right and bottom, one too far, and they are
    // trimmed here.
    const int32_t Right = std::min<int32_t>(Rect.right, fClipRect.right - 1);
    const int32_t Bottom = std::min<int32_t>(Rect.bottom, fClipRect.bottom - 1);
    if (Right < Left || Bottom < Top) return;
    const int32_t Width = Right - Left + 1;
    // A width equal to the image's forces Left to be 0, and the rows are contiguous, so one clear
    // covers them all.
    if (Width == fImgWidth) {
        ClearPixels(static_cast<PColor32>(PixelAddress(0, Top)), Width * (Bottom - Top + 1));
        return;
    }
    for (int32_t Y = Top; Y <= Bottom; ++Y) ClearPixels(static_cast<PColor32>(PixelAddress(Left, Y)), Width);
}

// ---- TCustomRendererCache --------------------------------------------------------------------

TCustomRendererCache::TCustomRendererCache()
    : fColorRenderer(std::make_unique<TColorRenderer>(0)),
      fAliasedColorRenderer(std::make_unique<TAliasedColorRenderer>(0)),
      fMaskRenderer(std::make_unique<TMaskRenderer>()) {}

TColorRenderer* TCustomRendererCache::GetColorRenderer(TColor32 Color) {
    // The cache owns one colour renderer and recolours it, so a pointer from an earlier call
    // changes colour too.
    fColorRenderer->SetColor(Color);
    return fColorRenderer.get();
}

// ---- TImageRenderer --------------------------------------------------------------------------

TImageRenderer::TImageRenderer(TTileFillStyle TileFillStyle, TRaster32* BrushImage)
    : fImage(std::make_unique<TRaster32>(BrushImage)) {
    SetTileFillStyle(TileFillStyle);
}

void TImageRenderer::SetTileFillStyle(TTileFillStyle Value) {
    // Columns are mirrored through this function pointer and rows through fMirrorY; tfsRotate180
    // sets both, and styles not named here simply repeat.
    fBoundsProc = Value == tfsMirrorHorz || Value == tfsRotate180 ? MirrorIndex : RepeatIndex;
    fMirrorY = Value == tfsMirrorVert || Value == tfsRotate180;
}

bool TImageRenderer::AttachImage(TRaster32* TargetImage) {
    // An empty brush is refused because the index mappers divide by its width and height.
    if (!TCustomRenderer::AttachImage(TargetImage) || fImage->IsEmpty()) return false;
    // fLastYY and fBrushPixel describe the same row, so both start at row 0; GetBrushPixel fetches
    // a new row pointer only when the mapped row changes.
    fLastYY = 0;
    fBrushPixel = fImage->PixelBase();
    return true;
}

PColor32 TImageRenderer::GetBrushPixel(int32_t Bx, int32_t By) {
    const int32_t Row = fMirrorY ? MirrorIndex(By, fImage->Height()) : RepeatIndex(By, fImage->Height());
    if (Row != fLastYY) {
        fBrushPixel = fImage->GetPixelRow(Row);
        fLastYY = Row;
    }
    return fBrushPixel + fBoundsProc(Bx, fImage->Width());
}

void TImageRenderer::RenderSpan(int32_t X1, int32_t X2, int32_t Y, const Byte* Alpha) {
    assert(SpanInBuffer(X1, X2, Y));
    const PColor32 Pixels = static_cast<PColor32>(PixelAddress(X1, Y));
    for (int32_t X = X1; X <= X2; ++X, ++Alpha) {
        // The brush's pixel (0, 0) lands at fOffset. With an offset of 10, column 9 asks for -1,
        // which a repeated brush 4 wide maps to its column 3.
        const TColor32 Brush = *GetBrushPixel(X - fOffset.x, Y - fOffset.y);
        TColor32& Pixel = Pixels[X - X1];
        // The brush pixel's own alpha is scaled by the coverage before blending, so translucent
        // brushes keep their translucency.
        Pixel = BlendPixelOver(Pixel, WithAlpha(Brush, ByteProductTable[Brush >> 24][*Alpha]));
    }
}
