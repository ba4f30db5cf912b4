/*
 * Gathers helpers for caption text, painting and printing, lists, system settings, monitors and
 * image drawing. System functions that may be absent are looked up by name once, through
 * Functions() or InitTrackMouseEvent, and their users fall back or do nothing when the pointer is
 * null. The monitor queries share one path that ends in the primary screen's rectangle. Much of
 * the drawing goes to a DC the caller supplies, with TSavedDC or explicit calls putting its state
 * back. StartMouseTracking returns false until InitTrackMouseEvent has run.
 */
#include "toolbar/Common.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// ---- Windows version ------------------------------------------------------------

struct TWindowsVersion {
    DWORD Major, Minor;
    bool NT;
};

// The low byte holds the major version, the next one the minor, and a clear top bit means NT: a
// low word of 0x0105 gives 5.1. On newer systems the number depends on what the program's manifest
// declares.
TWindowsVersion WindowsVersion() {
    const DWORD Version = GetVersion();
    return {LOBYTE(LOWORD(Version)), HIBYTE(LOWORD(Version)), (Version & 0x80000000u) == 0};
}

// ---- System functions looked up by name, on first use ---------------------------------

using TGradientFill = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
using TMonitorFromRect = HMONITOR(WINAPI*)(LPCRECT, DWORD);
using TMonitorFromPoint = HMONITOR(WINAPI*)(POINT, DWORD);
using TMonitorFromWindow = HMONITOR(WINAPI*)(HWND, DWORD);
using TGetMonitorInfoA = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using TLockSetForegroundWindow = BOOL(WINAPI*)(UINT);
using TTrackMouseEvent = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);

// Nothing checks that T matches the function found; signature and calling convention must be
// exact. A null Module, from a failed load, yields nullptr just like a missing name.
template <class T>
T LookUp(HMODULE Module, const char* Name) {
    return Module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Module, Name))) : nullptr;
}

HMODULE LoadQuietly(const wchar_t* Name) {
    // SetErrorMode replaces the whole process-wide mode, so the old one goes back as soon as the
    // load is over. The module stays loaded, because callers keep pointers into it.
    const UINT OldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE Module = LoadLibraryW(Name);
    SetErrorMode(OldMode);
    return Module;
}

// A member stays null where the system lacks the function, so test it before calling.
struct TOptionalFunctions {
    TGradientFill GradientFill = nullptr;
    TMonitorFromRect MonitorFromRect = nullptr;
    TMonitorFromPoint MonitorFromPoint = nullptr;
    TMonitorFromWindow MonitorFromWindow = nullptr;
    TGetMonitorInfoA GetMonitorInfoA = nullptr;
    bool MultiMonitorFunctions = false;
    TLockSetForegroundWindow LockSetForegroundWindow = nullptr;

    TOptionalFunctions() {
        const TWindowsVersion Version = WindowsVersion();
        if (Version.Major > 4 || (Version.Major == 4 && Version.Minor >= 10))
            GradientFill = LookUp<TGradientFill>(LoadQuietly(L"msimg32.dll"), "GradientFill");
        HMODULE User32 = GetModuleHandleW(L"user32.dll");
        MonitorFromRect = LookUp<TMonitorFromRect>(User32, "MonitorFromRect");
        MonitorFromPoint = LookUp<TMonitorFromPoint>(User32, "MonitorFromPoint");
        MonitorFromWindow = LookUp<TMonitorFromWindow>(User32, "MonitorFromWindow");
        GetMonitorInfoA = LookUp<TGetMonitorInfoA>(User32, "GetMonitorInfoA");
        // All four or none: NearestMonitorRect relies on this to call the MonitorFrom functions
        // without testing them one by one.
        MultiMonitorFunctions = MonitorFromRect && MonitorFromPoint && MonitorFromWindow && GetMonitorInfoA;
        LockSetForegroundWindow = LookUp<TLockSetForegroundWindow>(User32, "LockSetForegroundWindow");
    }
};

const TOptionalFunctions& Functions() {
    // Built on the first call; the language makes other threads wait until the constructor is
    // done.
    static const TOptionalFunctions Instance;
    return Instance;
}

TTrackMouseEvent TrackMouseEventProc = nullptr;
std::atomic<bool> TrackMouseEventLookedUp = false;

// SND_SYSTEM, which mingw-w64's headers lack: the sound follows the system
// volume.
constexpr DWORD SndSystem = 0x00200000;

int32_t MenuShowDelayCache = 0;
std::atomic<bool> MenuShowDelayRead = false;

// ---- Captions -------------------------------------------------------------------

// The caption without its marks, and the 1-based position in it of the
// character that followed the last single "&" (0 for none or a final "&").
String StripAccelMarks(const String& S, size_t* AccelPos) {
    String Result;
    Result.reserve(S.size());
    if (AccelPos) *AccelPos = 0;
    // "Sa&ve" gives "Save" and position 3, while "R&&D" gives "R&D" and position 0. A later single
    // mark overrides an earlier one.
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] != L'&') {
            Result += S[I];
        } else if (I + 1 < S.size() && S[I + 1] == L'&') {
            Result += L'&';
            ++I;
        } else if (AccelPos) {
            *AccelPos = I + 1 < S.size() ? Result.size() + 1 : 0;
        }
    }
    return Result;
}

