/*
 * Paints a Windows track bar in the current skin by answering the control's custom draw
 * notifications. Dispatch passes them to CNNotify, which asks for one notification per part and
 * lets PaintItem draw ticks, channel and thumb at the rectangles the control reports.
 * PaintTrackBarPart then chooses the drawing by skin type and adds the selection over the channel.
 * FTickMarks is kept beside the base property because it has a centre setting that the system
 * lacks. Messages that alter the look call InvalidateBackground, so that the control draws its
 * parts again.
 */
#include "skins/TrackBar.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "frame/ExtCtrls.h"
#include "toolbar/Common.h"

namespace {

// A key release the message loop hands to the window that holds the capture.
constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;

// The table is indexed by the enum value, so its order must follow TSkTickMark. The last two
// values share tmBoth, as the system control has no centred ticks.
TTickMark SystemTickMark(TSkTickMark Value) {
    static constexpr TTickMark Marks[] = {tmBottomRight, tmTopLeft, tmBoth, tmBoth};
    return Marks[Value];
}

TThemedElementDetails ThumbElement(TSkTickMark TickMarks, bool Vertical, int32_t ThumbState) {
    // By tick marks (bottom-right, top-left, both), then axis, then state
    // (normal, hot, pressed).
    static constexpr TThemedElementDetails Elements[3][2][3] = {
        {{ttbThumbBottomNormal, ttbThumbBottomHot, ttbThumbBottomPressed},
         {ttbThumbRightNormal, ttbThumbRightHot, ttbThumbRightPressed}},
        {{ttbThumbTopNormal, ttbThumbTopHot, ttbThumbTopPressed},
         {ttbThumbLeftNormal, ttbThumbLeftHot, ttbThumbLeftPressed}},
        {{ttbThumbNormal, ttbThumbHot, ttbThumbPressed}, {ttbThumbVertNormal, ttbThumbVertHot, ttbThumbVertPressed}},
    };
    // GetThumbState reports 0, 2 or 3, while the table counts 0, 1, 2: state 3 (pressed) becomes
    // column 2 and state 2 (hot) becomes column 1.
    const int State = ThumbState == 3 ? 2 : ThumbState == 2 ? 1 : 0;
    return Elements[SystemTickMark(TickMarks)][Vertical][State];
}

}  // namespace

// ---- TSkTrackBar ------------------------------------------------------------------

TSkTrackBar::TSkTrackBar(TComponent* AOwner) : TTrackBar(AOwner) { GlobalSkinManager()->AddSkinNotification(this); }

TSkTrackBar::~TSkTrackBar() { GlobalSkinManager()->RemoveSkinNotification(this); }

void TSkTrackBar::SetTickMarks(TSkTickMark Value) {
    if (FTickMarks == Value) return;
    // Between tmxBoth and tmxCenter the base property keeps the value tmBoth, so its setter sees
    // no change. The window is then recreated here to make the new marks show.
    const bool SameSystemMarks = SystemTickMark(FTickMarks) == SystemTickMark(Value);
    FTickMarks = Value;
    TTrackBar::SetTickMarks(SystemTickMark(Value));
    if (SameSystemMarks && HandleAllocated()) RecreateWnd();
}

void TSkTrackBar::CreateParams(TCreateParams& Params) {
    TTrackBar::CreateParams(Params);
    // Read from the final style each time the window is created, so the flag follows the style
    // that the control really has.
    FCanDrawChannelSelection = (Params.Style & TBS_ENABLESELRANGE) != 0;
}

// For a vertical bar an answer of left 10, top 5, right 200, bottom 9 is turned into left 5, top
// 10, right 9, bottom 200. ThumbRect is used as the control gives it.
TRect TSkTrackBar::ChannelRect() {
    TRect R = {};
    Perform(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&R));
    // The control answers as if every bar were horizontal.
    return Vertical() ? Rect(R.top, R.left, R.bottom, R.right) : R;
}

