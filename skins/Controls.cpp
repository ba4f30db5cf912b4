// The skinned controls: text control base, label, check and radio buttons,
// panel, group box and radio group.
#include "skins/Controls.h"

#include <algorithm>
#include <typeinfo>

#include "toolbar/Common.h"

namespace {

// The character is the accelerator of Caption (case does not matter).
bool IsAccel(WPARAM CharCode, const String& Caption) {
    // The accelerator is tested before the comparison, so when FindAccelChar gives zero the answer
    // is false even for a CharCode of 0.
    const Char Accel = FindAccelChar(Caption);
    return Accel && LowerChar(Accel) == LowerChar(static_cast<Char>(CharCode));
}

// Margins holds four insets, not a rectangle: right and bottom are distances taken off the far
// edges. A client area of 0,0,100,20 with margins 2,3,4,5 becomes 2,3,96,15.
TRect Shrunk(const TRect& R, const TRect& Margins) {
    return Rect(R.left + Margins.left, R.top + Margins.top, R.right - Margins.right, R.bottom - Margins.bottom);
}

// A font colour the user left at the default, so the skin may choose it.
bool DefaultFontColor(const TFont* Font) { return Font->Color() == clWindowText || Font->Color() == clNone; }

}  // namespace

// ---- TSkTextObject --------------------------------------------------------------

TSkTextObject::TSkTextObject(TComponent* AOwner)
    : TSkCustomControl(AOwner), FImageChangeLink(new TChangeLink) {
    // Without csOpaque the control makes no promise to cover its whole area, which suits the
    // clNone colour set below: WMEraseBkgnd then draws the parent's background behind the caption.
    SetControlStyle((ControlStyle() - csAcceptsControls - csOpaque) | csClickEvents | csSetCaption |
                    csDoubleClicks);
    // The lambda keeps a bare pointer to this control. The link belongs to the control too, so the
    // two end together.
    FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
    SetColor(clNone);
    SetParentColor(false);
    SetTabStop(true);
    SetWidth(100);
    // Paired with RemoveSkinNotification in the destructor. The manager holds a plain pointer, so
    // the two calls must stay balanced.
    GlobalSkinManager()->AddSkinNotification(this);
}

TSkTextObject::~TSkTextObject() {
    // The link goes first, so the handler that captured this control is gone before the rest is
    // torn down.
    FImageChangeLink.reset();
    GlobalSkinManager()->RemoveSkinNotification(this);
}

// Shared body of the simple setters: an equal value does nothing, so assigning the same value
// costs no repaint. AdjustSize is passed as true for properties that alter the text flags used for
// measuring, such as wrapping.
template <class T>
void TSkTextObject::Change(T& Field, const T& Value, bool AdjustSize) {
    if (Field == Value) return;
    Field = Value;
    if (AdjustSize) AdjustBounds();
    Invalidate();
}

void TSkTextObject::SetAlignment(TAlignment Value) { Change(FAlignment, Value, false); }
void TSkTextObject::SetCaptionGlow(TSpGlowDirection Value) { Change(FCaptionGlow, Value, false); }
void TSkTextObject::SetCaptionGlowColor(TColor Value) { Change(FCaptionGlowColor, Value, false); }
void TSkTextObject::SetGlyphLayout(TSpGlyphLayout Value) { Change(FGlyphLayout, Value, false); }
void TSkTextObject::SetShowAccelChar(bool Value) { Change(FShowAccelChar, Value, true); }
void TSkTextObject::SetWrapping(TTextWrapping Value) { Change(FWrapping, Value, true); }
void TSkTextObject::SetChecked(bool Value) { Change(FChecked, Value, false); }

// Switching it off leaves the control at its last size, because AdjustBounds returns early unless
// FAutoSize is set.
void TSkTextObject::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    AdjustBounds();
}

void TSkTextObject::SetImages(TCustomImageList* Value) {
    // The old list must be released before the pointer is replaced, otherwise it would go on
    // reporting to this control. The free notification on the new list is what lets Notification
    // clear FImages when that list is destroyed first.
    if (FImages) {
        FImages->UnRegisterChanges(FImageChangeLink.get());
        FImages->RemoveFreeNotification(this);
    }
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FImageChangeLink.get());
        FImages->FreeNotification(this);
    }
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::SetImageIndex(int32_t Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    // Keeps the name in step with the index. With no list, or a list without names, the stored
    // name is left as it was.
    if (FImages && FImages->IsImageNameAvailable()) FImageName = FImages->GetNameByIndex(Value);
    Invalidate();
    AdjustBounds();
}

void TSkTextObject::SetImageName(const String& Value) {
    if (FImageName == Value) return;
    FImageName = Value;
    // SetImageIndex does the repaint and the resizing. It may write FImageName again from the
    // index, but it does not call back here, so the two setters cannot loop. Without a named list
    // only the name is stored.
    if (FImages && FImages->IsImageNameAvailable()) SetImageIndex(FImages->GetIndexByName(Value));
}

void TSkTextObject::ImageListChange(TObject* Sender) {
    // Only the list now assigned counts. The index and name are checked against it before the size
    // is measured again, since the change may have moved or removed the image.
    if (Sender != FImages) return;
    if (FImages->IsImageNameAvailable()) FImages->CheckIndexAndName(FImageIndex, FImageName);
    Invalidate();
    AdjustBounds();
}

// CanSizeItself refuses while csLoading is set, so the size changes skipped during loading are
// made up for here, after the inherited call has ended that state.
void TSkTextObject::Loaded() {
    TSkCustomControl::Loaded();
    AdjustBounds();
}