// The size test has to come first, as the unsigned subtraction would wrap for a Tail longer than
// S.
bool EndsWith(const String& S, const String& Tail) {
    return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Restores a DC's saved state when the scope ends.
class TSavedDC {
public:
    // SaveDC's result names the saved level, so nested scopes on one DC each return to their own
    // state. Clip region, origins and selected objects are all covered.
    explicit TSavedDC(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
    ~TSavedDC() { RestoreDC(FDC, FSaved); }
    // A copy would restore the same level a second time.
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC FDC;
    int FSaved;
};

// Carries the answer from the callback to FontExists; being thread-local, it keeps searches on
// different threads apart.
thread_local bool FontExistsResult = false;

int CALLBACK FontExistsProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) {
    FontExistsResult = true;
    // Zero stops the enumeration, since one match is enough.
    return 0;
}

// ---- Printing ---------------------------------------------------------------------

struct TPrintChildParams {
    HWND ParentWnd;
    HDC DC;
    LPARAM Flags;
};

// Serves both EnumChildWindows and EnumWindows: GWLP_HWNDPARENT yields the parent of a child
// window and the owner of a top-level one. EnumChildWindows also visits deeper descendants, which
// this test drops; their own parent prints them. The style bit is read instead of IsWindowVisible,
// which would be false for children of a window that is still hidden.
BOOL CALLBACK PrintChildWindowProc(HWND Wnd, LPARAM Param) {
    const auto* Params = reinterpret_cast<const TPrintChildParams*>(Param);
    if (reinterpret_cast<HWND>(GetWindowLongPtrW(Wnd, GWLP_HWNDPARENT)) == Params->ParentWnd &&
        (GetWindowLongW(Wnd, GWL_STYLE) & WS_VISIBLE)) {
        TRect R;
        GetWindowRect(Wnd, &R);
        MapWindowPoints(nullptr, Params->ParentWnd, reinterpret_cast<POINT*>(&R), 2);
        TSavedDC Saved(Params->DC);
        SetWindowOrgEx(Params->DC, -R.left, -R.top, nullptr);
        IntersectClipRect(Params->DC, 0, 0, RectWidth(R), RectHeight(R));
        SendMessageW(Wnd, WM_PRINT, reinterpret_cast<WPARAM>(Params->DC), Params->Flags);
    }
    return TRUE;
}

// Moves the DC's window origin so that client coordinates land at the client
// area inside a whole-window picture.
void OffsetOrigin(HDC DC, const TPoint& Offset) {
    // Works relative to the present origin, so repeated calls add up. From origin 0 an Offset of 3
    // sets -3, and client x 0 lands at 3.
    POINT Org;
    GetWindowOrgEx(DC, &Org);
    SetWindowOrgEx(DC, Org.x - Offset.x, Org.y - Offset.y, nullptr);
}

// ---- Images -----------------------------------------------------------------------

uint32_t* PixelAt(TBitmap* Bitmap, int X, int Y) { return static_cast<uint32_t*>(Bitmap->ScanLine(Y)) + X; }

// Halves go to the even neighbour in the default rounding mode: 0.5 gives 0 and 1.5 gives 2. Value
// must round to something within 0 to 255.
Byte RoundByte(double Value) { return static_cast<Byte>(std::nearbyint(Value)); }

}  // namespace

// ---- Text and captions ----------------------------------------------------------

String RemoveAccelMarks(const String& S) { return StripAccelMarks(S, nullptr); }

// The reverse of RemoveAccelMarks: "R&D" becomes "R&&D", which is stripped back to "R&D".
String DoubleAmpersands(const String& S) {
    String Result;
    for (Char Ch : S) {
        Result += Ch;
        if (Ch == L'&') Result += L'&';
    }
    return Result;
}

// Removes one ending at most, so "Open...:" becomes "Open...". A caption that is nothing but the
// ending stays as it is.
String TrimCaptionEnding(const String& S) {
    if (S.size() > 1 && EndsWith(S, L":")) return S.substr(0, S.size() - 1);
    if (S.size() > 3 && EndsWith(S, L"...")) return S.substr(0, S.size() - 3);
    return S;
}

Char FindAccelChar(const String& S) {
    size_t Pos;
    const String Plain = StripAccelMarks(S, &Pos);
    // Pos is 1-based and counts in the stripped text. The character keeps its case; "Sa&ve" gives
    // v, and 0 means there is no mark.
    return Pos ? Plain[Pos - 1] : 0;
}

Char LowerChar(Char Ch) {
    // CharLowerW takes a pointer whose high part is zero as a single character and returns the
    // result the same way, so no string is involved.
    return static_cast<Char>(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(Ch)))));
}

int32_t CaptionTextWidth(HDC DC, const String& S, bool RemovePrefix) {
    return TextExtentStr(DC, RemovePrefix ? RemoveAccelMarks(S) : S).cx;
}

// R goes both ways: with DT_CALCRECT in Format, DrawTextW resizes it and draws nothing.
int DrawTextStr(HDC DC, const String& S, TRect& R, UINT Format) {
    return DrawTextW(DC, S.c_str(), static_cast<int>(S.size()), &R, Format);
}

TSize TextExtentStr(HDC DC, const String& S) {
    TSize Size{0, 0};
    GetTextExtentPoint32W(DC, S.c_str(), static_cast<int>(S.size()), &Size);
    return Size;
}

void TextOutStr(HDC DC, int X, int Y, const String& S) { TextOutW(DC, X, Y, S.c_str(), static_cast<int>(S.size())); }

