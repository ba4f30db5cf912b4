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

// The hot loops are also compiled for AVX2 and AVX-512 and take the widest
// version the processor has, with GCC on x86-64. For Windows, where GCC keeps
// the stack aligned to 16 bytes only, the library is assembled with its
// aligned vector moves made unaligned ones (graphics/CMakeLists.txt), so
// that 32- and 64-byte values spilled to the stack need no alignment.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define GRAPHICS_WIDE_VECTORS 1
#else
#define GRAPHICS_WIDE_VECTORS 0
#endif
enum TVectorWidth { vw128, vw256, vw512 };
// The widest vectors the hot loops use, found when the program starts (vw128
// where they are not compiled); a test lowers it to run each version.
extern TVectorWidth VectorWidth;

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
// The fractional part of Value, with its sign.
inline double Frac(double Value) { return Value - std::trunc(Value); }
// A colour's alpha, and the colour with another alpha.
inline Byte AlphaOf(TColor32 Color) { return Byte(Color >> 24); }
inline TColor32 WithAlpha(TColor32 Color, Byte Alpha) { return (Color & 0x00FFFFFF) | TColor32(Alpha) << 24; }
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

// Per pixel: the destination becomes f(destination, source).
using TBlendFunction = TColor32 (*)(TColor32 Bg, TColor32 Fg);

// ---- The image ---------------------------------------------------------------------

// The resampler an image made now takes; 0 until resamplers register.
extern int32_t DefaultResampler;

extern const String rsImageTooLarge;
extern const String rsPixelsSizeMismatch;

class TRaster32;
class TImageFormat;
// A format "class": makes a fresh instance of one format.
using TImageFormatClass = TImageFormat* (*)();
template <class Format>
TImageFormat* ImageFormatClassOf() {
    return new Format;
}
enum TClipboardPriority { cpLow, cpMedium, cpHigh };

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

    // Reads the stream with the first registered format that accepts it;
    // false when none does.
    bool LoadFromStream(TStream* Stream, int32_t ImgIdx = 0);
    static void RegisterImageFormatClass(const String& Ext, TImageFormatClass Bm32ExClass,
                                         TClipboardPriority ClipPriority);
    // The first registered format that accepts the stream; nullptr when none.
    static TImageFormatClass GetImageFormatClass(TStream* Stream);

    // Resamples the image into TargetImg (which may be this image) with the
    // target's resampler.
    void ResizeTo(TRaster32* TargetImg, int32_t NewWidth, int32_t NewHeight);
    void ScaleTo(TRaster32* TargetImg, double Sx, double Sy);

    // A copy of the part of Src inside SrcRec, with Src's settings.
    TRaster32(const TRaster32* Src, const TRect& SrcRec);
    bool Copy(TRaster32* Src, const TRect& SrcRec, const TRect& DstRec);
    // Copies SrcRec of Src into DstRec of this image, scaling when the sizes
    // differ by more than a pixel, through BlendLineFunc, else BlendFunc,
    // else plainly. True when pixels were written.
    bool CopyBlendCore(TRaster32* Src, TRect SrcRec, TRect DstRec, TBlendFunction BlendFunc,
                       TBlendLineFunction BlendLineFunc);
    // The pixels of Rec, transparent where Rec lies outside the image.
    TArrayOfColor32 ExtractRectPixels(const TRect& Rec) const;
    // True when Rec clipped to the image is empty or holds alpha below 254.
    bool RectIsTranslucent(const TRect& Rec) const;
#ifdef _WIN32
    void CopyToDc(HDC DstDc, int32_t X, int32_t Y, bool Transparent);
    // SrcRect of the image into DstRect of the device, stretched when the
    // sizes differ; translucent images are alpha-blended when Transparent.
    void CopyToDc(const TRect& SrcRect, const TRect& DstRect, HDC DstDc, bool Transparent);
#endif

    TNotifyEvent OnChange;
    TNotifyEvent OnResize;

protected:
    void ResetColorCount() { fColorCount = 0; }

private:
    // Block copies of W x H pixels from S's top-left in Src to D's top-left.
    void CopyPixelsBlended(const TRaster32* Src, const TRect& S, const TRect& D, TBlendFunction BlendFunc);
    void CopyRowsBlended(const TRaster32* Src, const TRect& S, const TRect& D, TBlendLineFunction BlendLineFunc);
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