void TSkTextObject::Notification(TComponent* AComponent, TOperation Operation) {
    TSkCustomControl::Notification(AComponent, Operation);
    // Going through SetImages rather than clearing the field also unregisters the change link,
    // repaints, and measures again without the image.
    if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

TControlActionLink* TSkTextObject::CreateActionLink() { return new TSkTextObjectActionLink(this); }

void TSkTextObject::ActionChange(TObject* Sender, bool CheckDefaults) {
    TSkCustomControl::ActionChange(Sender, CheckDefaults);
    auto* Action = dynamic_cast<TCustomAction*>(Sender);
    if (!Action) return;
    // With CheckDefaults set, only values still at their default are taken from the action: an
    // unchecked state and an index of -1. A control whose image index is already 3 keeps it.
    // Without CheckDefaults both are overwritten.
    if (!CheckDefaults || !Checked()) SetChecked(Action->Checked());
    if (!CheckDefaults || FImageIndex == -1) SetImageIndex(Action->ImageIndex());
}

// ---- Size ----

TAlignment TSkTextObject::GetDrawAlignment() {
    // Left and right swap when the control is aligned right to left; centred text has nothing to
    // swap. Measuring and painting both ask here, so they agree on the side.
    if (!UseRightToLeftAlignment() || FAlignment == taCenter) return FAlignment;
    return FAlignment == taLeftJustify ? taRightJustify : taLeftJustify;
}

uint32_t TSkTextObject::GetTextFlags() {
    // Both tables are indexed by enum value, so their entries must stay in the declared order of
    // TTextWrapping and TAlignment. A new enum value needs a new entry here.
    static constexpr uint32_t WrappingFlags[] = {DT_SINGLELINE, DT_SINGLELINE | DT_END_ELLIPSIS,
                                                 DT_SINGLELINE | DT_PATH_ELLIPSIS, DT_WORDBREAK};
    static constexpr uint32_t AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    uint32_t Flags = WrappingFlags[FWrapping] | DT_EXPANDTABS | AlignmentFlags[GetDrawAlignment()];
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    // Windows can hide accelerator underlines until the keyboard is used. That state belongs to a
    // window, so it is asked for only when a handle exists; asking for Handle() here otherwise
    // would create one just to measure text.
    if (HandleAllocated() && (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL))
        Flags |= DT_HIDEPREFIX;
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

// The handler may replace the list and the index for this one call. Callers pass local copies, so
// FImages and FImageIndex keep their values. HasImage, GetGlyphSize and DrawImage each ask
// separately, so a handler has to answer the same way each time.
void TSkTextObject::DoGetImageIndex(TCustomImageList*& AImageList, int32_t& AIndex) {
    if (OnGetImageIndex) OnGetImageIndex(this, AImageList, AIndex);
}

bool TSkTextObject::HasImage() {
    TCustomImageList* List = FImages;
    int32_t Index = FImageIndex;
    DoGetImageIndex(List, Index);
    return List && Index >= 0 && Index < List->Count();
}

TPoint TSkTextObject::GetGlyphSize() {
    TCustomImageList* List = FImages;
    int32_t Index = FImageIndex;
    DoGetImageIndex(List, Index);
    // A missing list or an index outside it counts as no image and gives a zero size.
    // TSkCustomCheckButton::GetGlyphSize relies on that zero to put its own box size in.
    return List && Index >= 0 && Index < List->Count() ? ImageListSize(List) : Point(0, 0);
}

// Measures with the same font steps, flags and LayoutCaptionAndGlyph call that painting uses, so a
// control sized from this result fits what Paint draws. A change to the layout on one side has to
// be made on the other as well.
void TSkTextObject::GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) {
    const TPoint G = GetGlyphSize();
    const TRect R = Shrunk(ClientRect(), GetContentMargins());
    TCanvas* C = Canvas();
    C->SetFont(Font());
    AdjustFont(C->Font());
    LayoutCaptionAndGlyph(C, R, Caption(), GetDrawAlignment(), GetTextFlags(), {G.x, G.y}, FGlyphLayout,
                          FDrawPushedCaption && Pushed(), CurrentPPI(), TextR, GlyphR, false);
    // UnionRect ignores an empty rectangle, so a caption without an image, or an image without a
    // caption, does not stretch the total.
    UnionRect(&TotalR, &TextR, &GlyphR);
    if (FAutoSize) {
        TotalR.right += Margins().Left + Margins().Right;
        TotalR.bottom += Margins().Top + Margins().Bottom;
    }
}

void TSkTextObject::CalcAutoSize(int& NewWidth, int& NewHeight) {
    TRect TotalR, TextR, GlyphR;
    GetSize(TotalR, TextR, GlyphR);
    NewHeight = RectHeight(TotalR);
    // Wrapped and shortened captions keep the width they are given.
    if (FWrapping == twNone) NewWidth = RectWidth(TotalR);
}

// Measuring needs a window for the canvas, and during loading the properties are still incomplete.
// FUpdating blocks a second measurement while one is under way.
bool TSkTextObject::CanSizeItself() {
    return HandleAllocated() && !FUpdating && FAutoSize &&
           (ComponentState() & TComponentState{csLoading, csReading}) == TComponentState();
}

void TSkTextObject::AdjustBounds() {
    if (!CanSizeItself()) return;
    // The flag stays set through the SetBounds call below. SetBounds calls CanAutoSize, which then
    // refuses, and so the size worked out here passes through without being measured again.
    // TFinally clears the flag even if something throws.
    FUpdating = true;
    TFinally Done([this] { FUpdating = false; });
    // W starts at the current width because CalcAutoSize writes a width only when wrapping is
    // twNone; in the other modes this value is handed back unchanged.
    int W = Width(), H = 0;
    CalcAutoSize(W, H);
    SetBounds(Left(), Top(), W, H);
}

bool TSkTextObject::CanAutoSize(int& NewWidth, int& NewHeight) {
    if (!CanSizeItself()) return false;
    FUpdating = true;
    TFinally Done([this] { FUpdating = false; });
    NewHeight = 0;
    CalcAutoSize(NewWidth, NewHeight);
    return true;
}

void TSkTextObject::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // AWidth and AHeight are changed in place, so an auto-sized control overrides what the caller
    // asked for. Asked for 300 by 50, an unwrapped label takes its measured size, while a wrapped
    // one keeps 300 and replaces only the 50. When CanAutoSize refuses, the request goes on
    // unchanged.
    CanAutoSize(AWidth, AHeight);
    TSkCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---- Painting ----

void TSkTextObject::AdjustFont(TFont* AFont) {
    // The link look appears only while the mouse is over the control. Measuring calls this as
    // well, so the size is taken with the same font that is painted.
    if (FLinkText.empty() || !FMouseInControl) return;
    AFont->SetColor(clBlue);
    AFont->SetStyle(AFont->Style() | fsUnderline);
}

bool TSkTextObject::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    // True unless a handler clears it. Paint ignores the answer, but TSkCustomLabel::DoDraw uses
    // it to decide whether its underline is drawn.
    bool PaintDefault = true;
    if (OnDraw) OnDraw(this, ACanvas, ARect, PaintStage, PaintDefault);
    return PaintDefault;
}

void TSkTextObject::Paint() {
    TCanvas* C = Canvas();
    const TRect R = ClientRect();
    C->SetFont(Font());
    AdjustFont(C->Font());
    DoDraw(C, R, pstPrePaint);  // the caption and image are painted whatever it answers
    DrawCaptionAndGlyph(C, Shrunk(R, GetContentMargins()), GetTextFlags());
    DoDraw(C, R, pstPostPaint);
}

