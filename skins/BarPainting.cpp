// The painters of the surfaces around items: docks, bar backgrounds, drag
// handles, status bars, title bars and the frames of floating windows.
#include "skins/Bars.h"

namespace {

// Looks a system colour up in the control's own style services, so that under a style the themed
// painters below get that style's version of clBtnFace or clBtnText rather than the desktop's.
TColor StyleColor(TControl* Control, TColor Color) { return ControlStyleServices(Control)->GetSystemColor(Color); }

void DrawThemed(TControl* Control, TCanvas* Canvas, const TThemedElementDetails& Details, const TRect& R, int32_t PPI) {
    ControlStyleServices(Control)->DrawElement(Canvas->Handle(), Details, R, nullptr, PPI);
}

// The state of a close box from its button's state.
TSkSkinStatesType CloseBoxState(TTBCustomDockableWindow* Window) {
    // Down is tested before hover, so a box that is both pressed and under the mouse counts as
    // pushed.
    if (Window->CloseButtonDown()) return sknsPushed;
    return Window->CloseButtonHover() ? sknsHotTrack : sknsNormal;
}

// The classic grip: raised lines S(3) thick, each with a highlight pixel at
// its bottom-left, one or two of them.
void PaintClassicGrip(TTBCustomDockableWindow* Window, TCanvas* Canvas, TRect R, bool VerticalDock, bool CloseBox) {
    const int32_t PPI = Window->CurrentPPI();
    // With S1 = 1 and S3 = 3 in a horizontal bar starting at 0, a double grip has its lines at
    // 3..6 and 6..9, or at 4..7 and 7..10 beside a close box. A single line is at 3..6, or at 6..9
    // beside a close box.
    const int32_t S1 = ScaleByPPI(1, PPI), S3 = ScaleByPPI(3, PPI);
    const bool Double = Window->DragHandleStyle() == dhDouble;
    // Steps along the bar: right in a horizontal bar, down in a vertical dock.
    auto Advance = [&](int32_t By) {
        if (VerticalDock)
            OffsetRect(&R, 0, By);
        else
            OffsetRect(&R, By, 0);
    };
    if (CloseBox) Advance(Double ? S1 : S3);
    Advance(S3);
    // R shrinks to one line's thickness along the bar and keeps its full extent across it. Advance
    // moves both edges together, so this thickness holds for the second line too.
    if (VerticalDock)
        R.bottom = R.top + S3;
    else
        R.right = R.left + S3;
    TSavedCanvasColors Saved(Canvas);
    for (int32_t Line = 0; Line < (Double ? 2 : 1); ++Line) {
        PaintEdge(Canvas, R, BDR_RAISEDINNER, BF_RECT);
        Canvas->Brush()->SetColor(clBtnHighlight);
        Canvas->FillRect(Bounds(R.left, R.bottom - 1, 1, 1));
        Advance(S3);
    }
}

// Box is a copy and is moved twice. The edge is drawn S1 up and left of the box handed in. When
// the button is down the glyph moves back by S1, so it appears to sink by one step inside its
// sunken edge. With no press and no hover the glyph stands without an edge.
void PaintClassicCloseBox(TTBCustomDockableWindow* Window, TCanvas* Canvas, TRect Box) {
    const int32_t S1 = ScaleByPPI(1, Window->CurrentPPI());
    OffsetRect(&Box, -S1, -S1);
    if (Window->CloseButtonDown())
        PaintEdge(Canvas, Box, BDR_SUNKENOUTER, BF_RECT);
    else if (Window->CloseButtonHover())
        PaintEdge(Canvas, Box, BDR_RAISEDINNER, BF_RECT);
    if (Window->CloseButtonDown()) OffsetRect(&Box, S1, S1);
    DrawGlyph(Canvas, Box, sgSmallClose, clBtnText, Window->CurrentPPI());
}

// Dots fill a strip S4 thick, centred along the bar after a shift of S2 and inset by S3 at both
// ends across it. R arrives already shortened by PaintDragHandle where there is a close box, so
// the dots keep clear of it.
void PaintSkinnedGrip(TTBCustomDockableWindow* Window, TCanvas* Canvas, TRect R, bool VerticalDock) {
    const int32_t PPI = Window->CurrentPPI();
    const int32_t S2 = ScaleByPPI(2, PPI), S3 = ScaleByPPI(3, PPI), S4 = ScaleByPPI(4, PPI);
    if (VerticalDock) {
        InflateRect(&R, -S3, 0);
        OffsetRect(&R, 0, S2);
        R = CenterRectVertically(R, S4);
    } else {
        InflateRect(&R, 0, -S3);
        OffsetRect(&R, S2, 0);
        R = CenterRectHorizontally(R, S4);
    }
    TSkSkinOptionEntry* Body = CurrentSkin()->Options(skncToolbarGrip)->Body();
    DrawGripDots(Canvas, R, Body->Color1(), Body->Color2(), PPI);
}

void PaintSkinnedCloseBox(TTBCustomDockableWindow* Window, TCanvas* Canvas, TRect Box) {
    const TSkSkinStatesType State = CloseBoxState(Window);
    TSkSkinOptions* Skin = CurrentSkin();
    Skin->PaintBackground(Canvas, Box, skncToolbarItem, State, true, true, false, {});
    const int32_t S1 = ScaleByPPI(1, Window->CurrentPPI());
    // The shift comes after the background is painted, so a press moves the glyph alone and the
    // item's face stays in place.
    if (Window->CloseButtonDown()) OffsetRect(&Box, S1, S1);
    DrawGlyph(Canvas, Box, sgSmallClose, Skin->GetTextColor(Window, skncToolbarItem, State), Window->CurrentPPI());
}

// The rebar gripper; the last S(3) rows of the window are left alone.
void PaintThemedGrip(TTBCustomDockableWindow* Window, TCanvas* Canvas, const TRect& ARect, TRect R, bool VerticalDock) {
    const int32_t PPI = Window->CurrentPPI();
    const int32_t S1 = ScaleByPPI(1, PPI), S2 = ScaleByPPI(2, PPI), S3 = ScaleByPPI(3, PPI);
    // A VCL style gets nearly the whole handle, less S2 at one end and moved S2 along the bar. The
    // Windows theme gets a strip centred in it instead, with a thickness of 6 that is not scaled.
    if (SkinTypeOf(Window) == sknVclStyle) {
        if (VerticalDock) {
            R.left += S2;
            OffsetRect(&R, 0, S2);
        } else {
            R.top += S2;
            OffsetRect(&R, S2, 0);
        }
    } else if (VerticalDock) {
        R = CenterRectVertically(R, 6);
        // Rounds the gripper's length down to a multiple of 4: 23 becomes 20, and a length below 4
        // becomes 0.
        R.right = R.left + RectWidth(R) / 4 * 4;
        OffsetRect(&R, 0, S1);
    } else {
        R = CenterRectHorizontally(R, 6);
        R.bottom = R.top + RectHeight(R) / 4 * 4;
        OffsetRect(&R, S1, 0);
    }
    // Clipping belongs to the DC and would outlast this call, so the state is saved before the
    // strip is excluded. Otherwise the close box, painted next on the same canvas, would be
    // clipped as well.
    TSavedDCState Saved(Canvas->Handle());
    ExcludeClipRect(Canvas->Handle(), ARect.left, ARect.bottom - S3, ARect.right, ARect.bottom);
    DrawThemed(Window, Canvas, VerticalDock ? trGripperVert : trGripper, R, PPI);
}

// The pressed and hover states go to the background painter as separate flags, not through
// CloseBoxState. The glyph keeps its place in both and takes the style's text colour.
void PaintThemedCloseBox(TTBCustomDockableWindow* Window, TCanvas* Canvas, const TRect& Box) {
    const int32_t PPI = Window->CurrentPPI();
    CurrentSkin()->PaintThemedElementBackground(Window, Canvas, Box, skncToolbarItem, true, Window->CloseButtonDown(),
                                                Window->CloseButtonHover(), false, false, false, false, PPI);
    DrawGlyph(Canvas, Box, sgSmallClose, StyleColor(Window, clBtnText), PPI);
}

// The side and bottom strips of a themed frame, and the top strip as the
// bottom one turned upside down.
void PaintThemedFrame(TControl* Control, TCanvas* Canvas, const TRect& ARect, bool Active, const TPoint& Border,
                      int32_t PPI) {
    // A VCL style uses the elements of a full-sized window frame, the Windows theme those of a
    // small (tool window) frame. Both have active and inactive variants.
    const bool Styled = SkinTypeOf(Control) == sknVclStyle;
    const TThemedElementDetails Left = Styled ? (Active ? twFrameLeftActive : twFrameLeftInactive)
                                              : (Active ? twSmallFrameLeftActive : twSmallFrameLeftInactive);
    const TThemedElementDetails Right = Styled ? (Active ? twFrameRightActive : twFrameRightInactive)
                                               : (Active ? twSmallFrameRightActive : twSmallFrameRightInactive);
    const TThemedElementDetails Bottom = Styled ? (Active ? twFrameBottomActive : twFrameBottomInactive)
                                                : (Active ? twSmallFrameBottomActive : twSmallFrameBottomInactive);
    // The side strips stop Border.y short of the top and bottom. The corners therefore belong to
    // the full-width bottom strip and its mirrored copy at the top.
    DrawThemed(Control, Canvas, Left,
               Rect(ARect.left, ARect.top + Border.y, ARect.left + Border.x, ARect.bottom - Border.y), PPI);
    DrawThemed(Control, Canvas, Right,
               Rect(ARect.right - Border.x, ARect.top + Border.y, ARect.right, ARect.bottom - Border.y), PPI);
    DrawThemed(Control, Canvas, Bottom, Rect(ARect.left, ARect.bottom - Border.y, ARect.right, ARect.bottom), PPI);
    const int32_t Width = RectWidth(ARect);
    // With no width or no border height there is nothing to mirror, and the bitmap below would
    // have an empty side.
    if (Width <= 0 || Border.y <= 0) return;
    TBitmap Top(Width, Border.y);
    DrawThemed(Control, Top.Canvas(), Bottom, Rect(0, 0, Width, Border.y), USER_DEFAULT_SCREEN_DPI);
    // A negative height makes StretchBlt fill upwards from its starting row. With ARect.top = 0
    // and Border.y = 4 it starts at row 3: source row 0 lands there and source row 3, the outer
    // edge of the bottom strip, lands on row 0. The -1 keeps the copy within rows 0 to 3.
    StretchBlt(Canvas->Handle(), ARect.left, ARect.top + Border.y - 1, Width, -Border.y, Top.Canvas()->Handle(), 0, 0,
               Width, Border.y, SRCCOPY);
}

}  // namespace