// Derives the font from the one selected in DC. The caller deletes the result, which is null when
// the current font can't be read.
HFONT CreateRotatedFont(HDC DC) {
    LOGFONTW Font;
    if (!GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof(Font), &Font)) return nullptr;
    // In tenths of a degree: 270 degrees, so the text runs downwards.
    Font.lfEscapement = 2700;
    Font.lfOrientation = 2700;
    // Raster fonts can't be turned, so the mapper is held to TrueType, and the faces below are
    // exchanged for a TrueType one.
    Font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    if (lstrcmpiW(Font.lfFaceName, L"MS Sans Serif") == 0 || lstrcmpiW(Font.lfFaceName, L"Microsoft Sans Serif") == 0) {
        lstrcpynW(Font.lfFaceName, WindowsVersion().Major < 5 ? L"Arial" : L"Tahoma", LF_FACESIZE);
        TEXTMETRICW Metrics;
        // The new face should match the size actually in use. A positive lfHeight means cell
        // height, a negative one character height: with tmHeight 13 and tmInternalLeading 2 it
        // becomes 13 or -11.
        if (GetTextMetricsW(DC, &Metrics))
            Font.lfHeight = Font.lfHeight > 0 ? Metrics.tmHeight : Metrics.tmInternalLeading - Metrics.tmHeight;
    }
    // A leading "@" names the vertical variant of an East Asian font; it is taken only when the
    // system has one.
    const String Vertical = L"@" + String(Font.lfFaceName);
    if (FontExists(DC, Vertical)) lstrcpynW(Font.lfFaceName, Vertical.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&Font);
}

void DrawRotatedText(HDC DC, const String& Caption, const TRect& R, UINT Format,
                     const std::function<int32_t(int32_t)>& Scale) {
    HFONT RotatedFont = CreateRotatedFont(DC);
    HGDIOBJ OldFont = SelectObject(DC, RotatedFont);
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    // The text is turned, so its height is centred across the rectangle's width and its length
    // along the height. A width of 20 and tmHeight of 14 leave 3 on the left.
    int X = (RectWidth(R) - Metrics.tmHeight) / 2 + R.left;
    const int Y = (RectHeight(R) - CaptionTextWidth(DC, Caption, true)) / 2 + R.top;
    size_t AccelPos;
    const String Text = StripAccelMarks(Caption, &AccelPos);
    // The bottom of downward text faces left, so with this alignment X is the left edge of the
    // strip it covers.
    const UINT OldAlign = SetTextAlign(DC, TA_BOTTOM);
    TextOutStr(DC, X, Y, Text);
    SetTextAlign(DC, OldAlign);
    if (AccelPos > 0 && !(Format & DT_HIDEPREFIX)) {
        // The underline spans one character along Y. For "Sa&ve", Before is the width of "Sa" and
        // After adds that of "v".
        const int Before = TextExtentStr(DC, Text.substr(0, AccelPos - 1)).cx;
        const int After = Before + TextExtentStr(DC, Text.substr(AccelPos - 1, 1)).cx;
        // tmDescent to the right of the bottom edge lies the baseline; stepping back by Scale(2)
        // puts the line just beneath the letters.
        X += Metrics.tmDescent - Scale(2);
        HPEN Pen = CreatePen(PS_SOLID, 1, GetTextColor(DC));
        HGDIOBJ OldPen = SelectObject(DC, Pen);
        MoveToEx(DC, X, Y + Before, nullptr);
        LineTo(DC, X, Y + After);
        SelectObject(DC, OldPen);
        DeleteObject(Pen);
    }
    // The font has to leave the DC before it can be deleted.
    SelectObject(DC, OldFont);
    DeleteObject(RotatedFont);
}

bool FontExists(HDC DC, const String& FaceName) {
    // The callback only ever sets the flag, so an earlier hit must be cleared.
    FontExistsResult = false;
    EnumFontsW(DC, FaceName.c_str(), FontExistsProc, 0);
    return FontExistsResult;
}

// ---- Window messages and painting ---------------------------------------------------