TRect TSkTrackBar::ThumbRect() {
    TRect R = {};
    Perform(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&R));
    return R;
}

bool TSkTrackBar::HasThumb() const {
    return (GetWindowLongPtrW(FHandle, GWL_STYLE) & TBS_NOTHUMB) == 0;
}

// Later tests override earlier ones: 0 is normal, 2 is hot and 3 is pressed. In the designer the
// cursor is ignored. With the Windows skin type a focused bar shows its thumb as hot, and holding
// the capture wins over both.
int32_t TSkTrackBar::GetThumbState() {
    int32_t State = 0;
    if (!ComponentState().Contains(csDesigning)) {
        POINT P;
        GetCursorPos(&P);
        ::ScreenToClient(Handle(), &P);
        const TRect T = ThumbRect();
        if (PtInRect(&T, P)) State = 2;
    }
    if (GlobalSkinManager()->GetSkinType(this) == sknWindows && Focused()) State = 2;
    if (GetCapture() == Handle()) State = 3;
    return State;
}

void TSkTrackBar::InvalidateBackground() {
    // Sends the control a WM_SIZE with its present size, which makes it lay out and draw its parts
    // afresh without any real change of size.
    if (HandleAllocated()) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(), Height()));
}

bool TSkTrackBar::DoDrawChannel(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    // Starts as true, so the default painting goes ahead unless a handler turns it off. The same
    // holds for the ticks and the thumb; after the post-paint stage the result is not used.
    bool PaintDefault = true;
    if (OnDrawChannel) OnDrawChannel(this, ACanvas, ARect, PaintStage, PaintDefault);
    return PaintDefault;
}

bool TSkTrackBar::DoDrawChannelTicks(TCanvas* ACanvas, int32_t X, int32_t Y) {
    bool PaintDefault = true;
    if (OnDrawChannelTicks) OnDrawChannelTicks(this, ACanvas, X, Y, PaintDefault);
    return PaintDefault;
}

bool TSkTrackBar::DoDrawThumb(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    bool PaintDefault = true;
    if (OnDrawThumb) OnDrawThumb(this, ACanvas, ARect, PaintStage, PaintDefault);
    return PaintDefault;
}