int32_t TSkTextObject::DrawCaptionAndGlyph(TCanvas* ACanvas, TRect ARect, uint32_t CaptionFormat) {
    String Text = Caption();
    // A request to measure returns before any event or drawing. ARect is a copy, so the caller
    // gets the return value but not the measured rectangle.
    if (CaptionFormat & DT_CALCRECT) return DrawSkinText(ACanvas, Text, ARect, CaptionFormat, gldNone, 0xFFFF, tra0);
    // A clear brush keeps the text output from filling the background behind the letters.
    ACanvas->Brush()->SetStyle(bsClear);
    const TSkSkinStatesType State = TSkSkinOptions::GetState(Enabled(), Pushed(), FMouseInControl, Checked());
    const TRect ClientR = ClientRect();
    // A pre-paint handler that clears this suppresses both caption and image. TextR and GlyphR
    // then stay empty when they reach GetFocusRect further down.
    bool PaintDefault = true;
    if (OnDrawCaption)
        OnDrawCaption(this, ACanvas, ClientR, State, Text, ARect, CaptionFormat, false, pstPrePaint, PaintDefault);
    TRect TextR = {}, GlyphR = {};
    if (PaintDefault) {
        const TPoint G = GetGlyphSize();
        LayoutCaptionAndGlyph(ACanvas, ARect, Text, GetDrawAlignment(), CaptionFormat, {G.x, G.y}, FGlyphLayout,
                              FDrawPushedCaption && Pushed(), CurrentPPI(), TextR, GlyphR,
                              FCaptionRoatationAngle != tra0);
        if (CaptionOnGlass()) {
            DrawGlowText(ACanvas, Text, TextR, CaptionFormat, 8);
        } else {
            if (!Enabled() && SkinTypeOf(this) == sknNone) {
                // Embossed: a highlight copy down-right, the grey text on top.
                const int32_t One = ScalePixels(this, 1);
                TRect Emboss = TextR;
                OffsetRect(&Emboss, One, One);
                ACanvas->Font()->SetColor(clBtnHighlight);
                DrawSkinText(ACanvas, Text, Emboss, CaptionFormat, FCaptionGlow, FCaptionGlowColor,
                             FCaptionRoatationAngle);
                ACanvas->Font()->SetColor(clGrayText);
            }
            DrawSkinText(ACanvas, Text, TextR, CaptionFormat, FCaptionGlow, FCaptionGlowColor, FCaptionRoatationAngle);
        }
        DrawImage(ACanvas, GlyphR);
    }
    // Set again so that the pre-paint answer does not carry over: from here on the flag decides
    // only whether the focus rectangle is drawn.
    PaintDefault = true;
    if (OnDrawCaption)
        OnDrawCaption(this, ACanvas, ClientR, State, Text, ARect, CaptionFormat, false, pstPostPaint, PaintDefault);
    if (PaintDefault && CanDrawFocusRect()) DrawFocusRectangle(ACanvas, GetFocusRect(ClientR, TextR, GlyphR));
    return 0;
}

void TSkTextObject::DrawImage(TCanvas* ACanvas, const TRect& ARect) {
    TCustomImageList* List = FImages;
    int32_t Index = FImageIndex;
    DoGetImageIndex(List, Index);
    PaintImageFromList(ACanvas, ARect, List, Index, Enabled());
}

TRect TSkTextObject::GetFocusRect(const TRect&, const TRect& TextR, const TRect&) {
    // The focus rectangle surrounds the text alone and leaves out the glyph, so without a caption
    // it is empty. With a one-pixel margin, text at 20,4,60,18 gives 19,3,61,19.
    if (Caption().empty()) return {0, 0, 0, 0};
    TRect R = TextR;
    const int32_t One = ScalePixels(this, 1);
    InflateRect(&R, One, One);
    return R;
}

// ---- Mouse, focus and messages ----

void TSkTextObject::SetHot(bool Value) {
    // The events fire only on a real change of state. The flag is stored before the handlers run,
    // so they and the repaint already see the new value.
    if (FMouseInControl == Value) return;
    FMouseInControl = Value;
    if (Value)
        DoMouseEnter();
    else
        DoMouseLeave();
}

void TSkTextObject::DoMouseEnter() {
    Invalidate();
    if (OnMouseEnter) OnMouseEnter(this);
}

void TSkTextObject::DoMouseLeave() {
    Invalidate();
    if (OnMouseLeave) OnMouseLeave(this);
}

void TSkTextObject::UpdateMouseInControl(bool ForceLeave) {
    if (ForceLeave) {
        // SetHot ignores a value equal to the current one. Setting the flag to true first makes
        // the leave message count as a change, so the event fires even if the control was not hot.
        FMouseInControl = true;
        Perform(CM_MOUSELEAVE, 0, 0);
        return;
    }
    if (!Enabled()) return;
    POINT P;
    GetCursorPos(&P);
    // The window under the cursor is looked up rather than inferred from the message, because a
    // window that has captured the mouse keeps receiving moves after the cursor has left it.
    const bool InControl = HandleAllocated() && WindowFromPoint(P) == Handle();
    if (InControl == FMouseInControl) return;
    // The handlers flip the flag back and fire the event.
    FMouseInControl = !InControl;
    // The flag now holds the opposite of the real state, so true means the mouse has just left. If
    // it left, InControl is false, the flag is true and CM_MOUSELEAVE is sent; SetHot(false) then
    // turns the flag round.
    Perform(FMouseInControl ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
}

void TSkTextObject::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled() && !FPushed) {
        FPushed = true;
        // When the focus is about to move here, the WM_SETFOCUS handler repaints the control, so
        // only the other cases need their own Invalidate.
        if (Focused() || !CanFocus())
            Invalidate();
        else
            SetFocus();
    }
    TSkCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSkTextObject::MouseMove(TShiftState Shift, int X, int Y) {
    // Between press and release the hot state is tracked by hand, so dragging off the control and
    // back updates its look.
    if (FPushed) UpdateMouseInControl(false);
    TSkCustomControl::MouseMove(Shift, X, Y);
}

void TSkTextObject::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Cleared before the inherited call, so an OnMouseUp handler finds the control already
    // released.
    FPushed = false;
    Invalidate();
    TSkCustomControl::MouseUp(Button, Shift, X, Y);
}

void TSkTextObject::Click() {
    // A radio button calls Click when its checked state is set. This test keeps such a change
    // during loading from firing the click event or opening the link.
    if (ComponentState().Contains(csLoading)) return;
    Invalidate();
    TSkCustomControl::Click();
    // Runs after the inherited Click, so the click handler has finished, and may have changed
    // LinkText, before the link is opened.
    ExecuteLinkText();
}

void TSkTextObject::ExecuteLinkText() {
    // An empty LinkText means the control is not a link. AdjustFont and WMSetCursor make the same
    // test, so look, cursor and action switch together.
    if (FLinkText.empty()) return;
    ShellExecuteW(nullptr, L"open", FLinkText.c_str(), FLinkTextParams.c_str(), L"", SW_SHOWNORMAL);
}

void TSkTextObject::DoDrawHint(TBitmap* AHintBitmap, String& AHint, bool& PaintDefault) {
    if (OnDrawHint) OnDrawHint(this, AHintBitmap, AHint, PaintDefault);
}

