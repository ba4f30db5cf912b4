// The graphics library's value types (points, rectangles, paths and the
// arrays that hold them), its colours with the byte tables that blend them,
// and the 32-bit image TRaster32.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "frame/Classes.h"
#include "frame/SysUtils.h"
#include "frame/Types.h"

// ---- Arrays ------------------------------------------------------------------

// Sizing an array of this allocator leaves new elements of plain types
// unwritten, so that buffers about to be overwritten are not zero-filled
// first. Write a zero-filled array as TArrayOfColor32(n, 0) or through
// AllocColorArray(a, n, false).
template <class T>
class TUninitializedAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;

    template <class U>
    void construct(U* Place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(Place)) U;
    }
    template <class U, class... Args>
    void construct(U* Place, Args&&... Values) {
        ::new (static_cast<void*>(Place)) U(std::forward<Args>(Values)...);
    }
};

// Arrays are values: assignment copies, and a holder that hands its array
// over moves it (the image takes its pixels that way). No two holders ever
// share elements, so a write through one is never seen by another.
template <class T>
using TDynArray = std::vector<T, TUninitializedAllocator<T>>;

// ---- Points, rectangles and paths ----------------------------------------------

struct TPointD {
    double X, Y;
};

struct TRectD {
    double Left, Top, Right, Bottom;

    bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
    double Width() const { return Right > Left ? Right - Left : 0; }
    double Height() const { return Bottom > Top ? Bottom - Top : 0; }
    TPointD MidPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
    TPointD TopLeft() const { return {Left, Top}; }
    TPointD BottomRight() const { return {Right, Bottom}; }
    void SetTopLeft(const TPointD& Pt) { Left = Pt.X, Top = Pt.Y; }
    void SetBottomRight(const TPointD& Pt) { Right = Pt.X, Bottom = Pt.Y; }
};

using TColor32 = uint32_t;  // $AARRGGBB, straight alpha
using PColor32 = TColor32*;

using TPathD = TDynArray<TPointD>;
using TPathsD = std::vector<TPathD>;
using TArrayOfPathsD = std::vector<TPathsD>;
using TArrayOfColor32 = TDynArray<TColor32>;
using TArrayOfInteger = TDynArray<int32_t>;
using TArrayOfByte = TDynArray<Byte>;
using TArrayOfDouble = TDynArray<double>;

inline TPointD MakePointD(double X, double Y) { return {X, Y}; }
inline TRectD MakeRectD(double Left, double Top, double Right, double Bottom) { return {Left, Top, Right, Bottom}; }
inline TRectD RectToRectD(const TRect& Rect) {
    return {double(Rect.left), double(Rect.top), double(Rect.right), double(Rect.bottom)};
}
inline bool RectDIsEmpty(const TRectD& Rect) { return Rect.IsEmpty(); }
inline bool RectIsEmpty(const TRect& Rect) { return Rect.right <= Rect.left || Rect.bottom <= Rect.top; }
// Unclamped: negative for a reversed rectangle.
void RectSize(const TRect& Rect, int32_t& Width, int32_t& Height);
// Scales the extent; the top-left corner stays.
void ScaleRectSize(TRect& Rect, double Sx, double Sy);

// The remainder of A / B with the quotient truncated: its sign follows A.
double FloatMod(double A, double B);
// Brings Angle (radians) into -pi..pi and snaps it to 0, pi or +-pi/2 when
// it lies within Tolerance of one of them.
void NormalizeAndSnapAngle(double& Angle, double Tolerance);

// A new array of Count elements (empty for Count <= 0), zero-filled unless
// Uninitialised.
template <class T>
TDynArray<T> AllocDynArrayBlock(int32_t Count, bool Uninitialised) {
    if (Count <= 0) return {};
    return Uninitialised ? TDynArray<T>(size_t(Count)) : TDynArray<T>(size_t(Count), T{});
}

// Array at Count elements with its first elements kept; an empty array comes
// back zero-filled, a grown tail is not.
template <class T>
TDynArray<T> ReallocDynArrayBlock(TDynArray<T>&& Block, int32_t Count) {
    if (Block.empty()) return AllocDynArrayBlock<T>(Count, false);
    if (Count <= 0) return {};
    Block.resize(size_t(Count));
    return std::move(Block);
}

