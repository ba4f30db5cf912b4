// Free-standing services of the menu and toolbar framework: caption text,
// WM_PRINT answers, the user's menu settings, monitor rectangles, optional
// system functions, drag outlines, small captions, image drawing and
// scaling by pixels per inch.
#pragma once

#include <windows.h>

#include "frame/Controls.h"
#include "frame/ImgList.h"

// ---- Method pointers ----------------------------------------------------------

// An object and one of its methods: two are equal when both the method and
// the object are (MethodsEqual), so a handler can be found again to be
// unregistered.
template <class... Args>
class TMethodPtr {
public:
    TMethodPtr() = default;

    template <auto Method, class T>
    static TMethodPtr Of(T* Object) {
        return TMethodPtr(&Thunk<Method, T>, Object);
    }

    void operator()(Args... A) const { FCode(FData, A...); }
    explicit operator bool() const { return FCode != nullptr; }
    friend bool operator==(const TMethodPtr&, const TMethodPtr&) = default;

private:
    using TCode = void (*)(void* Data, Args...);
    TMethodPtr(TCode Code, void* Data) : FCode(Code), FData(Data) {}

    template <auto Method, class T>
    static void Thunk(void* Data, Args... A) {
        (static_cast<T*>(Data)->*Method)(A...);
    }

    TCode FCode = nullptr;
    void* FData = nullptr;
};

template <class... Args>
bool MethodsEqual(const TMethodPtr<Args...>& A, const TMethodPtr<Args...>& B) {
    return A == B;
}

// ---- Text and captions ----------------------------------------------------------

// Each single "&" removed, "&&" made "&".
String RemoveAccelMarks(const String& S);
String DoubleAmpersands(const String& S);
// Without a final ":" (captions longer than 1) or else a final "..." (longer
// than 3).
String TrimCaptionEnding(const String& S);
// The character after the last single "&"; 0 when there is none.
Char FindAccelChar(const String& S);
Char LowerChar(Char Ch);
int32_t CaptionTextWidth(HDC DC, const String& S, bool RemovePrefix);
int DrawTextStr(HDC DC, const String& S, TRect& R, UINT Format);
TSize TextExtentStr(HDC DC, const String& S);
void TextOutStr(HDC DC, int X, int Y, const String& S);
// The DC's font turned by 270 degrees (a vertical face when one exists); 0
// when the DC's font cannot be read.
HFONT CreateRotatedFont(HDC DC);
// Caption centred in R, top to bottom, its accelerator underlined by a drawn
// line unless Format holds DT_HIDEPREFIX; Scale scales design pixels.
void DrawRotatedText(HDC DC, const String& Caption, const TRect& R, UINT Format,
                     const std::function<int32_t(int32_t)>& Scale);
bool FontExists(HDC DC, const String& FaceName);

// ---- Window messages and painting ---------------------------------------------------

using TPrintNCPainter = void (*)(HWND Wnd, HDC DC, LPARAM AppData);

// Answers WM_PRINT (WParam the DC, LParam PRF_ flags) for Wnd.
void ProcessPrintMessage(HWND Wnd, TMessage& Message, TPrintNCPainter NCPainter, LPARAM AppData);
// Answers WM_PRINTCLIENT by running PaintHandler with a WM_PAINT message on
// the given DC.
void ProcessPrintClientMessage(const std::function<void(TMessage&)>& PaintHandler, TMessage& Message);
// Clips DC (a window DC) to a WM_NCPAINT update region.
void ClipToNCPaintRegion(HWND Wnd, HDC DC, HRGN Region);
// Repaints Wnd at once through an off-screen bitmap.
void RedrawWindowBuffered(HWND Wnd);
void DispatchPendingPaints();
void RemovePendingMessages(UINT FirstMsg, UINT LastMsg);
TPoint MessagePosPoint();
bool ThreadHasActiveWindow();

// ---- Lists ----------------------------------------------------------------------

// Create the list when missing; true when Item was added (not present yet).
bool AddToList(TList*& List, void* Item);
bool AddToFrontOfList(TList*& List, void* Item);
// Frees the list and clears the reference once it is empty.
void RemoveFromList(TList*& List, void* Item);
int32_t IntegerMax(int32_t A, int32_t B);
int32_t IntegerMin(int32_t A, int32_t B);