void ProcessPrintMessage(HWND Wnd, TMessage& Message, TPrintNCPainter NCPainter, LPARAM AppData) {
    const LPARAM Flags = Message.LParam;
    // Leaves the DC untouched and reports 0 when the sender wants visible windows only.
    if ((Flags & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) {
        Message.Result = 0;
        return;
    }
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    {
        TSavedDC Saved(DC);
        if (Flags & PRF_NONCLIENT) {
            // A level of its own keeps the painter's clip and origin changes away from the client
            // part.
            TSavedDC NonClient(DC);
            if (NCPainter) NCPainter(Wnd, DC, AppData);
        }
        TRect WindowRect;
        GetWindowRect(Wnd, &WindowRect);
        TPoint ClientOrigin{0, 0};
        ClientToScreen(Wnd, &ClientOrigin);
        // The distance from the window's corner to the client area's, that is, the frame on the
        // left and top.
        const TPoint Offset{ClientOrigin.x - WindowRect.left, ClientOrigin.y - WindowRect.top};
        if (Flags & PRF_CLIENT) {
            // Both messages start from the same DC state. Without PRF_NONCLIENT the picture holds
            // no frame, so client 0,0 stays at the DC's origin.
            auto SendAtClient = [&](UINT Msg) {
                TSavedDC Client(DC);
                if (Flags & PRF_NONCLIENT) OffsetOrigin(DC, Offset);
                SendMessageW(Wnd, Msg, reinterpret_cast<WPARAM>(DC), 0);
            };
            if (Flags & PRF_ERASEBKGND) SendAtClient(WM_ERASEBKGND);
            SendAtClient(WM_PRINTCLIENT);
            OffsetOrigin(DC, Offset);
            if (Flags & PRF_CHILDREN) {
                // Children get the frame, client, background and child bits whatever the caller
                // asked for, so they print complete. PRF_CHECKVISIBLE is dropped because children
                // of a hidden window count as invisible and would come out blank.
                TPrintChildParams Params{
                    Wnd, DC, (Flags | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN) & ~PRF_CHECKVISIBLE};
                EnumChildWindows(Wnd, PrintChildWindowProc, reinterpret_cast<LPARAM>(&Params));
            }
            // Owned windows are top-level, so EnumChildWindows wouldn't find them. They get the
            // caller's flags unchanged.
            if (Flags & PRF_OWNED) {
                TPrintChildParams Params{Wnd, DC, Flags};
                EnumWindows(PrintChildWindowProc, reinterpret_cast<LPARAM>(&Params));
            }
        }
    }
    Message.Result = 1;
}

void ProcessPrintClientMessage(const std::function<void(TMessage&)>& PaintHandler, TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TSavedDC Saved(DC);
    // The DC travels in WParam, so PaintHandler must draw there when it is set and not begin a
    // paint of its own.
    TMessage Paint{WM_PAINT, Message.WParam, 0, 0};
    PaintHandler(Paint);
}

void ClipToNCPaintRegion(HWND Wnd, HDC DC, HRGN Region) {
    // WM_NCPAINT passes 1 instead of a handle when the whole frame needs painting; for that and
    // for null no clip is set.
    if (reinterpret_cast<uintptr_t>(Region) <= 1) return;
    TRect R;
    GetWindowRect(Wnd, &R);
    // Region is in screen coordinates and so is the fallback rectangle. The offset then moves
    // either to window coordinates: for a window at 100,50, the point 110,60 becomes 10,10. DC
    // must therefore have its origin at the window's corner.
    if (SelectClipRgn(DC, Region) == ERROR) IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    OffsetClipRgn(DC, -R.left, -R.top);
}

void RedrawWindowBuffered(HWND Wnd) {
    TRect Client;
    bool Drawn = false;
    if (IsWindowVisible(Wnd) && GetClientRect(Wnd, &Client) && !IsRectEmpty(&Client)) {
        // Done before painting, so no second WM_PAINT follows for this area, while anything the
        // handlers invalidate meanwhile stays marked.
        ValidateRect(Wnd, nullptr);
        if (HDC DC = GetDC(Wnd)) {
            TRect Clip, R;
            // Limits the bitmap to what can be seen. A fully covered window gives no overlap and
            // ends in InvalidateRect below.
            if (GetClipBox(DC, &Clip) != ERROR && IntersectRect(&R, &Client, &Clip)) {
                HBITMAP Bitmap = CreateCompatibleBitmap(DC, RectWidth(R), RectHeight(R));
                HDC MemDC = Bitmap ? CreateCompatibleDC(DC) : nullptr;
                if (MemDC) {
                    HGDIOBJ OldBitmap = SelectObject(MemDC, Bitmap);
                    {
                        TSavedDC Saved(MemDC);
                        // Client point R.left, R.top now falls on the bitmap's first pixel, so the
                        // handlers draw in their usual coordinates. WM_PAINT must honour the DC in
                        // its wParam.
                        SetWindowOrgEx(MemDC, R.left, R.top, nullptr);
                        SendMessageW(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), 0);
                        SendMessageW(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(MemDC), 0);
                    }
                    // Saved has already put the origin back, so the source starts at 0,0.
                    Drawn = BitBlt(DC, R.left, R.top, RectWidth(R), RectHeight(R), MemDC, 0, 0, SRCCOPY) != 0;
                    SelectObject(MemDC, OldBitmap);
                    DeleteDC(MemDC);
                }
                if (Bitmap) DeleteObject(Bitmap);
            }
            ReleaseDC(Wnd, DC);
        }
    }
    // Whatever went wrong, the window gets an ordinary paint later, which makes up for the
    // validation above.
    if (!Drawn) InvalidateRect(Wnd, nullptr, TRUE);
}

void DispatchPendingPaints() {
    MSG Msg;
    // The filter doesn't hold back WM_QUIT: GetMessageW returns 0 for it, and it is posted again
    // for the outer loop. A WM_PAINT goes away only when its window is validated, so a handler
    // that doesn't do so keeps this loop running.
    while (PeekMessageW(&Msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        const BOOL Got = GetMessageW(&Msg, nullptr, WM_PAINT, WM_PAINT);
        if (Got == -1) return;
        if (Got == 0) {
            PostQuitMessage(static_cast<int>(Msg.wParam));
            return;
        }
        DispatchMessageW(&Msg);
    }
}

void RemovePendingMessages(UINT FirstMsg, UINT LastMsg) {
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, FirstMsg, LastMsg, PM_REMOVE)) {
        // WM_QUIT passes any filter. It is posted again for the main loop, and the return is
        // needed because the next peek would fetch it once more.
        if (Msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(Msg.wParam));
            return;
        }
    }
}

TPoint MessagePosPoint() {
    const DWORD Pos = GetMessagePos();
    // The halves are signed: monitors left of or above the primary one have negative coordinates,
    // so 0xFFF6 must read as -10, not 65526.
    return {static_cast<int16_t>(LOWORD(Pos)), static_cast<int16_t>(HIWORD(Pos))};
}

// GetActiveWindow sees the calling thread's windows only; false may also mean that another thread
// or program is active.
bool ThreadHasActiveWindow() { return GetActiveWindow() != nullptr; }

// ---- Lists ----------------------------------------------------------------------

namespace {

// Creates the list on first use. An item already present keeps its place, even with AtFront, and
// the result is false.
bool AddToListAt(TList*& List, void* Item, bool AtFront) {
    if (!List) List = new TList;
    if (List->IndexOf(Item) >= 0) return false;
    if (AtFront)
        List->Insert(0, Item);
    else
        List->Add(Item);
    return true;
}

}  // namespace

bool AddToList(TList*& List, void* Item) { return AddToListAt(List, Item, false); }
bool AddToFrontOfList(TList*& List, void* Item) { return AddToListAt(List, Item, true); }