void TSkTextObject::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // The frame's own handlers only fire the events, which follow the hot
    // state here.
    case CM_MOUSEENTER: SetHot(true); return;
    case CM_MOUSELEAVE: SetHot(false); return;
    case CM_ENABLEDCHANGED:
        TSkCustomControl::Dispatch(Message);
        // UpdateMouseInControl does nothing for a disabled control, so the hot state has to be
        // ended here or it would remain. WM_CANCELMODE ends a mouse capture in progress. SetHot
        // repaints by itself, which is why only the other branch invalidates.
        if (!Enabled() && FMouseInControl) {
            SetHot(false);
            Perform(WM_CANCELMODE, 0, 0);
        } else {
            Invalidate();
        }
        return;
    // Font and caption both feed the measured size, so an auto-sized control is measured again
    // once the inherited handler has run.
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        TSkCustomControl::Dispatch(Message);
        Invalidate();
        AdjustBounds();
        return;
    case WM_SETFOCUS:
        TSkCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case WM_KILLFOCUS:
        TSkCustomControl::Dispatch(Message);
        // If the focus goes away during a press, the release may not arrive here; without this the
        // control would stay drawn as pushed.
        FPushed = false;
        Invalidate();
        return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case SkinChangeMessage:
        // The background is erased as well (TRUE), since it can depend on the skin just as the
        // caption does.
        if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
        return;
    }
    TSkCustomControl::Dispatch(Message);
}

void TSkTextObject::WMEraseBkgnd(TMessage& Message) {
    // With double buffering the erase sent for the screen is skipped to avoid flicker. The
    // framework's buffered painting passes its memory DC in both parameters, and that request is
    // the one carried out.
    if (!DoubleBuffered() || Message.WParam == static_cast<WPARAM>(Message.LParam)) {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        const TRect R = ClientRect();
        if (Color() == clNone && Parent())
            DrawParentBackground(this, DC, R);
        else
            FillRect(DC, &R, Brush()->Handle());
    }
    // Reported as done even when skipped, so Windows does not try to erase the background itself.
    Message.Result = 1;
}

void TSkTextObject::WMSetCursor(TMessage& Message) {
    // WParam is the window under the cursor, so the hand appears only over this window. A cursor
    // set for the whole application takes precedence, and in the designer the link cursor is left
    // out. Result 1 stops further cursor handling.
    if (!ComponentState().Contains(csDesigning) && reinterpret_cast<HWND>(Message.WParam) == Handle() &&
        !FLinkText.empty() && FMouseInControl && Screen->Cursor() == crDefault) {
        ::SetCursor(Screen->Cursors(crSkLinkHand));
        Message.Result = 1;
        return;
    }
    TSkCustomControl::Dispatch(Message);
}

// Works with the font already on the bitmap's canvas, so PrepareHintCanvas must run first. The
// bitmap is made 8 pixels wider and 4 higher than the text: 100 by 16 gives 108 by 20. Its
// background is then painted over the full size, and the bare text rectangle is returned for
// DrawHintBitmapText.
TRect SizeHintBitmap(TControl* Control, TBitmap* B, const String& Hint) {
    TRect T = Rect(0, 0, 1, 1);
    DrawSkinText(B->Canvas(), Hint, T, DT_CALCRECT | DT_NOPREFIX, gldNone, 0xFFFF, tra0);
    B->SetSize(T.right + 8, T.bottom + 4);
    PaintHintBackground(Control, B->Canvas(), Rect(0, 0, B->Width(), B->Height()));
    return T;
}

void PrepareHintCanvas(TControl* Control, TBitmap* B, int32_t PPI) {
    TCanvas* C = B->Canvas();
    C->SetFont(Screen->HintFont());
    // Rescales the font from the screen's resolution to the control's: a height of -12 at 96
    // becomes -18 for a control at 144.
    C->Font()->SetHeight(MulDiv(C->Font()->Height(), PPI, Screen->PixelsPerInch()));
    C->Font()->SetColor(clInfoText);
    if (SkinTypeOf(Control) == sknVclStyle) {
        // The style's text colour replaces clInfoText only if the lookup succeeds and yields a
        // real colour, so the system colour remains as the fallback.
        TColor StyleColor = clNone;
        if (ControlStyleServices(Control)->GetElementColor(tttStandardNormal, ecTextColor, StyleColor) &&
            StyleColor != clNone)
            C->Font()->SetColor(StyleColor);
    }
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetColor(clInfoBk);
}

void DrawHintBitmapText(TBitmap* B, const String& Hint, TRect TextRect) {
    // TextRect starts at 0,0, so its right and bottom are the text's width and height. For text of
    // 100 by 16 on a bitmap of 108 by 20 the shift is 8 / 2 - 2 = 2 across and 4 / 2 = 2 down.
    OffsetRect(&TextRect, (B->Width() - TextRect.right) / 2 - 2, (B->Height() - TextRect.bottom) / 2);
    DrawSkinText(B->Canvas(), Hint, TextRect, DT_NOPREFIX, gldNone, 0xFFFF, tra0);
}

void TSkTextObject::CMHintShow(TMessage& Message) {
    auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
    TBitmap* B = SharedHintBitmap;
    if (!Info || !B) return;
    const String& FullHint = Hint();
    // The part before the bar is the short hint: "Save|Saves the file" shows "Save". Without a
    // bar, find returns npos and substr takes the whole text.
    String H = FullHint.substr(0, FullHint.find(L'|'));
    PrepareHintCanvas(this, B, CurrentPPI());
    TRect T = SizeHintBitmap(this, B, H);

    bool PaintDefault = true;
    const String Before = H;
    // Called after the background is painted and before the text, so a handler can draw underneath
    // the text or change it. Nothing is written to Info until it has answered, so declining leaves
    // the normal hint untouched.
    DoDrawHint(B, H, PaintDefault);
    if (!PaintDefault) return;  // the normal hint shows
    Info->HintStr = H;
    Info->CursorRect = ClientRect();
    Info->HintWindowClass = CreateHintWindowOf<TBitmapHint>;
    // Only the pointer is handed on. The bitmap is shared between hints, so its contents last
    // until the next hint is prepared.
    Info->HintData = B;
    Info->HideTimeout = 60000;
    // A handler that changed the text needs a bitmap of another size, so measuring and background
    // are done again. With unchanged text, whatever the handler drew stays in place.
    if (H != Before) T = SizeHintBitmap(this, B, H);
    DrawHintBitmapText(B, H, T);
}

// ---- TSkTextObjectActionLink ----------------------------------------------------

bool TSkTextObjectActionLink::IsCheckedLinked() {
    // The link holds only while control and action show the same value. Once the control has been
    // set differently by itself, SetChecked below leaves it alone. The image index follows the
    // same rule.
    return TWinControlActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}