// True when the array holds exactly Count elements (an empty array holds none
// of its own).
template <class T>
bool IsUnsharedOfLength(const TDynArray<T>& Array, int32_t Count) {
    return !Array.empty() && Array.size() == size_t(Count);
}

// Gives Array exactly Count elements of fresh storage. When uninitialised
// storage is allowed and the array already has Count elements, it is kept
// with its old contents.
template <class T>
void AllocArray(TDynArray<T>& Array, int32_t Count, bool AllowUninitialised) {
    if (AllowUninitialised && IsUnsharedOfLength(Array, Count)) return;
    Array = AllocDynArrayBlock<T>(Count, AllowUninitialised);
}
inline void AllocColorArray(TArrayOfColor32& Array, int32_t Count, bool AllowUninitialised) {
    AllocArray(Array, Count, AllowUninitialised);
}
inline void AllocIntArray(TArrayOfInteger& Array, int32_t Count, bool AllowUninitialised) {
    AllocArray(Array, Count, AllowUninitialised);
}
inline void AllocPathD(TPathD& Path, int32_t Count, bool AllowUninitialised) {
    AllocArray(Path, Count, AllowUninitialised);
}
inline void ResizeIntArray(TArrayOfInteger& Array, int32_t Count) {
    Array = ReallocDynArrayBlock(std::move(Array), Count);
}
inline void ResizePathD(TPathD& Path, int32_t Count) { Path = ReallocDynArrayBlock(std::move(Path), Count); }

// ---- Colours and blending --------------------------------------------------------

// The bytes of a TColor32 by name, in memory order.
struct TARGB {
    Byte B, G, R, A;

    static TARGB Of(TColor32 Color) { return {Byte(Color), Byte(Color >> 8), Byte(Color >> 16), Byte(Color >> 24)}; }
    TColor32 Color() const { return TColor32(A) << 24 | TColor32(R) << 16 | TColor32(G) << 8 | B; }
};
using PARGB = TARGB*;
static_assert(sizeof(TARGB) == sizeof(TColor32));

// Hue, saturation, lightness and alpha, each 0..255; hue 0..255 covers the
// whole circle. Packed as alpha << 24 | lum << 16 | sat << 8 | hue.
struct THsl32 {
    Byte hue, sat, lum, alpha;

    friend bool operator==(const THsl32&, const THsl32&) = default;
};

// Entry [a][b] of a 256 x 256 table of bytes.
using TByteTable = std::array<std::array<Byte, 256>, 256>;

// [a][b] = Round(a * b / 255).
extern TByteTable ByteProductTable;
// [a][b] = Round(a * 255 / b) when b > a, else 255; 0 in row and column 0.
extern TByteTable ByteRatioTable;
// Fills both tables; runs once when the program starts.
void BuildBlendTables();

inline Byte MulBytes(Byte A, Byte B) { return ByteProductTable[A][B]; }
// 0 at or below 0, 255 at or above 255, else rounded.
Byte ClampToByte(double Value);

// FgColor composited over BgColor.
TColor32 BlendPixelOver(TColor32 BgColor, TColor32 FgColor);
// Color with its alpha multiplied by Mask's; 0 when that alpha is 0.
TColor32 MaskPixelByAlpha(TColor32 Color, TColor32 Mask);

// Combines Count pixels of Src into Dst, pixel by pixel.
using TBlendLineFunction = void (*)(PColor32 Dst, const TColor32* Src, int32_t Count);
// Each Dst pixel := BlendPixelOver(Dst, Src).
void BlendRowOver(PColor32 Dst, const TColor32* Src, int32_t Count);
// Dst alpha times Src alpha; a pixel whose alpha becomes 0 becomes 0.
void MaskRowByAlpha(PColor32 Dst, const TColor32* Src, int32_t Count);
// Dst alpha times Src's blue byte; colours stay, nothing is cleared.
void MaskRowByBlue(PColor32 Dst, const TColor32* Src, int32_t Count);
// Dst alpha times the inverse of Src alpha; a pixel left with alpha 1 or 0
// becomes 0.
void MaskRowByInverseAlpha(PColor32 Dst, const TColor32* Src, int32_t Count);

THsl32 ColorToHsl32(TColor32 Color);
TColor32 Hsl32ToColor(THsl32 Hsl);

// ---- The image ---------------------------------------------------------------------

