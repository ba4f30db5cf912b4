/*
 * Paints a window control without flicker: background first, then content, into an off-screen
 * buffer that is copied to the target in one go. Dispatch routes WM_PAINT to WMPaint, which either
 * leaves the work to TWinControl or buffers the window together with its children; PaintWindow
 * adds a buffer for the control's own drawing where none is expected to be in place. That buffer
 * is the system's buffered-paint service, a bitmap the size of the painted rectangle, or a
 * client-sized one that may be kept. Two cached bitmaps can live on between paints, and a new size
 * or a changed caching setting drops them through DeleteCaches.
 */
#include "BaseControls.h"

#include <uxtheme.h>

#include "Utils.h"
#include "frame/Themes.h"

namespace {

// Where a control's client area lies inside its own window.
TRect ClientOffset(TControl* Control) {
    auto* Windowed = dynamic_cast<TWinControl*>(Control);
    if (!Windowed) return Rect(0, 0, Control->Width(), Control->Height());
    WINDOWINFO Info = {};
    Info.cbSize = sizeof(Info);
    if (GetWindowInfo(Windowed->Handle(), &Info)) {
        // Both rectangles are in screen coordinates, so taking off the window's corner leaves the
        // offset: a window at (100, 50) whose client area starts at (102, 52) gives (2, 2).
        TRect R = Info.rcClient;
        OffsetRect(&R, -Info.rcWindow.left, -Info.rcWindow.top);
        return R;
    }
    NCCALCSIZE_PARAMS Params = {};
    Params.rgrc[0] = Rect(0, 0, Control->Width(), Control->Height());
    // With FALSE the message takes a plain RECT. rgrc[0] is the first member of Params, so the
    // address of Params serves, and the handler turns the window rectangle into the client
    // rectangle in place.
    Windowed->Perform(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&Params));
    return Params.rgrc[0];
}

void FillWithColor(HDC DC, const TRect& R, TColor Color) {
    // The stock DC brush takes its colour from the DC, so there is no brush to create or free; the
    // old colour goes back for whoever uses the DC next.
    const COLORREF Old = SetDCBrushColor(DC, static_cast<COLORREF>(Color));
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(DC, Old);
}

void DeleteBitmap(HBITMAP& Bitmap) {
    if (Bitmap) DeleteObject(Bitmap);
    Bitmap = nullptr;
}

// Copies Rect of Bitmap to the same place of DC.
void CopyFromBitmap(HDC DC, const TRect& Rect, HBITMAP Bitmap) {
    HDC MemDC = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(MemDC, Bitmap);
    BitBlt(DC, Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect), MemDC, Rect.left, Rect.top, SRCCOPY);
    SelectObject(MemDC, Old);
    DeleteDC(MemDC);
}

}  // namespace

TNvCustomControl::TNvCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas(this)) {
    SetControlStyle((ControlStyle() - csOpaque) | csParentBackground);
    SetParentDoubleBuffered(false);
}

TNvCustomControl::~TNvCustomControl() { DeleteCaches(); }

void TNvCustomControl::DeleteCaches() {
    DeleteBitmap(CacheBitmap);
    DeleteBitmap(CacheBackground);
}

// ---- Properties -------------------------------------------------------------------

void TNvCustomControl::SetBufferedChildren(bool Value) {
    if (FBufferedChildren == Value) return;
    FBufferedChildren = Value;
    // A value of its own ends the inheriting; the handler in Dispatch turns it on again when the
    // value came from the parent.
    FParentBufferedChildren = false;
    NotifyControls(CM_PARENT_BUFFERED_CHILDREN_CHANGED);
}

void TNvCustomControl::SetParentBufferedChildren(bool Value) {
    if (FParentBufferedChildren == Value) return;
    FParentBufferedChildren = Value;
    if (Parent() && !ComponentState().Contains(csReading)) Perform(CM_PARENT_BUFFERED_CHILDREN_CHANGED, 0, 0);
}

void TNvCustomControl::SetIsCachedBuffer(bool Value) {
    if (FIsCachedBuffer == Value) return;
    FIsCachedBuffer = Value;
    DeleteCaches();
}