// ---- System settings --------------------------------------------------------------

// A 32-bit value of SystemParametersInfoW; Default when the call fails.
int32_t SystemParamValue(UINT Action, int32_t Default);
bool GetNonClientMetrics(NONCLIENTMETRICSW& Metrics);
bool IsWindowsXPOrLater();
bool FlatMenusActive();
bool AccelUnderlinesShown();
// The user's submenu delay in milliseconds, never negative.
int32_t ReadMenuShowDelay();
// "MenuShowDelay" of Control Panel\Desktop under Root (the user's settings,
// or a key standing in for them).
int32_t ReadMenuShowDelayFromRegistry(HKEY Root = HKEY_CURRENT_USER);
// Whether the user's sound scheme under Root gives the event Alias a sound.
bool IsMenuSoundEnabled(const String& Alias, HKEY Root = HKEY_CURRENT_USER);
void PlayMenuSound(const String& Alias);

// ---- Monitors -------------------------------------------------------------------

TRect ScreenRect(bool WorkArea);
bool MultiMonitorActive();
bool MonitorInfoRect(HMONITOR Monitor, bool WorkArea, TRect& R);
// The monitor nearest to a rectangle, point or window; the screen without
// the monitor functions.
TRect RectMonitorRect(const TRect& R, bool WorkArea);
TRect PointMonitorRect(const TPoint& P, bool WorkArea);
TRect WindowMonitorRect(HWND Wnd, bool WorkArea);

// ---- Optional system functions ----------------------------------------------------

bool GradientFillAvailable();
void GradientFillRect(HDC DC, const TRect& R, TColor StartColor, TColor EndColor, bool Horizontal);
// Looks TrackMouseEvent up, once; dockable windows call it as they are made.
void InitTrackMouseEvent();
bool StartMouseTracking(HWND Wnd, DWORD Flags);
void CallLockSetForegroundWindow(bool Lock);

// ---- Drawing --------------------------------------------------------------------

// An 8x8 checkerboard of the button face and highlight colours.
void FillDither(HDC DC, const TRect& R);
// A filled triangle in Color, through the canvas's pen and brush; the brush
// is clear again afterwards.
void FillPolygon(TCanvas* Canvas, const TPoint (&Points)[3], TColor Color);

// The frame of R, Size pixels wide (all of R when it is narrower).
HRGN CreateFrameRegion(const TRect& R, const TSize& Size);
void DrawInvertRect(HDC DC, const TRect* NewRect, const TRect* OldRect, const TSize& NewSize, const TSize& OldSize,
                    HBRUSH Brush);
HBITMAP CreateMonoBitmap(int Width, int Height, const void* Bits);
// Paints the set pixels of an 8 by 8 monochrome glyph (rows of two bytes,
// the first holding the pixels, the most significant bit leftmost) in the
// system colour SysColor into R's top left, as much as fits R.
void DrawMonoGlyph(HDC DC, const TRect& R, const void* Bits, int SysColor);
HBRUSH CreateHalftoneBrush();
void DrawHalftoneInvertRect(HDC DC, const TRect* NewRect, const TRect* OldRect, const TSize& NewSize,
                            const TSize& OldSize);
void DrawSmallWindowCaption(HWND Wnd, HDC DC, const TRect& R, const String& Caption, bool Active, int PPI);
// Draws a 32-bit bitmap (straight alpha) with its alpha scaled by Opacity,
// grey when Grayscale.
void DrawBitmapBlended(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y, Byte Opacity, bool Grayscale);
// Darkens the canvas where the image would draw.
void PaintImageShadow(TCanvas* Canvas, const TRect& R, TCustomImageList* ImageList, int32_t Index);
// Image Index at R's top left; disabled as its shadow.
void PaintImageFromList(TCanvas* Canvas, const TRect& R, TCustomImageList* ImageList, int32_t Index, bool Enabled);
bool IsVirtualImageList(TCustomImageList* ImageList);
// Width and height of the list's images; 0, 0 without a list.
TPoint ImageListSize(TCustomImageList* ImageList);

// ---- Scaling --------------------------------------------------------------------

int CurrentPPIOf(TControl* Control);
int32_t ScalePixels(TControl* Control, int32_t Value);