void RemoveFromList(TList*& List, void* Item) {
    if (!List) return;
    List->Remove(Item);
    // An emptied list is freed and List becomes null, matching the creation in AddToListAt. Code
    // looping over a list must check List again after a removal.
    if (List->Count() == 0) FreeAndNil(List);
}

int32_t IntegerMax(int32_t A, int32_t B) { return A > B ? A : B; }
int32_t IntegerMin(int32_t A, int32_t B) { return A < B ? A : B; }

// ---- System settings --------------------------------------------------------------

int32_t SystemParamValue(UINT Action, int32_t Default) {
    // Fits only actions that write at most 32 bits through the pointer.
    int32_t Value = 0;
    return SystemParametersInfoW(Action, 0, &Value, 0) ? Value : Default;
}

bool GetNonClientMetrics(NONCLIENTMETRICSW& Metrics) {
    // The system checks this size and refuses one it doesn't know; after a false result the other
    // fields hold nothing usable.
    Metrics.cbSize = 504;
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0) != 0;
}

bool IsWindowsXPOrLater() {
    const TWindowsVersion Version = WindowsVersion();
    // 5.0 fails, 5.1 passes on the minor version, and 6.0 passes on the major one alone.
    return Version.NT && (Version.Major > 5 || (Version.Major == 5 && Version.Minor >= 1));
}

bool FlatMenusActive() { return IsWindowsXPOrLater() && SystemParamValue(SPI_GETFLATMENU, 0) != 0; }

bool AccelUnderlinesShown() {
    // The default of -1 makes a failed query count as shown.
    return WindowsVersion().Major < 5 || SystemParamValue(SPI_GETKEYBOARDCUES, -1) != 0;
}

int32_t ReadMenuShowDelay() {
    if (WindowsVersion().Major < 4) return 400;
    int32_t Delay = 0;
    // The system's value is asked for on every call. Only the registry fallback is cached, so a
    // later change there goes unnoticed until the program restarts.
    if (!SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &Delay, 0)) {
        if (!MenuShowDelayRead) {
            MenuShowDelayCache = ReadMenuShowDelayFromRegistry();
            MenuShowDelayRead.exchange(true);
        }
        Delay = MenuShowDelayCache;
    }
    return Delay < 0 ? 0 : Delay;
}

// A missing key or value means 400; an unreadable, overlong, non-string or non-numeric one means
// 0. A negative number is passed on, and ReadMenuShowDelay raises it to 0.
int32_t ReadMenuShowDelayFromRegistry(HKEY Root) {
    HKEY Key;
    if (RegOpenKeyExW(Root, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS) return 400;
    Char Buffer[32] = {};
    DWORD Type = 0, Size = sizeof(Buffer);
    const LONG Error = RegQueryValueExW(Key, L"MenuShowDelay", nullptr, &Type, reinterpret_cast<BYTE*>(Buffer), &Size);
    RegCloseKey(Key);
    if (Error == ERROR_FILE_NOT_FOUND) return 400;
    if (Error != ERROR_SUCCESS || Type != REG_SZ) return 0;
    // Size is in bytes and may include the terminator: "400" stored with it has 8 bytes, thus 4
    // characters, and the cut at the null leaves 3. Without a terminator, find returns npos and
    // the text stays whole.
    String Text(Buffer, Size / sizeof(Char));
    Text = Text.substr(0, Text.find(L'\0'));
    int32_t Value;
    return TryStrToInt(Text, Value) ? Value : 0;
}

bool IsMenuSoundEnabled(const String& Alias, HKEY Root) {
    const TWindowsVersion Version = WindowsVersion();
    if (Version.Major < 5 || !Version.NT) return true;
    HKEY Key;
    const String Path = L"AppEvents\\Schemes\\Apps\\.Default\\" + Alias + L"\\.Current";
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS) return false;
    // Only whether the sound's file name is empty matters, so a tiny buffer will do: a longer name
    // fails with ERROR_MORE_DATA, which counts as enabled.
    Char Buffer[4] = {};
    DWORD Size = sizeof(Buffer);
    const LONG Error = RegQueryValueExW(Key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(Buffer), &Size);
    RegCloseKey(Key);
    return (Error == ERROR_SUCCESS && Buffer[0] != 0) || Error == ERROR_MORE_DATA;
}

void PlayMenuSound(const String& Alias) {
    const TWindowsVersion Version = WindowsVersion();
    // Returns while the sound plays, and stays silent instead of giving the default sound when
    // Alias has none.
    DWORD Flags = SND_ALIAS | SND_ASYNC | SND_NODEFAULT;
    if (!Version.NT) Flags |= SND_NOSTOP;
    if (Version.Major >= 6) Flags |= SndSystem;
    PlaySoundW(Alias.c_str(), nullptr, Flags);
}

// ---- Monitors -------------------------------------------------------------------