// The resampler an image made now takes; 0 until resamplers register.
extern int32_t DefaultResampler;

extern const String rsImageTooLarge;
extern const String rsPixelsSizeMismatch;

enum TGrayscaleMode { gsmSaturation, gsmLinear, gsmColorimetric };

// A width x height image of straight-alpha pixels, row-major, top row first,
// with change and resize notifications. The image owns its pixel array: an
// array handed to it is moved in, and Pixels() is read (or copied) out.
class TRaster32 : public TObject {
public:
    // Either side at most this many pixels.
    static constexpr int32_t MaxSide = 20000;

    // Zero-filled; negative sizes become 0.
    explicit TRaster32(int32_t Width = 0, int32_t Height = 0);
    // Takes Src, which must hold Width x Height pixels.
    TRaster32(TArrayOfColor32&& Src, int32_t Width, int32_t Height);
    // A copy of Src; nullptr gives an empty image with no settings.
    explicit TRaster32(const TRaster32* Src);

    // Width and Height with negative values made 0 and the number of pixels
    // they make; raises rsImageTooLarge when either side is above MaxSide.
    // Every operation that sizes an image goes through it.
    static int64_t CheckedPixelCount(int32_t& Width, int32_t& Height);

    void BeginUpdate();
    void EndUpdate();
    void BlockNotify();
    void UnblockNotify();
    virtual void NotifyChange();
    virtual void NotifyResize();

    void Assign(const TRaster32* Src);
    void AssignTo(TRaster32* Dst) const;
    // Resampler, premultiplied flag and anti-aliasing.
    void AssignSettings(const TRaster32* Src);
    // Takes Src as the image's pixels.
    void AssignPixelArray(TArrayOfColor32&& Src, int32_t Width, int32_t Height);

    void SetSize(int32_t NewWidth, int32_t NewHeight, TColor32 Color = 0);

    void Clear(TColor32 Color = 0);
    void Clear(const TRect& Rec, TColor32 Color = 0);
    void FillRect(const TRect& Rec, TColor32 Color);
    void FlipVertical();
    void SetRGB(TColor32 RgbColor);
    void SetRGB(TColor32 RgbColor, const TRect& Rec);
    void ReduceOpacity(Byte Opacity);
    void ReduceOpacity(Byte Opacity, const TRect& Rec);
    // The amount is a fraction: 1 or more greys fully, less mixes.
    void Grayscale(TGrayscaleMode Mode = gsmSaturation, double LinearAmountPercentage = 1);
    void AdjustSaturation(int32_t Percent);
    // The first pixel of Row; nullptr for an empty image or a row outside it.
    PColor32 GetPixelRow(int32_t Row);

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int32_t Resampler() const { return fResampler; }
    void SetResampler(int32_t Value) { fResampler = Value; }
    bool AntiAliased() const { return fAntiAliased; }
    void SetAntiAliased(bool Value) { fAntiAliased = Value; }
    bool IsPreMultiplied() const { return fIsPremultiplied; }
    const TArrayOfColor32& Pixels() const { return fPixels; }
    TRect Bounds() const { return {0, 0, fWidth, fHeight}; }
    TPointD MidPoint() const { return {fWidth * 0.5, fHeight * 0.5}; }
    bool IsEmpty() const { return fPixels.empty(); }
    bool IsBlank() const;
    PColor32 PixelBase() { return fPixels.empty() ? nullptr : fPixels.data(); }
    bool HasTransparency() const;
    // Distinct colours among the pixels whose alpha is above 128.
    int32_t ColorCount() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnResize;

protected:
    void ResetColorCount() { fColorCount = 0; }

private:
    // The clipped rectangle of Rec; false when nothing of it lies inside.
    bool ClipToBounds(const TRect& Rec, TRect& Clipped) const;
    // Recolours every pixel whose RGB is not 0, alpha kept; a run of one RGB
    // is recoloured once.
    template <class Fn>
    void MapNonBlackRGB(Fn NewRGB);

    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fResampler = 0;
    bool fIsPremultiplied = false;
    mutable int32_t fColorCount = 0;  // 0: not counted
    TArrayOfColor32 fPixels;
    int32_t fUpdateCnt = 0;
    bool fAntiAliased = false;
    int32_t fNotifyBlockCnt = 0;
};