bool TSkTextObjectActionLink::IsImageIndexLinked() {
    return TWinControlActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}

void TSkTextObjectActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FClient->SetChecked(Value);
}

void TSkTextObjectActionLink::SetImageIndex(int32_t Value) {
    if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}

// ---- TSkCustomLabel ---------------------------------------------------------------

TSkCustomLabel::TSkCustomLabel(TComponent* AOwner) : TSkTextObject(AOwner) { SetTabStop(false); }

void TSkCustomLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    FFocusControl = Value;
    // Asks to be told when the other control is destroyed; Notification then clears the pointer so
    // that CMDialogChar cannot focus a freed control.
    if (Value) Value->FreeNotification(this);
}

void TSkCustomLabel::SetUnderline(bool Value) {
    if (FUnderline == Value) return;
    FUnderline = Value;
    Invalidate();
    // The underline adds a line to the height in GetSize, so switching it resizes an auto-sized
    // label. A change of colour alone only needs the repaint.
    AdjustBounds();
}

void TSkCustomLabel::SetUnderlineColor(TColor Value) {
    FUnderlineColor = Value;
    Invalidate();
}

void TSkCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TSkTextObject::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TSkCustomLabel::AdjustFont(TFont* AFont) {
    // A hovered link keeps the base class's link look. Otherwise the skin chooses the colour, but
    // only if the user left the font colour at its default. The state passed has pushed, hot and
    // checked all false, so the mouse does not alter a label's colour.
    if (!LinkText().empty() && MouseInControl()) return TSkTextObject::AdjustFont(AFont);
    if (DefaultFontColor(AFont))
        AFont->SetColor(
            CurrentSkin()->GetTextColor(this, skncLabel, TSkSkinOptions::GetState(Enabled(), false, false, false)));
}

bool TSkCustomLabel::DoDraw(TCanvas* ACanvas, const TRect& ARect, TSkPaintStage PaintStage) {
    const bool Result = TSkTextObject::DoDraw(ACanvas, ARect, PaintStage);
    // Drawn in the pre-paint stage, after the user's handler and beneath the caption, unless the
    // handler cleared PaintDefault. It takes the last pixel row inside the client area, the row
    // GetSize makes room for.
    if (Result && PaintStage == pstPrePaint && FUnderline)
        DrawColoredLine(ACanvas, ARect.left, ARect.bottom - 1, ARect.right, ARect.bottom - 1, FUnderlineColor);
    return Result;
}

void TSkCustomLabel::GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) {
    TSkTextObject::GetSize(TotalR, TextR, GlyphR);
    if (FUnderline) TotalR.bottom += ScalePixels(this, 1);
}

void TSkCustomLabel::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) return CMDialogChar(Message);
    TSkTextObject::Dispatch(Message);
}

void TSkCustomLabel::CMDialogChar(TMessage& Message) {
    // A letter that is not this label's accelerator goes on to the inherited handler. A match
    // moves the focus to the linked control or, if that cannot take it, clicks the label. Result 1
    // marks the key as used.
    if (!Enabled() || !IsAccel(Message.WParam, Caption())) return TSkTextObject::Dispatch(Message);
    if (CanFocusControl(FFocusControl))
        FFocusControl->SetFocus();
    else
        Click();
    Message.Result = 1;
}

// ---- TSkButtonControl ---------------------------------------------------------------

TSkButtonControl::TSkButtonControl(TComponent* AOwner) : TSkTextObject(AOwner) {
    // Without csDoubleClicks the second press of a quick pair arrives as an ordinary press, so
    // fast clicking counts every click. TSkCustomRadioButton puts the style back.
    SetControlStyle(ControlStyle() - csDoubleClicks);
}

// Walks up the parents, and one hidden or disabled level is enough to refuse: a button in a
// disabled panel cannot take the focus even though it is enabled itself. Without a form around it
// the answer is false.
bool TSkButtonControl::CanFocus() {
    TCustomForm* Form = FindParentOfClass<TCustomForm>(this);
    if (!Form || !Form->Visible() || !Form->Enabled()) return false;
    for (TControl* Control = this; Control && Control != Form; Control = Control->Parent())
        if (!Control->Visible() || !Control->Enabled()) return false;
    return true;
}

void TSkButtonControl::UncheckGroupSiblings() {
    TWinControl* Owner = Parent();
    if (!Owner || !IsGrouped()) return;
    // The message goes to every child of the parent, this button included; GroupChecked sorts out
    // who is meant. WParam carries the group and LParam the sender.
    for (int I = 0; I < Owner->ControlCount(); ++I)
        Owner->Controls(I)->Perform(GroupCheckedMessage, static_cast<WPARAM>(FGroupIndex),
                                    reinterpret_cast<LPARAM>(this));
}

void TSkButtonControl::SetChecked(bool Value) {
    TSkTextObject::SetChecked(Value);
    // Only checking is announced. A sibling that unchecks itself in reply passes false here and
    // sends nothing, so the exchange ends after one round.
    if (Value) UncheckGroupSiblings();
}

void TSkButtonControl::SetGroupIndex(int32_t Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // Joining a group announces this button under the new index. If it is checked, the new group's
    // checked button gives way; if not, the others only take over its FAllowAllUp.
    UncheckGroupSiblings();
}

void TSkButtonControl::GroupChecked(TMessage& Message) {
    auto* Sender = reinterpret_cast<TSkButtonControl*>(Message.LParam);
    // The exact class must match, so a check button and a radio button with the same index under
    // one parent do not uncheck each other. The sender drops its own message here.
    if (static_cast<int32_t>(Message.WParam) != FGroupIndex || !Sender || Sender == this ||
        typeid(*Sender) != typeid(*this))
        return;
    // Copied before the checked states are compared, so the group shares one setting even when
    // nobody has to be unchecked.
    FAllowAllUp = Sender->FAllowAllUp;
    if (Sender->Checked() && Checked()) SetChecked(false);
}

void TSkButtonControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case GroupCheckedMessage: GroupChecked(Message); return;
    case CM_DIALOGCHAR:
        // With ShowAccelChar off the caption has no accelerator, so the letter is not claimed. Any
        // failed condition falls out of the switch to the inherited handler.
        if (Enabled() && ShowAccelChar() && IsAccel(Message.WParam, Caption()) && CanFocus() && Visible()) {
            SetFocus();
            Click();
            Message.Result = 1;
            return;
        }
        break;
    }
    TSkTextObject::Dispatch(Message);
}

// ---- TSkCustomCheckButton -------------------------------------------------------------

TPoint TSkCustomCheckButton::GetGlyphSize() {
    const TPoint Size = TSkButtonControl::GetGlyphSize();
    // Without a usable image the mark still needs room, so the layout gets a square of 13 pixels,
    // scaled for the control's resolution.
    if (Size.x != 0 && Size.y != 0) return Size;
    const int32_t Side = ScalePixels(this, 13);
    return {Side, Side};
}