TRect ScreenRect(bool WorkArea) {
    TRect R;
    // Describes the primary monitor only. If the work area can't be read, the full screen stands
    // in.
    if (WorkArea && SystemParametersInfoW(SPI_GETWORKAREA, 0, &R, 0)) return R;
    return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// The count is read afresh each time, as monitors can come and go while the program runs.
bool MultiMonitorActive() { return Functions().MultiMonitorFunctions && GetSystemMetrics(SM_CMONITORS) > 1; }

// R is left alone when the result is false, so callers need a rectangle to fall back on.
bool MonitorInfoRect(HMONITOR Monitor, bool WorkArea, TRect& R) {
    MONITORINFO Info{};
    Info.cbSize = 40;
    if (!Functions().GetMonitorInfoA || !Functions().GetMonitorInfoA(Monitor, &Info)) return false;
    R = WorkArea ? Info.rcWork : Info.rcMonitor;
    return true;
}

namespace {

template <class FindMonitor>
TRect NearestMonitorRect(bool WorkArea, FindMonitor Find) {
    TRect R;
    // Find runs only after MultiMonitorActive has confirmed that the functions exist, so the
    // lambdas passed in may call them directly.
    if (MultiMonitorActive() && MonitorInfoRect(Find(Functions()), WorkArea, R)) return R;
    return ScreenRect(WorkArea);
}

}  // namespace

TRect RectMonitorRect(const TRect& R, bool WorkArea) {
    return NearestMonitorRect(WorkArea, [&](const TOptionalFunctions& F) {
        return F.MonitorFromRect(&R, MONITOR_DEFAULTTONEAREST);
    });
}

TRect PointMonitorRect(const TPoint& P, bool WorkArea) {
    return NearestMonitorRect(WorkArea, [&](const TOptionalFunctions& F) {
        return F.MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST);
    });
}

TRect WindowMonitorRect(HWND Wnd, bool WorkArea) {
    return NearestMonitorRect(WorkArea, [&](const TOptionalFunctions& F) {
        return F.MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST);
    });
}

// ---- Optional system functions ----------------------------------------------------

bool GradientFillAvailable() { return Functions().GradientFill != nullptr; }

void GradientFillRect(HDC DC, const TRect& R, TColor StartColor, TColor EndColor, bool Horizontal) {
    // Draws nothing without the system function; a caller that needs a filled background has to
    // provide another way, as DrawSmallWindowCaption does.
    if (!GradientFillAvailable()) return;
    auto Vertex = [](LONG X, LONG Y, TColor Color) {
        const COLORREF RGBValue = static_cast<COLORREF>(ColorToRGB(Color));
        // Vertex colours have 16 bits a channel with the 8-bit value in the upper byte: 0x80
        // becomes 0x8000.
        return TRIVERTEX{X, Y, static_cast<COLOR16>(GetRValue(RGBValue) << 8),
                         static_cast<COLOR16>(GetGValue(RGBValue) << 8), static_cast<COLOR16>(GetBValue(RGBValue) << 8),
                         0};
    };
    // Two opposite corners are enough. Horizontal runs from StartColor at the left to EndColor at
    // the right, otherwise it runs from top to bottom.
    TRIVERTEX Vertices[2] = {Vertex(R.left, R.top, StartColor), Vertex(R.right, R.bottom, EndColor)};
    GRADIENT_RECT Gradient{0, 1};
    Functions().GradientFill(DC, Vertices, 2, &Gradient, 1, Horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void InitTrackMouseEvent() {
    if (TrackMouseEventLookedUp) return;
    auto Proc = LookUp<TTrackMouseEvent>(GetModuleHandleW(L"user32.dll"), "TrackMouseEvent");
    if (!Proc) Proc = LookUp<TTrackMouseEvent>(LoadQuietly(L"comctl32.dll"), "_TrackMouseEvent");
    TrackMouseEventProc = Proc;
    // Raised after the pointer is stored, so a thread that finds it set also sees the pointer. A
    // failed lookup counts too and isn't repeated.
    TrackMouseEventLookedUp.exchange(true);
}

bool StartMouseTracking(HWND Wnd, DWORD Flags) {
    // False, whether from a missing function or a refused call, means this call started no
    // tracking, so don't wait for its messages.
    if (!TrackMouseEventProc) return false;
    TRACKMOUSEEVENT Event{24, Flags, Wnd, 0};
    return TrackMouseEventProc(&Event) != 0;
}

void CallLockSetForegroundWindow(bool Lock) {
    if (Functions().LockSetForegroundWindow) Functions().LockSetForegroundWindow(Lock ? LSFW_LOCK : LSFW_UNLOCK);
}

// ---- Drawing --------------------------------------------------------------------

void FillDither(HDC DC, const TRect& R) {
    const COLORREF Face = GetSysColor(COLOR_BTNFACE), Light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // RGBQUAD stores blue first and COLORREF red first, so the channels have to be picked out
    // singly.
    auto Quad = [](COLORREF C) { return RGBQUAD{GetBValue(C), GetGValue(C), GetRValue(C), 0}; };
    // A packed 1-bit DIB: header, two colours, eight rows of 32 bits.
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[2];
        DWORD Rows[8];
    } Pattern{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
              {Quad(Face), Quad(Light)},
              {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};
    HBRUSH Brush = CreateDIBPatternBrushPt(&Pattern, DIB_RGB_COLORS);
    FillRect(DC, &R, Brush);
    DeleteObject(Brush);
}

void FillPolygon(TCanvas* Canvas, const TPoint (&Points)[3], TColor Color) {
    // Polygon draws its outline with the pen; the same colour makes the edge part of the filled
    // shape.
    Canvas->Pen()->SetColor(Color);
    Canvas->Brush()->SetColor(Color);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Polygon({Points[0], Points[1], Points[2]});
    // The brush is left clear and pen and brush keep Color, so later drawing on Canvas must set
    // what it needs.
    Canvas->Brush()->SetStyle(bsClear);
}

// Cuts the inner rectangle out of the outer one. R 0,0,100,50 with Size 3,3 loses 3,3,97,47 and
// keeps a 3-pixel ring; when nothing is left inside, the region is solid. An empty R gives an
// empty region, not null. The caller deletes the result.
HRGN CreateFrameRegion(const TRect& R, const TSize& Size) {
    if (IsRectEmpty(&R)) return CreateRectRgn(0, 0, 0, 0);
    HRGN Result = CreateRectRgnIndirect(&R);
    TRect Inner = R;
    InflateRect(&Inner, -Size.cx, -Size.cy);
    if (Result && !IsRectEmpty(&Inner)) {
        HRGN InnerRegion = CreateRectRgnIndirect(&Inner);
        CombineRgn(Result, Result, InnerRegion, RGN_XOR);
        DeleteObject(InnerRegion);
    }
    return Result;
}

// Inverts only where the old and new frames differ, so parts common to both don't flicker.
// Inverting twice restores the screen: pass the last rectangle as OldRect to move the frame, and a
// null NewRect to remove it. Brush, sizes and the picture beneath must stay the same between
// calls.
void DrawInvertRect(HDC DC, const TRect* NewRect, const TRect* OldRect, const TSize& NewSize, const TSize& OldSize,
                    HBRUSH Brush) {
    const TRect Empty{0, 0, 0, 0};
    HRGN Region = CreateFrameRegion(NewRect ? *NewRect : Empty, NewSize);
    if (!Region) return;
    if (OldRect) {
        HRGN OldRegion = CreateFrameRegion(*OldRect, OldSize);
        CombineRgn(Region, Region, OldRegion, RGN_XOR);
        DeleteObject(OldRegion);
    }
    {
        // Takes Brush and the clip back out of the DC at the end of the scope, so the caller can
        // delete the brush afterwards.
        TSavedDC Saved(DC);
        SelectClipRgn(DC, Region);
        TRect Clip;
        GetClipBox(DC, &Clip);
        SelectObject(DC, Brush);
        PatBlt(DC, Clip.left, Clip.top, RectWidth(Clip), RectHeight(Clip), PATINVERT);
    }
    DeleteObject(Region);
}

// CreateBitmap expects rows padded to 16 bits, so Bits for a width of 8 needs two bytes a row.
HBITMAP CreateMonoBitmap(int Width, int Height, const void* Bits) { return CreateBitmap(Width, Height, 1, 1, Bits); }

void DrawMonoGlyph(HDC DC, const TRect& R, const void* Bits, int SysColor) {
    // Destination xor (Source and (Pattern xor Destination)): with white for
    // set bits, they take the brush's colour; the rest stays.
    constexpr DWORD DSPDxax = 0x00E20746;
    HBITMAP Glyph = CreateMonoBitmap(8, 8, Bits);
    HDC GlyphDC = CreateCompatibleDC(DC);
    HGDIOBJ OldBitmap = SelectObject(GlyphDC, Glyph);
    // Blitting from a monochrome DC turns clear bits into the text colour and set bits into the
    // background colour; black and white make them the mask the raster operation needs.
    const COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0));
    const COLORREF OldBack = SetBkColor(DC, RGB(255, 255, 255));
    // System colour brushes belong to the system and must not be deleted.
    HGDIOBJ OldBrush = SelectObject(DC, GetSysColorBrush(SysColor));
    // A larger R doesn't stretch the glyph; a smaller one cuts it off at the right and bottom.
    BitBlt(DC, R.left, R.top, std::min<int32_t>(RectWidth(R), 8), std::min<int32_t>(RectHeight(R), 8), GlyphDC, 0, 0,
           DSPDxax);
    SelectObject(DC, OldBrush);
    SetBkColor(DC, OldBack);
    SetTextColor(DC, OldText);
    SelectObject(GlyphDC, OldBitmap);
    DeleteDC(GlyphDC);
    DeleteObject(Glyph);
}