void TNvCustomControl::SetIsCachedBackground(bool Value) {
    if (FIsCachedBackground == Value) return;
    FIsCachedBackground = Value;
    DeleteCaches();
}

void TNvCustomControl::SetIsFullSizeBuffer(bool Value) {
    FIsFullSizeBuffer = Value;
    DeleteCaches();
}

void TNvCustomControl::SetIsOpaque(bool Value) {
    if (IsOpaque() == Value) return;
    SetControlStyle(Value ? ControlStyle() | csOpaque : ControlStyle() - csOpaque);
    Invalidate();
}

// ---- Painting ---------------------------------------------------------------------

bool TNvCustomControl::UsesBufferedPaint() const {
    return DwmCompositionEnabled() && !FIsFullSizeBuffer && !FIsCachedBuffer;
}

namespace {

// Paints through the system's buffered-paint service over Rect of DC; a
// refused buffer skips the paint.
template <class PaintFn>
void BufferedPaint(HDC DC, const TRect& Rect, PaintFn Paint) {
    // The service has to be initialised in each thread that uses it, hence thread_local.
    static thread_local const HRESULT Initialised = BufferedPaintInit();
    (void)Initialised;
    HDC PaintDC = nullptr;
    HPAINTBUFFER Buffer = BeginBufferedPaint(DC, &Rect, BPBF_TOPDOWNDIB, nullptr, &PaintDC);
    if (!Buffer) return;
    TFinally Done([Buffer] { EndBufferedPaint(Buffer, TRUE); });
    Paint(PaintDC);
}

}  // namespace

void TNvCustomControl::PaintWindow(HDC DC) {
    TRect R;
    if (GetClipBox(DC, &R) == ERROR) R = ClientRect();
    // Either flag means that DC is painted on directly. For FBufferedChildren, WMPaint has already
    // put a buffer behind it or was given a DC by its caller.
    if (FBufferedChildren || DoubleBuffered()) return PaintPhases(DC, R);
    if (UsesBufferedPaint()) return BufferedPaint(DC, R, [&](HDC PaintDC) { PaintPhases(PaintDC, R); });
    TNvPaintBuffer Buffer;
    BeginOwnBuffer(DC, R, Buffer);
    TFinally Done([&] { EndOwnBuffer(Buffer); });
    PaintPhases(Buffer.MemDC, R);
}

void TNvCustomControl::PaintPhases(HDC DC, const TRect& Rect) {
    PaintBackground(DC, Rect);
    PaintContent(DC);
}

void TNvCustomControl::PaintBackground(HDC DC, const TRect& Rect) {
    if (!ControlStyle().Contains(csParentBackground)) {
        FillWithOwnColor(DC, ClientRect(), IsStyledClientControl(this), StyledClientColor(Color(), this));
    } else if (FIsCachedBackground) {
        if (!CacheBackground) {
            const TRect Client = ClientRect();
            HDC MemDC = CreateCompatibleDC(DC);
            // Made from DC, not MemDC: a new memory DC holds a 1x1 monochrome bitmap, and a bitmap
            // compatible with that would be monochrome too.
            CacheBackground = CreateCompatibleBitmap(DC, Client.right, Client.bottom);
            HGDIOBJ Old = SelectObject(MemDC, CacheBackground);
            DrawBackdrop(MemDC);
            SelectObject(MemDC, Old);
            DeleteDC(MemDC);
        }
        CopyFromBitmap(DC, Rect, CacheBackground);
    } else {
        DrawBackdrop(DC);
    }
}

void TNvCustomControl::FillWithOwnColor(HDC DC, const TRect& R, bool Styled, TColor StyleColor) {
    if (Styled)
        FillWithColor(DC, R, StyleColor);
    else
        FillRect(DC, &R, Brush()->Handle());
}