// ---- Image formats -------------------------------------------------------------------

// An image file format. Each use goes through a fresh instance, so a format
// may keep per-call state in fields.
class TImageFormat : public TObject {
public:
    virtual bool IsValidImageStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream, TRaster32* Image, int32_t Quality) = 0;
    // False, writing nothing, when the file name's folder does not exist.
    virtual bool SaveToFile(const String& FileName, TRaster32* Image, int32_t Quality);
    virtual bool LoadFromStream(TStream* Stream, TRaster32* Image, int32_t ImgIndex) = 0;
    virtual bool LoadFromFile(const String& FileName, TRaster32* Image);
    virtual int32_t GetImageCount(TStream*) { return 1; }
#ifdef _WIN32
    virtual bool CanCopyToClipboard() { return false; }
    virtual bool CopyToClipboard(TRaster32* Image) = 0;
    virtual bool CanPasteFromClipboard() = 0;
    virtual bool PasteFromClipboard(TRaster32* Image) = 0;
#endif
};

struct TImgFmtRec {
    String Fmt;  // the extension without its period, as first registered
    TClipboardPriority SortOrder;
    TImageFormatClass Obj;
};
using PImgFmtRec = TImgFmtRec*;

// Sorted by SortOrder, cpLow first; nullptr until created.
extern std::vector<PImgFmtRec>* ImageFormatList;
void EnsureFormatList();
void FreeFormatList();
int32_t CompareFormatSortOrder(const TImgFmtRec* A, const TImgFmtRec* B);
bool IsLetterChar(Char C);

// ---- Resamplers ------------------------------------------------------------------------

// The colour of Img at a fractional position.
using TResamplerFunction = TColor32 (*)(TRaster32* Img, double X, double Y);

struct TResamplerObj : public TObject {
    int32_t id;  // its index in the list + 1
    String name;
    TResamplerFunction func;
};

// In registration order; nullptr until created.
extern std::vector<TResamplerObj*>* ResamplerList;
// The new resampler's id.
int32_t RegisterResampler(TResamplerFunction Func, const String& Name);
// nullptr for an unknown id (0 included).
TResamplerFunction GetResampler(int32_t Id);
void FreeResamplerList();

// ---- Interfaces without reference counting -----------------------------------------------

struct TGUID {
    uint32_t D1;
    uint16_t D2, D3;
    Byte D4[8];

    friend bool operator==(const TGUID&, const TGUID&) = default;
};

constexpr int32_t S_OK_Result = 0;
constexpr int32_t E_NOINTERFACE_Result = int32_t(0x80004002);

class IInterface {
public:
    static constexpr TGUID IID = {0, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual int32_t QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    ~IInterface() = default;
};

enum TRaster32Notification { inStateChange, inDestroy };

class INotifyRecipient : public IInterface {
public:
    static constexpr TGUID IID = {0x95f50c62, 0xd321, 0x46a4, {0xa4, 0x2c, 0x8e, 0x9d, 0x0e, 0x31, 0x49, 0xb5}};
    virtual void ReceiveNotification(TObject* Sender, TRaster32Notification Notify) = 0;

protected:
    ~INotifyRecipient() = default;
};

class INotifySender : public IInterface {
public:
    static constexpr TGUID IID = {0x52072382, 0x8b2f, 0x481d, {0xbe, 0x0a, 0xe1, 0xc0, 0xa2, 0x16, 0xb0, 0x3e}};
    virtual void AddRecipient(INotifyRecipient* Recipient) = 0;
    virtual void DeleteRecipient(INotifyRecipient* Recipient) = 0;

protected:
    ~INotifySender() = default;
};

using TRecipients = std::vector<INotifyRecipient*>;

// An interface object whose lifetime its owner manages: the reference count
// is not kept. A descendant answers QueryInterface for the interfaces it
// implements through Supports.
class TInterfacedObj : public TObject, public IInterface {
public:
    int32_t QueryInterface(const TGUID& IID, void** Obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

protected:
    // The object seen as the interface IID, or nullptr.
    virtual void* Supports(const TGUID& IID);
};