HBRUSH CreateHalftoneBrush() {
    static const WORD Pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP Bitmap = CreateMonoBitmap(8, 8, Pattern);
    HBRUSH Brush = CreatePatternBrush(Bitmap);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once. The caller
    // deletes the brush.
    DeleteObject(Bitmap);
    return Brush;
}

void DrawHalftoneInvertRect(HDC DC, const TRect* NewRect, const TRect* OldRect, const TSize& NewSize,
                            const TSize& OldSize) {
    HBRUSH Brush = CreateHalftoneBrush();
    DrawInvertRect(DC, NewRect, OldRect, NewSize, OldSize, Brush);
    DeleteObject(Brush);
}

void DrawSmallWindowCaption(HWND Wnd, HDC DC, const TRect& R, const String& Caption, bool Active, int PPI) {
    if (R.left >= R.right) return;
    const bool Gradient = SystemParamValue(SPI_GETGRADIENTCAPTIONS, 0) != 0;
    // On this path the system draws the window's own text, and Caption and PPI have no effect.
    if (WindowsVersion().Major <= 5) {
        DrawCaption(Wnd, DC, &R, DC_TEXT | DC_SMALLCAP | (Active ? DC_ACTIVE : 0) | (Gradient ? DC_GRADIENT : 0));
        return;
    }
    const int CaptionColor = Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    const int GradientColor = Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION;
    const int TextColor = Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT;
    // Equal colours would give a plain fill anyway, so the gradient is skipped.
    if (Gradient && GradientFillAvailable() && GetSysColor(CaptionColor) != GetSysColor(GradientColor))
        GradientFillRect(DC, R, clSystemColor | CaptionColor, clSystemColor | GradientColor, true);
    else
        FillRect(DC, &R, GetSysColorBrush(CaptionColor));
    TRect TextRect = R;
    TextRect.left += GetSystemMetrics(SM_CXEDGE);
    NONCLIENTMETRICSW Metrics;
    // By now the background is painted; only the text is left out.
    if (TextRect.left >= TextRect.right || !GetNonClientMetrics(Metrics)) return;
    HDC ScreenDC = GetDC(nullptr);
    const int ScreenPPI = GetDeviceCaps(ScreenDC, LOGPIXELSY);
    ReleaseDC(nullptr, ScreenDC);
    // The metrics are taken as made for the screen's resolution: a height of -12 at 96 becomes -18
    // for a PPI of 144.
    Metrics.lfSmCaptionFont.lfHeight = MulDiv(Metrics.lfSmCaptionFont.lfHeight, PPI, ScreenPPI);
    HFONT Font = CreateFontIndirectW(&Metrics.lfSmCaptionFont);
    HGDIOBJ OldFont = SelectObject(DC, Font);
    const COLORREF OldColor = SetTextColor(DC, GetSysColor(TextColor));
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    String Text = Caption;
    DrawTextStr(DC, Text, TextRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(DC, OldMode);
    SetTextColor(DC, OldColor);
    SelectObject(DC, OldFont);
    DeleteObject(Font);
}

// Rewrites Bitmap's own pixels, which must be 32-bit with colours not yet multiplied by alpha.
// Hand a bitmap in once only, since a second call would apply opacity and alpha again.
void DrawBitmapBlended(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y, Byte Opacity, bool Grayscale) {
    const int Width = Bitmap->Width(), Height = Bitmap->Height();
    for (int Row = 0; Row < Height; ++Row)
        for (int Column = 0; Column < Width; ++Column) {
            uint32_t& Pixel = *PixelAt(Bitmap, Column, Row);
            Byte B = Pixel & 0xFF, G = (Pixel >> 8) & 0xFF, R = (Pixel >> 16) & 0xFF, A = Pixel >> 24;
            // Must precede the premultiplying, which uses the reduced alpha: 200 at Opacity 128
            // becomes 100, and a colour of 200 then becomes 78.
            if (Opacity < 255) A = RoundByte(A * Opacity / 255.0);
            if (Grayscale) B = G = R = RoundByte(0.299 * B + 0.587 * G + 0.114 * R);
            // AlphaBlend wants the colours premultiplied.
            auto Premultiply = [A](Byte C) { return static_cast<uint32_t>((C * A + 127) / 255); };
            Pixel = Premultiply(B) | Premultiply(G) << 8 | Premultiply(R) << 16 | static_cast<uint32_t>(A) << 24;
        }
    // The constant alpha stays at 255 because Opacity is already part of every pixel.
    const BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(Canvas->Handle(), X, Y, Width, Height, Bitmap->Canvas()->Handle(), 0, 0, Width, Height, Blend);
}

void PaintImageShadow(TCanvas* Canvas, const TRect& R, TCustomImageList* ImageList, int32_t Index) {
    // Finds the image's shape by drawing it on a copy of the background and comparing with an
    // untouched copy. Pixels that differ are darkened in the untouched copy, which then goes back
    // to Canvas.
    const int Width = RectWidth(R), Height = RectHeight(R);
    TBitmap Background(Width, Height), Drawn(Width, Height);
    for (TBitmap* Copy : {&Background, &Drawn})
        BitBlt(Copy->Canvas()->Handle(), 0, 0, Width, Height, Canvas->Handle(), R.left, R.top, SRCCOPY);
    // Enabled must be true here: with false, PaintImageFromList would call this function again
    // without end.
    PaintImageFromList(Drawn.Canvas(), Rect(0, 0, Width, Height), ImageList, Index, true);
    for (int Row = 0; Row < Height; ++Row)
        for (int Column = 0; Column < Width; ++Column) {
            uint32_t& Back = *PixelAt(&Background, Column, Row);
            const uint32_t Image = *PixelAt(&Drawn, Column, Row);
            if (Back == Image) continue;
            // The weights add up to 255, so white gives 254 and black 0. Factor then runs from 170
            // for black to 254 for white: dark image pixels take away about a third of the
            // background, light ones hardly anything. A channel of 200 under black becomes 200 *
            // 170 >> 8 = 132.
            const uint32_t Light = (29 * ((Image >> 16) & 0xFF) + 150 * ((Image >> 8) & 0xFF) + 76 * (Image & 0xFF)) >> 8;
            const uint32_t Factor = Light / 3 + 170;
            auto Darken = [&](int Shift) { return (((Back >> Shift) & 0xFF) * Factor >> 8) << Shift; };
            Back = (Back & 0xFF000000u) | Darken(16) | Darken(8) | Darken(0);
        }
    BitBlt(Canvas->Handle(), R.left, R.top, Width, Height, Background.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void PaintImageFromList(TCanvas* Canvas, const TRect& R, TCustomImageList* ImageList, int32_t Index, bool Enabled) {
    // A null list or an index out of range draws nothing, so callers may pass -1 for no image.
    if (!ImageList || Index < 0 || Index >= ImageList->Count()) return;
    // An enabled image is placed at R's corner and R's size isn't used; a disabled one is confined
    // to R.
    if (Enabled)
        ImageList->Draw(Canvas, R.left, R.top, Index, true);
    else
        PaintImageShadow(Canvas, R, ImageList, Index);
}

bool IsVirtualImageList(TCustomImageList* ImageList) {
    // Compares the exact class name, so a descendant with a name of its own isn't recognised.
    return ImageList && ImageList->ClassName() == L"TVirtualImageList";
}

TPoint ImageListSize(TCustomImageList* ImageList) {
    return ImageList ? Point(ImageList->Width(), ImageList->Height()) : Point(0, 0);
}

// ---- Scaling --------------------------------------------------------------------

int CurrentPPIOf(TControl* Control) { return Control->CurrentPPI(); }

// 96 is the base at which Value is unchanged. MulDiv rounds to the nearest: 5 at 144 is 7.5 and
// becomes 8.
int32_t ScalePixels(TControl* Control, int32_t Value) { return MulDiv(Value, CurrentPPIOf(Control), 96); }