void TNvCustomControl::DrawBackdrop(HDC DC) {
    TWinControl* ParentControl = Parent();
    if (!ParentControl) return;
    const int Saved = SaveDC(DC);
    TFinally Restore([&] { RestoreDC(DC, Saved); });
    // The parent's client coordinates map onto this control's.
    const TRect Offset = ClientOffset(this);
    POINT Origin;
    GetViewportOrgEx(DC, &Origin);
    // For a control at (10, 20) with a 2-pixel frame the origin moves by (-12, -22), so the
    // parent's point (12, 22) lands on this client area's (0, 0). Starting from the present origin
    // keeps a shift already set on DC.
    SetViewportOrgEx(DC, Origin.x - (Left() + Offset.left), Origin.y - (Top() + Offset.top), nullptr);
    const TRect ParentClient = ClientOffset(ParentControl);
    IntersectClipRect(DC, 0, 0, RectWidth(ParentClient), RectHeight(ParentClient));
    // The erase message comes first because it fills the background that the parent's printed
    // content then goes over.
    SendMessageW(ParentControl->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    SendMessageW(ParentControl->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
}

void TNvCustomControl::PaintContent(HDC DC) {
    PaintOn(FCanvas.get(), DC, [this] {
        // The handlers get the whole client area, even when only a part of it is being painted.
        const TRect Client = ClientRect();
        if (OnPainting) OnPainting(this, FCanvas.get(), Client);
        Paint();
        if (OnPaint) OnPaint(this, FCanvas.get(), Client);
    });
}

void TNvCustomControl::BeginOwnBuffer(HDC DC, const TRect& Rect, TNvPaintBuffer& Buffer) {
    Buffer = {Rect, DC, CreateCompatibleDC(DC), nullptr, nullptr, {}};
    if (!Buffer.MemDC) {
        // EndOwnBuffer knows this case by the two DCs being equal and then has nothing to copy or
        // free.
        Buffer.MemDC = DC;  // unbuffered
        return;
    }
    // EndOwnBuffer asks the same question, so the buffer settings must not change between the two
    // calls.
    if (UsesRectBuffer()) {
        // Rect's top left lands on the bitmap's (0, 0).
        Buffer.Bitmap = CreateCompatibleBitmap(DC, RectWidth(Rect), RectHeight(Rect));
        Buffer.OldBitmap = SelectObject(Buffer.MemDC, Buffer.Bitmap);
        // With Rect at (30, 40), client point (30, 40) now falls on pixel (0, 0), and the drawing
        // code goes on using client coordinates.
        OffsetWindowOrgEx(Buffer.MemDC, Rect.left, Rect.top, &Buffer.OldOrigin);
        return;
    }
    const TRect Client = ClientRect();
    HBITMAP Bitmap;
    if (FIsCachedBuffer) {
        if (!CacheBitmap) CacheBitmap = CreateCompatibleBitmap(DC, Client.right, Client.bottom);
        // Buffer.Bitmap stays null here, which keeps EndOwnBuffer from deleting the cached bitmap.
        Bitmap = CacheBitmap;
    } else {
        Bitmap = Buffer.Bitmap = CreateCompatibleBitmap(DC, Client.right, Client.bottom);
    }
    Buffer.OldBitmap = SelectObject(Buffer.MemDC, Bitmap);
    IntersectClipRect(Buffer.MemDC, Rect.left, Rect.top, Rect.right, Rect.bottom);
}

void TNvCustomControl::EndOwnBuffer(TNvPaintBuffer& Buffer) {
    if (Buffer.MemDC == Buffer.DC) return;
    const TRect& R = Buffer.Rect;
    if (UsesRectBuffer()) {
        SetWindowOrgEx(Buffer.MemDC, Buffer.OldOrigin.x, Buffer.OldOrigin.y, nullptr);
        BitBlt(Buffer.DC, R.left, R.top, RectWidth(R), RectHeight(R), Buffer.MemDC, 0, 0, SRCCOPY);
    } else {
        BitBlt(Buffer.DC, R.left, R.top, RectWidth(R), RectHeight(R), Buffer.MemDC, R.left, R.top, SRCCOPY);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(Buffer.MemDC, Buffer.OldBitmap);
    if (Buffer.Bitmap) DeleteObject(Buffer.Bitmap);
    DeleteDC(Buffer.MemDC);
}

// ---- Messages ---------------------------------------------------------------------

void TNvCustomControl::WMPaint(TMessage& Message) {
    SetControlState(ControlState() | csCustomPaint);
    TFinally Done([this] { SetControlState(ControlState() - csCustomPaint); });
    // A DC in WParam means that the caller provides the target, so BeginPaint is not called for
    // it.
    if (!FBufferedChildren || DoubleBuffered() || Message.WParam) return TWinControl::Dispatch(Message);
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(FHandle, &PS);
    TFinally End([&] { EndPaint(FHandle, &PS); });
    const TRect R = PS.rcPaint;
    auto PaintAll = [this](HDC PaintDC) {
        TMessage Paint{WM_PAINT, reinterpret_cast<WPARAM>(PaintDC), 0, 0};
        PaintHandler(Paint);
    };
    if (UsesBufferedPaint()) return BufferedPaint(DC, R, PaintAll);
    TNvPaintBuffer Buffer;
    BeginOwnBuffer(DC, R, Buffer);
    // Declared after End and so run before it: the buffer must reach DC before EndPaint releases
    // that DC.
    TFinally EndBuffer([&] { EndOwnBuffer(Buffer); });
    PaintAll(Buffer.MemDC);
}

// A border ring of its own (without bevels) takes the control's colour.
void TNvCustomControl::WMNCPaint(TMessage& Message) {
    if (BevelKind() != bkNone || BorderWidth() == 0) return TWinControl::Dispatch(Message);
    HDC DC = GetWindowDC(FHandle);
    TFinally Release([&] { ReleaseDC(FHandle, DC); });
    const TRect Client = ClientOffset(this);
    // A window DC counts from the window's corner. For a 100 by 60 window with a 3-pixel border,
    // leaving out (3, 3) to (97, 57) lets the fill below touch only the ring.
    ExcludeClipRect(DC, Client.left, Client.top, Client.right, Client.bottom);
    TRect Window;
    GetWindowRect(FHandle, &Window);
    OffsetRect(&Window, -Window.left, -Window.top);
    FillWithOwnColor(DC, Window, IsStyledBorderControl(this), StyledBorderColor(Color(), this));
    Message.Result = 0;
}

// Painting covers the background, but an opaque graphic child that has no
// colour to paint with (only a Transparent property) gets the control's
// brush behind it.
void TNvCustomControl::WMEraseBkgnd(TMessage& Message) {
    if (DoubleBuffered()) return TWinControl::Dispatch(Message);
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* Child = Controls(I);
        if (dynamic_cast<TWinControl*>(Child) || !Child->ControlStyle().Contains(csOpaque) || !Child->Visible() ||
            !Child->HasTransparentWithoutColor())
            continue;
        const TRect Bounds = Child->BoundsRect();
        FillRect(DC, &Bounds, Brush()->Handle());
    }
    // Nonzero tells Windows that the background is dealt with, so it is not erased on screen ahead
    // of the buffered paint.
    Message.Result = 1;
}

void TNvCustomControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        return;
    case WM_SIZE:
        // Both bitmaps were made for the old client size; the next paint that needs one creates it
        // anew.
        DeleteCaches();
        break;
    case WM_WINDOWPOSCHANGED:
        // The parent's background behind the control may differ now.
        if (!IsOpaque() && ControlStyle().Contains(csParentBackground)) {
            DeleteCaches();
            Invalidate();
        }
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        return;
    case WM_NCPAINT:
        WMNCPaint(Message);
        return;
    case WM_SETTEXT:
    case CM_TEXTCHANGED:
        TWinControl::Dispatch(Message);
        TextChangedNotify();
        return;
    case CM_PARENT_BUFFERED_CHILDREN_CHANGED:
        if (!FParentBufferedChildren) return;
        if (Parent()) {
            auto* ParentControl = dynamic_cast<TNvCustomControl*>(Parent());
            // A parent of another class counts as false. SetBufferedChildren passes a changed
            // value on to the children, so it travels down the tree as far as controls inherit it.
            SetBufferedChildren(ParentControl && ParentControl->FBufferedChildren);
        }
        // SetBufferedChildren clears the flag when the value changes; without this line the
        // control would stop following its parent.
        FParentBufferedChildren = true;
        return;
    }
    TWinControl::Dispatch(Message);
}