void TSkCustomCheckButton::GetSize(TRect& TotalR, TRect& TextR, TRect& GlyphR) {
    TSkButtonControl::GetSize(TotalR, TextR, GlyphR);
    if (!AutoSize()) return;
    // Only the total grows; the text and glyph rectangles keep their places, so the extra room
    // lies to the right and below.
    TotalR.right += ScalePixels(this, 1);
    TotalR.bottom += ScalePixels(this, 2);
}

// ---- TSkCustomRadioButton -------------------------------------------------------------

TSkCustomRadioButton::TSkCustomRadioButton(TComponent* AOwner) : TSkCustomCheckButton(AOwner) {
    SetControlStyle(ControlStyle() | csDoubleClicks);
    // A new button is unchecked and therefore no tab stop; SetChecked moves the tab stop along
    // with the check.
    SetTabStop(false);
}

void TSkCustomRadioButton::DrawImage(TCanvas* ACanvas, const TRect& ARect) {
    // An image from the list replaces the drawn radio mark altogether, so the checked state does
    // not choose between marks here.
    if (HasImage()) return TSkCustomCheckButton::DrawImage(ACanvas, ARect);
    PaintRadioButton(this, ACanvas, ARect, Enabled(), Checked(), MouseInControl(), Pushed(), CurrentPPI());
}

TPoint TSkCustomRadioButton::GetGlyphSize() {
    // A style may define its own size for the mark. Asking for it needs a canvas with a window.
    // When there is an image, no window or no size from the style, the inherited size applies.
    if (!HasImage() && HandleAllocated() && SkinTypeOf(this) == sknVclStyle) {
        TThemedElementDetails Details;
        if (CurrentSkin()->GetThemedElementDetails(this, skncRadioButton, Enabled(), false, MouseInControl(),
                                                   Checked(), false, false, false, Details)) {
            const TSize Size = CurrentSkin()->GetThemedElementSize(this, Canvas(), Details, CurrentPPI());
            if (Size.cx != 0 || Size.cy != 0) return {Size.cx, Size.cy};
        }
    }
    return TSkCustomCheckButton::GetGlyphSize();
}

void TSkCustomRadioButton::AdjustFont(TFont* AFont) {
    if (!LinkText().empty() && MouseInControl()) return TSkCustomCheckButton::AdjustFont(AFont);
    if (DefaultFontColor(AFont))
        AFont->SetColor(CurrentSkin()->GetTextColor(
            this, skncRadioButton, TSkSkinOptions::GetState(Enabled(), Pushed(), MouseInControl(), Checked())));
}

void TSkCustomRadioButton::SetChecked(bool Value) {
    // The old state is kept because the click belongs only to the step from unchecked to checked;
    // setting true twice fires it once. FStateChanged tells Click that the state is already set
    // and just the event remains.
    const bool Old = Checked();
    TSkCustomCheckButton::SetChecked(Value);
    SetTabStop(Value);  // only a group's checked button is a tab stop
    if (!Value || Old) return;
    FStateChanged = true;
    TFinally Done([this] { FStateChanged = false; });
    Click();
}

void TSkCustomRadioButton::Toggle() {
    if (!Checked()) SetChecked(true);
}

void TSkCustomRadioButton::Click() {
    // A user's click on an unchecked button comes here twice. The first time it goes through
    // Toggle to SetChecked, which unchecks the siblings and calls Click again with FStateChanged
    // set; that second call fires the event. A click on a checked button does nothing.
    if (FStateChanged)
        TSkCustomCheckButton::Click();
    else if (!Checked())
        Toggle();
}

void TSkCustomRadioButton::Dispatch(TMessage& Message) {
    TSkCustomCheckButton::Dispatch(Message);
    // Moving the focus onto a radio button checks it.
    if (Message.Msg == CM_FOCUSCHANGED && Focused()) Toggle();
}

// ---- Panel and group box -------------------------------------------------------------

void DrawPanelEdge(TCanvas* ACanvas, const TRect& ARect, TSkPanelBorder BorderType) {
    // pbrFramed is handled first because the table below has no entry for it. The other border
    // types index the table, so its order must match the enum.
    if (BorderType == pbrFramed) {
        ACanvas->Brush()->SetColor(clBtnFace);
        ACanvas->FrameRect(ARect);
        return;
    }
    static constexpr UINT Edges[] = {BDR_RAISEDINNER, EDGE_RAISED, BDR_SUNKENOUTER, EDGE_SUNKEN, EDGE_BUMP,
                                     EDGE_ETCHED};
    TRect R = ARect;
    DrawEdge(ACanvas->Handle(), &R, Edges[BorderType], BF_RECT);
}

void PaintPanelBackground(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, bool Enabled, bool Background,
                          TSkPanelBorder BorderType, int32_t PPI) {
    switch (SkinTypeOf(AControl)) {
    case sknNone: DrawPanelEdge(ACanvas, ARect, BorderType); break;
    case sknWindows:
    case sknVclStyle:
        CurrentSkin()->PaintThemedElementBackground(AControl, ACanvas, ARect, skncPanel, Enabled, false, false,
                                                    false, false, false, false, PPI);
        break;
    case sknSkin:
        CurrentSkin()->PaintBackground(ACanvas, ARect, skncPanel, sknsNormal, Background, true, false, {});
        break;
    }
}

void PaintGroupBoxFrame(TControl* AControl, TCanvas* ACanvas, const TRect& ARect, const String& ACaption,
                        uint32_t TextFlags, bool Enabled, bool Background, int32_t PPI) {
    const int32_t W = RectWidth(ARect);
    TRect T = {0, 0, 0, 0};
    if (!ACaption.empty()) {
        // DT_CALCRECT stores the caption's size in T, which is then moved 8 pixels in from the
        // reading side. In a box 185 wide with a caption 40 wide, right-to-left text starts at 185
        // - 40 - 8 = 137 and ends 8 pixels short of the right edge.
        T = Rect(0, 0, 1, 1);
        DrawSkinText(ACanvas, ACaption, T, TextFlags | DT_CALCRECT, gldNone, 0xFFFF, tra0);
        OffsetRect(&T, TextFlags & DT_RTLREADING ? W - T.right - 8 : 8, 0);
    }
    TRect F = ARect;
    // A caption 16 high puts the top line at 8. An empty caption leaves T empty, so the line stays
    // at 0.
    F.top = RectHeight(T) / 2;  // through the middle of the caption
    {
        HDC DC = ACanvas->Handle();
        TSavedDCState Saved(DC);
        // Cutting the caption's rectangle out of the clip region leaves a gap in the frame. The
        // enclosing block matters: the saved state is restored at its end, otherwise the caption
        // drawn afterwards would be clipped away too.
        ExcludeClipRect(DC, T.left, T.top, T.right, T.bottom);
        PaintPanelBackground(AControl, ACanvas, F, Enabled, Background, pbrEtched, PPI);
    }
    if (ACaption.empty()) return;
    switch (SkinTypeOf(AControl)) {
    case sknSkin: {
        const TColor Color = CurrentSkin()->Options(skncPanel, sknsNormal)->TextColor();
        // The skin only supplies the colour; the drawing itself is shared with the unskinned case
        // through the fall-through.
        if (Color != clNone) ACanvas->Font()->SetColor(Color);
        [[fallthrough]];
    }
    case sknNone: DrawSkinText(ACanvas, ACaption, T, TextFlags, gldNone, 0xFFFF, tra0); break;
    case sknWindows:
    case sknVclStyle:
        ACanvas->Brush()->SetStyle(bsClear);
        ControlStyleServices(AControl)->DrawText(ACanvas->TextHandle(), Enabled ? tbGroupBoxNormal : tbGroupBoxDisabled,
                                                 ACaption, T, TextFlags, clNone);
        break;
    }
}