// A window without a current dock counts as horizontal, so callers need no check of their own for
// a floating window.
bool DockedVertically(TTBCustomDockableWindow* Window) {
    const TTBDock* Dock = Window->CurrentDock();
    return Dock && (Dock->Position() == dpLeft || Dock->Position() == dpRight);
}

// Background may be null. The order of the two tests matters, since HasImage is asked of the
// object the first one found.
bool DockHasBackground(TTBDock* Dock) { return Dock->Background() && Dock->Background()->HasImage(); }

void PaintDockBackground(TTBDock* Dock, TCanvas* ACanvas, const TRect& ARect, bool Vertical, int32_t PPI) {
    TSavedCanvasColors Saved(ACanvas);
    switch (SkinTypeOf(Dock)) {
    case sknNone:
        ACanvas->Brush()->SetColor(clBtnFace);
        ACanvas->FillRect(ARect);
        break;
    case sknSkin:
        CurrentSkin()->PaintBackground(ACanvas, ARect, skncDock, sknsNormal, true, true, Vertical, {});
        break;
    case sknWindows:
    case sknVclStyle: {
        TRect R = ARect;
        // A vertical dock is painted one row beyond ARect. The plain fill and the themed element
        // both use the enlarged R, so that they cover the same area.
        if (Vertical) ++R.bottom;
        ACanvas->Brush()->SetColor(StyleColor(Dock, clBtnFace));
        ACanvas->FillRect(R);
        CurrentSkin()->PaintThemedElementBackground(Dock, ACanvas, R, skncDock, Vertical, false, false, false, false,
                                                    false, false, PPI);
        break;
    }
    }
}