void TSkTrackBar::DrawTicks(TCanvas* ACanvas) {
    if (TickStyle() == tsNone) return;
    TColor Color;
    switch (GlobalSkinManager()->GetSkinType(this)) {
    case sknNone:
        Color = clBlack;
        break;
    case sknSkin:
        Color = CurrentSkin()->GetTextColor(this, skncTrackBar, sknsNormal);
        if (Color == clNone) Color = clBtnShadow;
        break;
    default:
        Color = ControlStyleServices(this)->GetSystemColor(clBtnText);
    }
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Pen()->SetColor(Color);

    auto S = [this](int32_t N) { return ScalePixels(this, N); };
    const bool V = Vertical();
    const TRect T = ThumbRect(), C = ChannelRect();
    // Along the track: the ends' ticks lie where the thumb's middle stops.
    const int32_t Half = V ? RectHeight(T) / 2 : RectWidth(T) / 2;
    // For a horizontal channel from 10 to 210 and a thumb 10 wide, Half is 5, so the first tick is
    // at 15 and the last at 204. The extra 1 is there because a rectangle's right edge lies
    // outside it.
    const int32_t First = (V ? C.top : C.left) + Half;
    const int32_t Last = (V ? C.bottom : C.right) - Half - 1;
    // Across the track.
    const int32_t ThumbNear = V ? T.left : T.top, ThumbFar = V ? T.right : T.bottom;
    int32_t Long = S(4), Short = S(3), Start;
    switch (FTickMarks) {
    case tmxBottomRight:
        Start = ThumbFar + S(1);
        break;
    case tmxCenter:
        Start = V ? C.left + RectWidth(C) / 2 : C.top + RectHeight(C) / 2;
        Long = Short = S(2);
        break;
    default:  // ticks grow away from the thumb's near side
        Start = ThumbNear - S(2);
        // A negative length makes Line draw towards smaller coordinates, away from the thumb.
        Long = -Long;
        Short = -Short;
    }
    auto Line = [&](int32_t Pos, int32_t From, int32_t To) {
        ACanvas->MoveTo(V ? From : Pos, V ? Pos : From);
        ACanvas->LineTo(V ? To : Pos, V ? Pos : To);
    };
    auto Tick = [&](int32_t Pos, int32_t Len) {
        if (!DoDrawChannelTicks(ACanvas, V ? Start : Pos, V ? Pos : Start)) return;
        Line(Pos, Start, Start + Len);
        // The second row mirrors the first on the far side. Len is negative here, so with ThumbFar
        // 30 and Len -4 the line runs from 31 to 35.
        if (FTickMarks == tmxBoth) Line(Pos, ThumbFar + 1, ThumbFar - Len + 1);
    };

    // The control numbers its own ticks between the ends (every Frequency
    // values, or where SetTick put them).
    const int32_t Inner = std::max<int32_t>(0, static_cast<int32_t>(Perform(TBM_GETNUMTICS, 0, 0)) - 2);
    Tick(First, Long);
    // With First 15 and Last 204, 188 inner ticks or more take this branch, and the loop draws at
    // 16 to 203 however many values the range has.
    if (TickStyle() == tsAuto && Inner + 1 >= Last - First) {
        // Evenly spaced ticks less than a pixel apart: one on every pixel,
        // without asking the control for each of them.
        for (int32_t Pos = First + 1; Pos < Last; ++Pos) Tick(Pos, Short);
    } else {
        // TBM_GETTICPOS counts from the first tick after the start, so index 0 is already an inner
        // tick.
        for (int32_t I = 0; I < Inner; ++I) Tick(static_cast<int32_t>(Perform(TBM_GETTICPOS, I, 0)), Short);
    }
    Tick(Last, Long);
}

void TSkTrackBar::PaintChannel(TCanvas* ACanvas) {
    // Only the thumb's lane is erased, so that ticks beside it stay.
    const TRect Client = ClientRect();
    // A focused bar leaves one scaled pixel free at each end of the lane, so that erasing does not
    // wipe out the focus rectangle drawn with the ticks.
    const int32_t F = Focused() ? ScalePixels(this, 1) : 0;
    TRect Lane = ThumbRect();
    if (Vertical()) {
        Lane.top = Client.top + F;
        Lane.bottom = Client.bottom - F;
    } else {
        Lane.left = Client.left + F;
        Lane.right = Client.right - F;
    }
    HDC DC = ACanvas->Handle();
    HRGN Region = CreateRectRgnIndirect(&Lane);
    SelectClipRgn(DC, Region);
    // The DC belongs to the control and serves for its other parts too, so the clipping must go
    // even if a handler throws. SelectClipRgn works on a copy, which leaves the region here to be
    // deleted.
    TFinally Unclip([&] {
        SelectClipRgn(DC, nullptr);
        DeleteObject(Region);
    });
    DrawParentBackground(this, DC, Client);
    const TRect C = ChannelRect();
    if (DoDrawChannel(ACanvas, C, pstPrePaint))
        PaintTrackBarPart(this, ACanvas, C, tbpChannel, Vertical(), FCanDrawChannelSelection, 0, FTickMarks, Min(),
                          Max(), SelStart(), SelEnd(), CurrentPPI());
    DoDrawChannel(ACanvas, C, pstPostPaint);
    // Centred ticks lie in the lane that was just erased and painted, so they can only be drawn
    // after the channel.
    if (FTickMarks == tmxCenter) DrawTicks(ACanvas);
}