TSkCustomPanel::TSkCustomPanel(TComponent* AOwner) : TSkCustomContainer(AOwner) {
    // A skinned panel lets its parent show through, so it must not claim to be opaque. This is
    // decided once, from the skin in force at construction.
    if (SkinTypeOf(this) != sknNone) SetControlStyle((ControlStyle() - csOpaque) | csParentBackground);
}

void TSkCustomPanel::SetBorderType(TSkPanelBorder Value) {
    if (FBorderType == Value) return;
    FBorderType = Value;
    InvalidateBackground(true);
}

void TSkCustomPanel::SetSkinStyleBackground(bool Value) {
    if (FSkinStyleBackground == Value) return;
    FSkinStyleBackground = Value;
    InvalidateBackground(true);
}

void TSkCustomPanel::AdjustClientRect(TRect& Rect) {
    TSkCustomContainer::AdjustClientRect(Rect);
    // Keeps aligned children 2 pixels clear of the edge on each side; without borders they may use
    // the whole area.
    if (Borders()) InflateRect(&Rect, -2, -2);
}

void TSkCustomPanel::PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) {
    TRect R = ARect;
    if (!Borders()) InflateRect(&R, 3, 3);  // the edge lies outside the control
    PaintPanelBackground(this, ACanvas, R, true, FSkinStyleBackground, FBorderType, CurrentPPI());
}

TSkCustomGroupBox::TSkCustomGroupBox(TComponent* AOwner) : TSkCustomPanel(AOwner) {
    SetControlStyle(ControlStyle() | csSetCaption);
    SetBounds(Left(), Top(), 185, 105);
}

void TSkCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TSkCustomPanel::AdjustClientRect(Rect);
    // Laying out makes no window (a group without a parent cannot have one,
    // and its children are freed through here): before the window exists,
    // the caption line is measured on the screen.
    TCanvas ScreenCanvas;
    HDC ScreenDC = HandleAllocated() ? nullptr : GetDC(nullptr);
    TFinally Release([&] {
        if (!ScreenDC) return;
        // The canvas lets go of the DC before it is released, so it is not left holding a handle
        // that is no longer valid. TFinally runs this even when measuring throws.
        ScreenCanvas.SetHandle(nullptr);
        ReleaseDC(nullptr, ScreenDC);
    });
    ScreenCanvas.SetHandle(ScreenDC);
    TCanvas* C = ScreenDC ? &ScreenCanvas : Canvas();
    C->SetFont(Font());
    // DT_CALCRECT writes into the rectangle it is given, so a copy is measured and Rect changes
    // only at its top.
    TRect Line = Rect;
    // The height of "0" stands for one line of text, so the room kept for the caption does not
    // depend on what it says and remains when it is empty.
    Rect.top += DrawSkinText(C, L"0", Line, DT_CALCRECT | DT_SINGLELINE, gldNone, 0xFFFF, tra0);
}

void TSkCustomGroupBox::PaintContainerBackground(TCanvas* ACanvas, const TRect& ARect) {
    TRect R = ARect;
    if (!Borders()) {
        const int32_t Three = ScalePixels(this, 3);
        InflateRect(&R, Three, Three);
    }
    const uint32_t Flags = DT_SINGLELINE | (UseRightToLeftAlignment() ? DT_RTLREADING : 0);
    PaintGroupBoxFrame(this, ACanvas, R, Caption(), Flags, true, SkinStyleBackground(), CurrentPPI());
}

void TSkCustomGroupBox::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(Message.WParam, Caption()) && CanFocusControl(this)) {
        // The accelerator moves the focus to the first child, in control order, that is a tab stop
        // and can take it. The key counts as used even if no such child is found.
        for (int I = 0; I < ControlCount(); ++I) {
            auto* Child = dynamic_cast<TWinControl*>(Controls(I));
            if (Child && Child->TabStop() && Child->CanFocus()) {
                Child->SetFocus();
                break;
            }
        }
        Message.Result = 1;
        return;
    }
    TSkCustomPanel::Dispatch(Message);
}

// ---- Radio group ----------------------------------------------------------------------

TSkRadioGroupButton::TSkRadioGroupButton(TSkCustomRadioGroup* RadioGroup)
    : TSkRadioButton(RadioGroup), FGroup(RadioGroup) {
    // Listed last: a button whose making fails is never in the group's list.
    SetParent(FGroup);
    SetAutoSize(false);
    // Hidden until ArrangeRadioButtons has given it a place and shows it.
    SetVisible(false);
    SetEnabled(FGroup->Enabled());
    SetParentShowHint(false);
    SetTabStop(false);
    // A click on the button is reported to the group, which finds out the index from the sender.
    OnClick = [Group = FGroup](TObject* Sender) { Group->ButtonClick(Sender); };
    FGroup->FButtons.push_back(this);
}

TSkRadioGroupButton::~TSkRadioGroupButton() {
    // Each button takes itself off the list, which is what lets the shrinking loop in
    // SetButtonCount come to an end.
    auto& Buttons = FGroup->FButtons;
    Buttons.erase(std::remove(Buttons.begin(), Buttons.end(), this), Buttons.end());
}

TSkCustomRadioGroup::TSkCustomRadioGroup(TComponent* AOwner) : TSkCustomGroupBox(AOwner), FItems(new TStringList) {
    SetControlStyle(ControlStyle() - csAcceptsControls);
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
}

TSkCustomRadioGroup::~TSkCustomRadioGroup() {
    // The buttons must go while FButtons still exists, because their destructors erase from it.
    // Left to the base class, which frees owned components later, they would reach into a
    // destroyed vector.
    SetButtonCount(0);
    FItems->OnChange = nullptr;
}