// Paints from back to front: what lies behind the window, the handlers' pre-paint stage, the bar's
// own background, then the post-paint stage. The order matters because the later layers may be
// partly transparent or skipped, leaving the earlier ones in view.
void PaintDockableWindowBackground(TTBCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect,
                                   bool ClientArea, bool Borders, TSkSkinComponentsType Component) {
    const bool VerticalDock = DockedVertically(Window);
    const TSkSkinType SkinType = SkinTypeOf(Window);
    bool PaintBody = true;
    // A skin that defines no body for this component falls back to the toolbar's. This comes
    // before the menu bar test further down, so a menu bar ends up with skncMenuBar whatever is
    // chosen here.
    if (SkinType == sknSkin && CurrentSkin()->Options(Component)->Body()->IsEmpty()) Component = skncToolbar;
    if (Window->Docked()) {
        // The dock's whole client area in the window's coordinates, so that
        // its background lines up with what the dock paints around us.
        TTBDock* Dock = Window->CurrentDock();
        TRect R = Dock->ClientRect();
        // For a window at Left 50, Top 10 in a dock of 400 by 60, this step gives (-50, -10, 350,
        // 50): the dock's origin lies up and left of the window's own.
        OffsetRect(&R, -Window->Left(), -Window->Top());
        if (!ClientArea) OffsetRect(&R, -Dock->DockedBorderSize(), -Dock->DockedBorderSize());
        if (auto* Skinned = dynamic_cast<TSkDock*>(Dock)) Skinned->PaintBackgroundRect(ACanvas->Handle(), R);
        // When the dock shows its image through its toolbars, the body must not cover it.
        // PaintBarBackground heeds this flag in the sknSkin case; the other skin types paint no
        // body there.
        PaintBody = !(Dock->BackgroundOnToolbars() && DockHasBackground(Dock));
    } else if (Window->Floating() && SkinType != sknSkin) {
        TSavedCanvasColors Saved(ACanvas);
        ACanvas->Brush()->SetColor(Window->Color() == clNone ? StyleColor(Window, clBtnFace) : Window->Color());
        ACanvas->FillRect(ARect);
    } else if (Window->Parent()) {
        PerformEraseBackground(Window, ACanvas->Handle());
    }
    auto* Toolbar = dynamic_cast<TSkToolbar*>(Window);
    auto* ToolWindow = dynamic_cast<TSkCustomToolWindow*>(Window);
    // PaintDefault goes by reference so that a handler can clear it. For a window that is neither
    // of the two types this does nothing, and the flag keeps its value.
    auto Notify = [&](TSkPaintStage Stage, bool& PaintDefault) {
        if (Toolbar) Toolbar->NotifyDrawBackground(ACanvas, ARect, Stage, PaintDefault);
        if (ToolWindow) ToolWindow->NotifyDrawBackground(ACanvas, ARect, Stage, PaintDefault);
    };
    bool PaintDefault = true;
    Notify(pstPrePaint, PaintDefault);
    if (Toolbar && Toolbar->MenuBar()) Component = skncMenuBar;
    // Clearing the flag in the pre-paint stage skips the default background and its border, but
    // not the post-paint stage.
    if (PaintDefault) {
        if (Window->Color() == clNone) {
            PaintBarBackground(Window, ACanvas, ARect, Window->Docked(), Window->Floating(), VerticalDock, PaintBody,
                               Borders, Component);
        } else {
            // A colour set on the window replaces the skin's background and border altogether,
            // docked or floating.
            TSavedCanvasColors Saved(ACanvas);
            ACanvas->Brush()->SetColor(Window->Color());
            ACanvas->FillRect(ARect);
        }
    }
    // Set afresh so that the post-paint handlers do not see what the pre-paint stage left in it.
    // Nothing reads it afterwards.
    PaintDefault = true;
    Notify(pstPostPaint, PaintDefault);
}