LRESULT TSkTrackBar::PaintItem(TCanvas* ACanvas, DWORD_PTR Item) {
    switch (Item) {
    case TBCD_TICS: {
        const TRect R = ClientRect();
        // The tick stage also lays down the background of the whole client area, so it has to come
        // before the ticks and the focus rectangle.
        DrawParentBackground(this, ACanvas->Handle(), R);
        if (Focused()) DrawFocusRectangle(ACanvas, R);
        if (FTickMarks != tmxCenter) DrawTicks(ACanvas);
        return CDRF_SKIPDEFAULT;
    }
    case TBCD_THUMB: {
        if (!SliderVisible()) return CDRF_DODEFAULT;
        const TRect T = ThumbRect();
        if (DoDrawThumb(ACanvas, T, pstPrePaint))
            PaintTrackBarPart(this, ACanvas, T, tbpThumb, Vertical(), false, GetThumbState(), FTickMarks, Min(), Max(),
                              SelStart(), SelEnd(), CurrentPPI());
        DoDrawThumb(ACanvas, T, pstPostPaint);
        return CDRF_SKIPDEFAULT;
    }
    case TBCD_CHANNEL:
        PaintChannel(ACanvas);
        return CDRF_SKIPDEFAULT;
    }
    return CDRF_DODEFAULT;
}

void TSkTrackBar::CNNotify(TMessage& Message) {
    const auto& Draw = *reinterpret_cast<const NMCUSTOMDRAW*>(Message.LParam);
    Message.Result = CDRF_DODEFAULT;
    if (Draw.hdr.code != static_cast<UINT>(NM_CUSTOMDRAW)) return;
    if (Draw.dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the control would send no notifications for the single parts, and
        // PaintItem would never be reached.
        Message.Result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (Draw.dwDrawStage != CDDS_ITEMPREPAINT) return;
    TCanvas Canvas;
    Canvas.Lock();
    Canvas.SetHandle(Draw.hdc);
    // The canvas only borrows the notification's DC, so the handle is detached on every way out,
    // including an exception from a paint handler.
    TFinally Release([&] {
        Canvas.Unlock();
        Canvas.SetHandle(nullptr);
    });
    Message.Result = PaintItem(&Canvas, Draw.dwItemSpec);
}

void TSkTrackBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        TTrackBar::Dispatch(Message);
        InvalidateBackground();
        return;
    case CN_SYSKEYUP:
        InvalidateBackground();
        Message.Result = 1;
        return;
    case WM_LBUTTONDOWN: {
        TTrackBar::Dispatch(Message);
        const TRect T = ThumbRect();
        // Tested after the base call, when the control has handled the press and GetThumbState can
        // see the capture. Presses beside the thumb need no redraw from here.
        if (HasThumb() && PtInRect(&T, MessagePoint(Message))) InvalidateBackground();
        return;
    }
    case WM_LBUTTONUP:
        TTrackBar::Dispatch(Message);
        if (HasThumb()) InvalidateBackground();
        return;
    case WM_ERASEBKGND:
        if (GlobalSkinManager()->GetSkinType(this) == sknNone) break;
        // Reported as erased without painting: the background is drawn in the tick stage, and
        // erasing here as well would flicker.
        Message.Result = 1;
        return;
    case SkinChangeMessage:
        InvalidateBackground();
        return;
    case CN_NOTIFY:
        CNNotify(Message);
        return;
    }
    TTrackBar::Dispatch(Message);
}

// ---- Painting procedures ------------------------------------------------------------