TSkRadioButton* TSkCustomRadioGroup::Buttons(int32_t Index) const {
    if (Index < 0 || Index >= ButtonCount()) ListIndexError(Index);
    return FButtons[static_cast<size_t>(Index)];
}

void TSkCustomRadioGroup::SetItemIndex(int32_t Value) {
    // During reading the items may not have arrived, so there may be no buttons to check the index
    // against. It is stored as it comes, and ReadState has it limited afterwards.
    if (FReading) {
        FItemIndex = Value;
        return;
    }
    // With three buttons the range is -1 to 2, so 7 becomes 2. With no buttons both limits are -1,
    // meaning nothing is selected.
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    if (Value == FItemIndex) return;
    if (FItemIndex >= 0) Buttons(FItemIndex)->SetChecked(false);
    // Stored before the new button is checked, because checking it fires its click, which leads to
    // ButtonClick and the group's own events; handlers there must read the new index.
    FItemIndex = Value;
    if (FItemIndex >= 0) Buttons(FItemIndex)->SetChecked(true);
}

void TSkCustomRadioGroup::SetColumns(int32_t Value) {
    // The lower limit matters to ArrangeRadioButtons, which divides by FColumns.
    Value = std::clamp(Value, 1, 16);
    if (Value == FColumns) return;
    FColumns = Value;
    ArrangeRadioButtons();
    Invalidate();
}

void TSkCustomRadioGroup::SetFocus() {
    TSkCustomGroupBox::SetFocus();
    // The checked button, if there is one, takes over the focus, so the arrow and tab keys start
    // from the selection.
    if (Enabled() && FItemIndex >= 0) Buttons(FItemIndex)->SetFocus();
}

void TSkCustomRadioGroup::Loaded() {
    TSkCustomGroupBox::Loaded();
    ArrangeRadioButtons();
}

void TSkCustomRadioGroup::ReadState(const std::function<void()>& ReadValues) {
    {
        // While set, changes to items, index and layout are only stored. The inner block ends
        // before ItemsChange is called, since that function returns at once while the flag is
        // still on.
        FReading = true;
        TFinally Done([this] { FReading = false; });
        TSkCustomGroupBox::ReadState(ReadValues);
    }
    // The stored index is kept within the stored items, as a change of the
    // items keeps it.
    ItemsChange(FItems.get());
}

void TSkCustomRadioGroup::ItemsChange(TObject*) {
    if (FReading) return;
    // Cutting five items down to three turns an index of 4 into 2; clearing the list gives -1.
    // This comes before UpdateButtons, which uses the index to pick a button.
    if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TSkCustomRadioGroup::UpdateButtons() {
    SetButtonCount(FItems->Count());
    for (int32_t I = 0; I < ButtonCount(); ++I) Buttons(I)->SetCaption(FItems->Strings(I));
    if (FItemIndex >= 0) {
        // Checking the button fires its click; the flag makes ButtonClick ignore it, so refreshing
        // the items does not look like a choice by the user.
        FUpdating = true;
        TFinally Done([this] { FUpdating = false; });
        Buttons(FItemIndex)->SetChecked(true);
    }
    ArrangeRadioButtons();
    Invalidate();
}

// Neither loop touches the list itself: a new button adds itself at the end of its constructor and
// a deleted one removes itself. Buttons are dropped from the end, so the remaining ones keep their
// indexes.
void TSkCustomRadioGroup::SetButtonCount(int32_t Value) {
    while (ButtonCount() < Value) new TSkRadioGroupButton(this);
    while (ButtonCount() > Value) delete FButtons.back();
}

void TSkCustomRadioGroup::ArrangeRadioButtons() {
    const int32_t N = ButtonCount();
    if (N == 0 || FReading) return;
    HDC DC = GetDC(nullptr);
    HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
    TEXTMETRICW Metrics = {};
    GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, OldFont);
    ReleaseDC(nullptr, DC);

    const int32_t H = Metrics.tmHeight;
    // Rounded up, so 7 buttons in 3 columns need 3 rows.
    const int32_t Rows = (N + FColumns - 1) / FColumns;
    const int32_t ColWidth = (Width() - 10) / FColumns;
    const int32_t Usable = Height() - H - 5;
    const int32_t RowHeight = Usable / Rows;
    // Height 105 with a font height of 13 leaves 105 - 13 - 5 = 87. Three rows get 29 each and
    // start at 14, 43 and 72. Four rows get 21 with 3 left over; half of that, 1, moves the first
    // row down to 15.
    const int32_t Top0 = Usable % Rows / 2 + H + 1;
    HDWP Batch = BeginDeferWindowPos(N);
    // The moves take effect together when this runs at the end of the function. A null batch has
    // nothing to finish.
    TFinally Done([&Batch] {
        if (Batch) EndDeferWindowPos(Batch);
    });
    for (int32_t I = 0; I < N; ++I) {
        TSkRadioGroupButton* Button = FButtons[static_cast<size_t>(I)];
        Button->SetBiDiMode(BiDiMode());
        // Buttons fill a column from top to bottom before the next one starts. With 3 rows, button
        // 4 stands in column 1, row 1; with columns 58 wide its X is 1 * 58 + 8 = 66.
        // Right-to-left order mirrors X within the client width.
        int32_t X = I / Rows * ColWidth + 8;
        if (Button->UseRightToLeftAlignment()) X = ClientWidth() - X - ColWidth;
        const int32_t Y = I % Rows * RowHeight + Top0;
        // DeferWindowPos may return a different handle, which the next call must use, or null on
        // failure. After a null no further moves are queued.
        if (Batch)
            Batch = DeferWindowPos(Batch, Button->Handle(), nullptr, X, Y, ColWidth, RowHeight,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        Button->SetVisible(true);
    }
}

void TSkCustomRadioGroup::ButtonClick(TObject* Sender) {
    // Set while UpdateButtons restores the check mark; no event is wanted then.
    if (FUpdating) return;
    const auto Found = std::find(FButtons.begin(), FButtons.end(), Sender);
    // A sender that is not in the list gives -1. The index is stored before Changed and Click, so
    // their handlers read the new selection.
    FItemIndex = Found == FButtons.end() ? -1 : static_cast<int32_t>(Found - FButtons.begin());
    Changed();
    Click();
}

void TSkCustomRadioGroup::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
        TSkCustomGroupBox::Dispatch(Message);
        // The buttons are controls of their own, so the group's state has to be passed on for them
        // to look and act disabled.
        for (TSkRadioGroupButton* Button : FButtons) Button->SetEnabled(Enabled());
        return;
    case CM_FONTCHANGED:
    case WM_SIZE:
        // The inherited handler runs first, so the arrangement below works with the new size or
        // font.
        TSkCustomGroupBox::Dispatch(Message);
        ArrangeRadioButtons();
        return;
    }
    TSkCustomGroupBox::Dispatch(Message);
}