// Draws over what PaintDockableWindowBackground has already laid down. Without a skin or with a
// themed one it adds just a border, and that only to a docked bar; a body is painted in the
// sknSkin case alone.
void PaintBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Docked, bool Floating,
                        bool VerticalDock, bool PaintBody, bool Borders, TSkSkinComponentsType Component) {
    const TSkSkinType SkinType = SkinTypeOf(Control);
    switch (SkinType) {
    case sknNone:
        if (Docked && Borders) PaintEdge(ACanvas, ARect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        break;
    case sknSkin: {
        if (!Docked && !Floating) break;
        TSkSkinOptions* Skin = CurrentSkin();
        // A component without a body would leave a floating window unfilled, so the dock's
        // background stands in, without borders. A floating bar gets no borders in the other call
        // either, as its frame is painted by PaintFloatingWindowFrame.
        if (Floating && Skin->Options(Component)->Body()->IsEmpty())
            Skin->PaintBackground(ACanvas, ARect, skncDock, sknsNormal, true, false, false, {});
        else
            Skin->PaintBackground(ACanvas, ARect, Component, sknsNormal, PaintBody, Borders && !Floating, VerticalDock,
                                  {});
        break;
    }
    case sknWindows:
    case sknVclStyle: {
        if (!Docked || !Borders) break;
        const bool Styled = SkinType == sknVclStyle;
        // The Windows theme offers no pair of edge colours here, so they are derived from the
        // button face: 24 lighter and 32 darker.
        const TColor Light = Styled ? StyleColor(Control, cl3DLight) : BrightenColor(clBtnFace, 24);
        const TColor Dark = Styled ? StyleColor(Control, cl3DDkShadow) : BrightenColor(clBtnFace, -32);
        DrawRoundedBorder(ACanvas, ARect, 0, Light, Dark, clNone, clNone, {});
        break;
    }
    }
}

void PaintDragHandle(TTBCustomDockableWindow* Window, TCanvas* ACanvas, const TRect& ARect) {
    const int32_t HS = Window->DragHandleSize();
    if (HS < 1) return;
    const bool VerticalDock = DockedVertically(Window);
    // The handle is a band HS thick, at the top in a vertical dock and at the left otherwise,
    // inset by 2 at both ends. For ARect (0, 0, 200, 26) and HS = 14 it is (0, 2, 14, 24).
    TRect R = VerticalDock ? Rect(ARect.left + 2, ARect.top, ARect.right - 2, ARect.top + HS)
                           : Rect(ARect.left, ARect.top + 2, ARect.left + HS, ARect.bottom - 2);
    // Leaves before the close box is considered, so a window with the dhNone style shows neither
    // grip nor box.
    if (Window->DragHandleStyle() == dhNone) return;
    const int32_t PPI = Window->CurrentPPI();
    const int32_t S1 = ScaleByPPI(1, PPI), S2 = ScaleByPPI(2, PPI);
    const bool CloseBox = Window->CloseButtonWhenDocked();
    TRect Box{};
    if (CloseBox) {
        // Continuing the example with S1 = 1 and S2 = 2: Side is 12, Box is (2, 2, 14, 14), and
        // the grip's top moves from 2 to 15, just below the box. In a vertical dock the box sits
        // at the right end and the grip loses its right part instead.
        const int32_t Side = HS - S2;
        if (VerticalDock) {
            Box = Bounds(ARect.right - S2 - Side, ARect.top + S2, Side, Side);
            R.right -= HS - S1;
        } else {
            Box = Bounds(ARect.left + S2, ARect.top + S2, Side, Side);
            R.top += HS - S1;
        }
    }
    switch (SkinTypeOf(Window)) {
    case sknNone:
        PaintClassicGrip(Window, ACanvas, R, VerticalDock, CloseBox);
        if (CloseBox) PaintClassicCloseBox(Window, ACanvas, Box);
        break;
    case sknSkin:
        PaintSkinnedGrip(Window, ACanvas, R, VerticalDock);
        if (CloseBox) PaintSkinnedCloseBox(Window, ACanvas, Box);
        break;
    case sknWindows:
    case sknVclStyle:
        PaintThemedGrip(Window, ACanvas, ARect, R, VerticalDock);
        if (CloseBox) PaintThemedCloseBox(Window, ACanvas, Box);
        break;
    }
}

void PaintStatusBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, const TRect& GripRect,
                              int32_t PPI) {
    // Either rectangle may be empty, and then its part is skipped. A caller can thus paint the
    // face, the grip or both in one call.
    const bool HasFace = !IsRectEmpty(&ARect), HasGrip = !IsRectEmpty(&GripRect);
    switch (SkinTypeOf(Control)) {
    case sknNone:
        if (HasFace) {
            DrawColoredRect(ACanvas, ARect, clBtnFace, clNone);
            DrawRoundedBorder(ACanvas, ARect, 0, clBtnShadow, clWindow, clNone, clNone, {});
        }
        if (HasGrip) {
            TRect R = GripRect;
            InflateRect(&R, 0, -1);
            DrawFrameControl(ACanvas->Handle(), &R, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
        break;
    case sknSkin: {
        TSkSkinOptions* Skin = CurrentSkin();
        if (HasFace) Skin->PaintBackground(ACanvas, ARect, skncStatusBar, sknsNormal, true, true, false, {});
        if (!HasGrip) break;
        // Rows of 3, 2 and 1 dot blocks from the bottom up, right-aligned.
        const int32_t D = ScaleByPPI(4, PPI);
        TSkSkinOptionEntry* Body = Skin->Options(skncStatusBarGrip)->Body();
        for (int32_t Row = 0; Row < 3; ++Row) {
            // With GripRect's right at 100, its bottom at 20 and D = 4, the rows are (88, 16, 100,
            // 20), (92, 12, 100, 16) and (96, 8, 100, 12). The triangle hangs on the bottom right
            // corner; the left and top of GripRect play no part.
            const int32_t Bottom = GripRect.bottom - Row * D;
            const TRect R = Rect(GripRect.right - (3 - Row) * D, Bottom - D, GripRect.right, Bottom);
            DrawGripDots(ACanvas, R, Body->Color1(), Body->Color2(), PPI);
        }
        break;
    }
    case sknWindows:
    case sknVclStyle:
        if (HasFace)
            CurrentSkin()->PaintThemedElementBackground(Control, ACanvas, ARect, skncStatusBar, sknsNormal, PPI);
        if (HasGrip)
            CurrentSkin()->PaintThemedElementBackground(Control, ACanvas, GripRect, skncStatusBarGrip, sknsNormal, PPI);
        break;
    }
}

void PaintTitleBarBackground(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active, bool Borders,
                             int32_t PPI) {
    TSkSkinOptions* Skin = CurrentSkin();
    switch (SkinTypeOf(Control)) {
    case sknNone: {
        UINT Flags = DC_TEXT;
        if (Active) Flags |= DC_ACTIVE;
        BOOL Gradient = FALSE;
        // Gradient starts as FALSE and the call's result is tested too, so a failed query gives a
        // plain caption.
        if (SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &Gradient, 0) && Gradient) Flags |= DC_GRADIENT;
        DrawCaption(GetDesktopWindow(), ACanvas->Handle(), &ARect, Flags);
        break;
    }
    case sknWindows:
        Skin->PaintThemedElementBackground(Control, ACanvas, ARect, skncWindowTitleBar, Active, false, false, false,
                                           false, false, false, PPI);
        break;
    case sknSkin:
        // The skin's title bar looks the same for active and inactive windows: Active is not
        // passed on.
        Skin->PaintBackground(ACanvas, ARect, skncWindowTitleBar, sknsNormal, true, Borders, false, {});
        break;
    case sknVclStyle: {
        // The style's caption is drawn at its own height, then stretched.
        TThemedElementDetails Details{};
        Skin->GetThemedElementDetails(Control, skncWindowTitleBar, Active, false, false, false, false, false, false,
                                      Details);
        const TSize Size = Skin->GetThemedElementSize(Control, ACanvas, Details, PPI);
        if (RectWidth(ARect) <= 0 || Size.cy <= 0) break;
        // The bitmap has the target's width and the element's own height, so the stretch below
        // changes the height alone. A caption 30 high in an ARect 20 high is squeezed to two
        // thirds, its width kept one to one.
        TBitmap Bitmap(RectWidth(ARect), Size.cy);
        Skin->PaintThemedElementBackground(Control, Bitmap.Canvas(), Rect(0, 0, Bitmap.Width(), Bitmap.Height()),
                                           Details, PPI);
        StretchBlt(ACanvas->Handle(), ARect.left, ARect.top, RectWidth(ARect), RectHeight(ARect),
                   Bitmap.Canvas()->Handle(), 0, 0, Bitmap.Width(), Bitmap.Height(), SRCCOPY);
        break;
    }
    }
}

void PaintFloatingWindowFrame(TControl* Control, TCanvas* ACanvas, const TRect& ARect, bool Active,
                              const TPoint& BorderSize, bool FillClient, int32_t PPI) {
    switch (SkinTypeOf(Control)) {
    case sknNone: {
        const HDC DC = ACanvas->Handle();
        TSavedDCState Saved(DC);
        // Whether the client area is filled depends on when the fill runs: before the exclusion it
        // covers all of ARect, after it just the border. The canvas's current brush is used in
        // both cases, so the caller must have set its colour.
        if (FillClient) ACanvas->FillRect(ARect);
        TRect Inner = ARect;
        InflateRect(&Inner, -BorderSize.x, -BorderSize.y);
        // Keeps the edge, and the later fill, out of the client area. With borders of 4 on a 200
        // by 100 frame at the origin, (4, 4, 196, 96) is left untouched from here on.
        ExcludeClipRect(DC, Inner.left, Inner.top, Inner.right, Inner.bottom);
        if (!FillClient) ACanvas->FillRect(ARect);
        PaintEdge(ACanvas, ARect, EDGE_RAISED, BF_RECT);
        break;
    }
    case sknSkin:
        // The skin takes a single border thickness, the horizontal one; BorderSize.y has no effect
        // here.
        CurrentSkin()->PaintWindowFrame(ACanvas, ARect, Active, FillClient, BorderSize.x);
        break;
    case sknWindows:
    case sknVclStyle:
        PaintThemedFrame(Control, ACanvas, ARect, Active, BorderSize, PPI);
        break;
    }
}