void PaintTrackBarPart(TWinControl* AControl, TCanvas* ACanvas, const TRect& ARect, TSkTrackBarPart Part,
                       bool Vertical, bool ChannelSelection, int32_t ThumbState, TSkTickMark TickMarks, int32_t Min,
                       int32_t Max, int32_t SelStart, int32_t SelEnd, int32_t PPI) {
    TRect R = ARect;
    switch (GlobalSkinManager()->GetSkinType(AControl)) {
    case sknNone: {
        TSavedCanvasColors Saved(ACanvas);
        if (Part == tbpThumb) {
            ACanvas->Brush()->SetColor(clBtnFace);
            ACanvas->FillRect(R);
            DrawFrameControl(ACanvas->Handle(), &R, DFC_BUTTON, DFCS_BUTTONPUSH);
            // A thumb is finished at this point. Only the channel goes on to the selection after
            // the switch.
            return;
        }
        ACanvas->Brush()->SetColor(clWindow);
        ACanvas->FillRect(R);
        // Each Frame3D call draws a bevel and shrinks R by its width, so after both calls R is the
        // inside of the channel, and the selection stays clear of the frame.
        Frame3D(ACanvas, R, clBtnShadow, clBtnHighlight, 1);
        Frame3D(ACanvas, R, cl3DDkShadow, clBtnFace, 1);
        break;
    }
    case sknSkin:
        if (Part == tbpThumb) {
            // A hot thumb looks pushed.
            const auto State = static_cast<TSkSkinStatesType>(ThumbState == 2 ? 3 : ThumbState);
            CurrentSkin()->PaintBackground(ACanvas, R, skncTrackBarButton, State, true, true, false, {});
            return;
        }
        CurrentSkin()->PaintBackground(ACanvas, R, skncTrackBar, sknsNormal, true, true, false, {});
        break;
    default:
        if (Part == tbpThumb) {
            CurrentSkin()->PaintThemedElementBackground(AControl, ACanvas, R,
                                                        ThumbElement(TickMarks, Vertical, ThumbState), PPI);
            return;
        }
        CurrentSkin()->PaintThemedElementBackground(AControl, ACanvas, R, Vertical ? ttbTrackVert : ttbTrack, PPI);
    }
    PaintTrackBarSelection(AControl, ACanvas, R, Vertical, ChannelSelection, Min, Max, SelStart, SelEnd);
}

void PaintTrackBarSelection(TWinControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Vertical,
                            bool ChannelSelection, int32_t Min, int32_t Max, int32_t SelStart, int32_t SelEnd) {
    // An empty or reversed range has nothing to show and would make the division for Scale fail.
    if (!ChannelSelection || Max <= Min) return;
    // A selection reaching past the range is drawn up to its ends.
    SelStart = std::clamp(SelStart, Min, Max);
    // In a range of 0 to 100, a selection from -20 to 150 is drawn as 0 to 100. One that lies
    // wholly outside collapses to a single end and is dropped by the next test.
    SelEnd = std::clamp(SelEnd, Min, Max);
    if (SelEnd <= SelStart) return;
    const bool Skinned = GlobalSkinManager()->GetSkinType(AControl) == sknSkin;
    TRect R = ARect;
    InflateRect(&R, Skinned ? -2 : -1, Skinned ? -2 : -1);
    // Low and High refer to the edges of R along the bar, so writing to them later reshapes the
    // rectangle that is painted.
    LONG& Low = Vertical ? R.top : R.left;
    LONG& High = Vertical ? R.bottom : R.right;
    // If R runs from 10 to 210 and the range is 0 to 100, Scale is 2, and a selection of 20 to 60
    // is painted from 50 to 130. The differences are taken in 64 bits because Max - Min can exceed
    // 32.
    const double Scale = double(High - Low) / (int64_t(Max) - Min);
    auto Offset = [&](int32_t Value) { return static_cast<LONG>(std::nearbyint((int64_t(Value) - Min) * Scale)); };
    // Kept apart because Low is overwritten below, while both offsets count from the original
    // edge.
    const LONG Origin = Low;
    High = Origin + Offset(SelEnd);
    Low = Origin + Offset(SelStart);
    if (Skinned) {
        CurrentSkin()->PaintBackground(ACanvas, R, skncTrackBar, sknsHotTrack, true, true, false, {});
        return;
    }
    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->FillRect(R);
}
