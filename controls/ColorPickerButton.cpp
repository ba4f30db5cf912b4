/*
 * Runs a button that shows a colour swatch: its face clicks or latches, and a strip at its right
 * edge opens a colour popup. A left press records in FDropDownZone which part was hit; moving and
 * releasing the mouse then settle FState and FDown, from which Paint() draws. SetDroppedDown()
 * shows the popup and gives the mouse capture to a hidden window, whose input RelayPopupMessage()
 * passes on. Buttons that share a parent and an FGroupIndex release each other through
 * CM_BUTTONPRESSED, so FDown has to be set before that message goes out.
 */
#include "ColorPickerButton.h"

#include "Utils.h"
#include "frame/ActnList.h"

TColorPickerButton::TColorPickerButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TButtonGlyph>()) {
    // Made first because the text and system colour properties are kept in the popup and reach
    // through FColorPopup without a null test.
    FColorPopup = new TColorPopup(this);
    FColorPopup->SetLeft(-1000);
    FPopupWnd = AllocateHWnd([this](TMessage& Message) { RelayPopupMessage(Message); });
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 45, 22);
    SetControlStyle({csCaptureMouse, csDoubleClicks});
    SetParentFont(true);
    SetColor(clBtnFace);
}

TColorPickerButton::~TColorPickerButton() {
    // The relay window goes before the popup, since its handler uses FColorPopup and a late
    // message must not find it freed.
    DeallocateHWnd(FPopupWnd);
    // While the button it reports to is whole.
    FreeAndNil(FColorPopup);
}

void TColorPickerButton::Loaded() {
    TGraphicControl::Loaded();
    UpdateGlyphImage();
}

// Called for its effect: ImageForState() makes the image if it is missing, so that it is ready
// before painting. The returned index is not needed here.
void TColorPickerButton::UpdateGlyphImage() { FGlyph->ImageForState(Enabled() ? bsUp : bsDisabled); }

// ---- Properties -------------------------------------------------------------------

void TColorPickerButton::SetSelectionColor(TColor Value) {
    // Also ends the recursion when an OnChange handler sets the same colour again.
    if (Value == FSelectionColor) return;
    FSelectionColor = Value;
    Invalidate();
    // A closed popup can be left alone, because SetDroppedDown() hands it the current colour at
    // each opening.
    if (FDroppedDown) FColorPopup->LocateColor(Value);
    if (OnChange) OnChange(this);
}

void TColorPickerButton::SetDroppedDown(bool Value) {
    if (Value == FDroppedDown) return;
    bool Allowed = true;
    // The handler can refuse closing as well as opening; a refusal returns before FDroppedDown,
    // FState or the capture is touched.
    if (OnDropChanging) OnDropChanging(this, Allowed);
    if (!Allowed) return;
    FDroppedDown = Value;
    if (Value) {
        FState = bsDown;
        FColorPopup->SetCurrentColor(FSelectionColor);
        FColorPopup->PlaceBelowButton();
        // The capture goes to the hidden window rather than to the popup, replacing the capture
        // the button itself got from the mouse press.
        SetCapture(FPopupWnd);
    } else {
        FState = bsUp;
        ReleaseCapture();
        if (FColorPopup->HandleAllocated()) ShowWindow(FColorPopup->Handle(), SW_HIDE);
    }
    // Runs after the popup, FState and the capture are settled, so a handler that asks
    // DroppedDown() gets the new value.
    if (OnDropChanged) OnDropChanged(this);
    Invalidate();
}

void TColorPickerButton::SetDown(bool Value) {
    // Group 0 means a plain button that cannot latch, so a request to go down turns into false and
    // normally ends at the next test.
    if (FGroupIndex == 0) Value = false;
    // While FAllowAllUp is false a latched button refuses to go up here. A partner going down
    // still releases it, because CMButtonPressed() writes FDown directly.
    if (Value == FDown || (FDown && !FAllowAllUp)) return;
    FDown = Value;
    if (Value) {
        // After a click FState is already bsDown and MouseUp() does the repainting; a call from
        // code finds bsUp and has to ask for it here.
        if (FState == bsUp) Invalidate();
        FState = bsExclusive;
        NotifyGroup();
    } else {
        FState = bsUp;
        Repaint();
    }
}

void TColorPickerButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    // Partners copy the flag from the sender, so setting it on one member sets it for the whole
    // group.
    NotifyGroup();
}

void TColorPickerButton::SetGroupIndex(int32_t Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    // This reaches the group being joined, not the one left. If this button is down, a latched
    // member there goes up, and the members take over this button's FAllowAllUp.
    NotifyGroup();
}

// A transparent flat face lets the parent show through.
void TColorPickerButton::SetOpaqueStyle(bool& Field, bool Value) {
    if (Value == Field) return;
    Field = Value;
    SetControlStyle(Value ? ControlStyle() - csOpaque : ControlStyle() | csOpaque);
    Invalidate();
}

void TColorPickerButton::SetFlat(bool Value) { SetOpaqueStyle(FFlat, Value); }
void TColorPickerButton::SetTransparent(bool Value) { SetOpaqueStyle(FTransparent, Value); }
void TColorPickerButton::SetIndicatorBorder(TIndicatorBorder Value) { SetAndRepaint(FIndicatorBorder, Value); }
void TColorPickerButton::SetLayout(TButtonLayout Value) { SetAndRepaint(FLayout, Value); }
void TColorPickerButton::SetSpacing(int32_t Value) { SetAndRepaint(FSpacing, Value); }

void TColorPickerButton::SetMargin(int32_t Value) {
    if (Value >= -1) SetAndRepaint(FMargin, Value);
}

void TColorPickerButton::SetDropDownArrowColor(TColor Value) {
    FDropDownArrowColor = Value;
    Invalidate();
}

void TColorPickerButton::SetDropDownWidth(int32_t Value) {
    FDropDownWidth = Value;
    Invalidate();
}

void TColorPickerButton::SetGlyph(TBitmap* Value) {
    FGlyph->AssignGlyph(Value);
    Invalidate();
}

void TColorPickerButton::SetNumGlyphs(TNumGlyphs Value) {
    Value = std::min(Value, 4);
    if (Value == FGlyph->NumGlyphs()) return;
    FGlyph->AssignNumGlyphs(Value);
    Invalidate();
}

void TColorPickerButton::SetCustomText(const String& Value) {
    if (Value == FColorPopup->CustomText()) return;
    FColorPopup->SetCustomText(Value);
    PopupCellsChanged();
}

void TColorPickerButton::SetDefaultText(const String& Value) {
    if (Value == FColorPopup->DefaultText()) return;
    FColorPopup->SetDefaultText(Value);
    PopupCellsChanged();
}

void TColorPickerButton::SetShowSystemColors(bool Value) {
    if (Value == FColorPopup->ShowSysColors()) return;
    FColorPopup->SetShowSysColors(Value);
    PopupCellsChanged();
}

void TColorPickerButton::PopupCellsChanged() {
    // Done for a closed popup too, so that its rectangles already fit the new cells at the next
    // opening.
    FColorPopup->ArrangePopup();
    // PlaceBelowButton() shows the window, so calling it for a closed popup would open it without
    // the capture and without the drop events.
    if (!FDroppedDown) return;
    FColorPopup->Invalidate();
    FColorPopup->PlaceBelowButton();
}

void TColorPickerButton::FireDefaultSelect() {
    if (OnDefaultSelect) OnDefaultSelect(this);
}

// ---- The popup's messages -------------------------------------------------------------

// Holding the capture while dropped down, the relay window receives every
// mouse message (and, from the message loop, every key): the popup gets
// them with the point in its own client coordinates.
void TColorPickerButton::RelayPopupMessage(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MOUSEHWHEEL) {
        TPoint P = MessagePoint(Message);
        // The point is relative to the relay window and would miss the popup's cells. With the
        // relay's client origin at screen (0, 0) and the popup's at (200, 300), the point (210,
        // 320) becomes (10, 20).
        MapWindowPoints(FPopupWnd, FColorPopup->Handle(), &P, 1);
        Message.Result = FColorPopup->Perform(Message.Msg, Message.WParam, MAKELPARAM(P.x, P.y));
    } else if (Message.Msg == CN_KEYDOWN || Message.Msg == CN_SYSKEYDOWN) {
        Message.Result = FColorPopup->Perform(Message.Msg, Message.WParam, Message.LParam);
    } else {
        // The handler is the hidden window's whole message procedure, so what it does not relay
        // must get the default treatment here.
        Message.Result = DefWindowProcW(FPopupWnd, Message.Msg, Message.WParam, Message.LParam);
    }
}

// ---- Mouse ------------------------------------------------------------------------------

bool TColorPickerButton::Inside(int X, int Y) { return X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight(); }

void TColorPickerButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // With the starting width of 45 and a zone of 15, X = 31 opens the popup while X = 30 still
    // belongs to the face. The flag keeps its value after the release, until the next left press,
    // and steers the painting meanwhile.
    FDropDownZone = X > Width() - FDropDownWidth;
    if (FDropDownZone) {
        if (!FDroppedDown) {
            // Brings outstanding painting up to date before the popup opens.
            Update();
            SetDroppedDown(true);
        }
        FDragging = false;
    } else {
        // A latched button keeps its bsExclusive look while pressed; the drag starts all the same,
        // so that the release can toggle it.
        if (!FDown) {
            FState = bsDown;
            Invalidate();
        }
        FDragging = true;
    }
}

void TColorPickerButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // Dragging off the face shows the button raised again, and dragging back shows it pressed; a
    // latched one does not change.
    const TButtonState NewState = FDown ? bsExclusive : Inside(X, Y) ? bsDown : bsUp;
    SetAndRepaint(FState, NewState);
}

void TColorPickerButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    const bool In = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = bsUp;
        FMouseInControl = false;
        // Released outside, the face was already redrawn as raised by MouseMove().
        if (In) Invalidate();
    } else if (In) {
        SetDown(!FDown);
        // SetDown() may refuse to release the button, which leaves FDown true and the face in need
        // of painting; a successful release has repainted itself.
        if (FDown) Repaint();
    } else {
        if (FDown) FState = bsExclusive;
        Repaint();
    }
    // Click() comes after FState and FDown are final, so its handler sees the new state. The hot
    // look is worked out last, because the handler may have changed what lies under the cursor.
    if (In) Click();
    SyncHotState();
}

// The hot look follows the control under the cursor, this one disabled or not.
void TColorPickerButton::SyncHotState() {
    if (!FFlat || !Enabled()) return;
    TPoint P;
    GetCursorPos(&P);
    TWinControl* Owner = Parent();
    const bool Over = Owner && Owner->HandleAllocated() && WindowFromPoint(P) == Owner->Handle() &&
                      Owner->ControlAtPos(Owner->ScreenToClient(P), true) == this;
    // Set to the opposite of the truth on purpose: CMMouseEnter() and CMMouseLeave() do nothing
    // when the flag already agrees, so this makes them take effect and repaint.
    FMouseInControl = !Over;
    Perform(Over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// ---- Groups -----------------------------------------------------------------------------

void TColorPickerButton::NotifyGroup() {
    if (FGroupIndex == 0 || !Parent()) return;
    // Every control of the parent gets the message, this button included; sorting out who is meant
    // is left to the receiver.
    for (int32_t I = 0; I < Parent()->ControlCount(); ++I)
        Parent()->Controls(I)->Perform(CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex),
                                       reinterpret_cast<LPARAM>(this));
}

void TColorPickerButton::CMButtonPressed(TMessage& Message) {
    // The parameter must hold a control's address. A sender of another class gives null in the
    // cast and is ignored, even with the same group number.
    auto* Sender = dynamic_cast<TColorPickerButton*>(reinterpret_cast<TControl*>(Message.LParam));
    // Groups with a negative index have no partners: their messages are sent but turned down here.
    if (FGroupIndex < 0 || Message.WParam != static_cast<WPARAM>(FGroupIndex) || !Sender || Sender == this) return;
    if (Sender->FDown && FDown) {
        // Written directly, since SetDown(false) would refuse while FAllowAllUp is false. In a
        // group where A is down, clicking B sets B's FDown, B notifies, and A goes up here.
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    FAllowAllUp = Sender->FAllowAllUp;
}

// ---- Messages ---------------------------------------------------------------------------

void TColorPickerButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
        TGraphicControl::Dispatch(Message);
        // The base class handles the double click first; the event is then fired for a latched
        // button only.
        if (FDown && OnDblClick) OnDblClick(this);
        return;
    case CM_ENABLEDCHANGED:
        UpdateGlyphImage();
        SyncHotState();
        Repaint();
        return;
    case CM_BUTTONPRESSED:
        CMButtonPressed(Message);
        return;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_SYSCOLORCHANGE:
        // Images made before the change are dropped so that none outlives the old system colours;
        // the current state's image is made again at once, the others on first use.
        FGlyph->ReleaseImages();
        FGlyph->ImageForState(FState);
        return;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        return;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TColorPickerButton::CMDialogChar(TMessage& Message) {
    TWinControl* Owner = Parent();
    const bool ParentShowing = Owner && Owner->HandleAllocated() && IsWindowVisible(Owner->Handle());
    // An accelerator counts only if the button could be clicked at this moment. It leads to
    // Click() without SetDown(), so the key itself does not latch a group button.
    if (IsAccelOf(Message.WParam, Caption()) && Enabled() && Visible() && ParentShowing) {
        Click();
        Message.Result = 1;
    } else {
        TGraphicControl::Dispatch(Message);
    }
}

void TColorPickerButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::Dispatch(Message);
    if (!FFlat || FMouseInControl || !Enabled()) return;
    FMouseInControl = true;
    Repaint();
}

void TColorPickerButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::Dispatch(Message);
    // During a drag the hot frame stays although the cursor has left; SyncHotState() at the end of
    // MouseUp() catches up.
    if (!FFlat || !FMouseInControl || !Enabled() || FDragging) return;
    FMouseInControl = false;
    Invalidate();
}

// An empty glyph takes the action's image, on the colour that marks
// transparent pixels.
void TColorPickerButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    const auto* Action = dynamic_cast<TCustomAction*>(Sender);
    // Once an image has been taken the glyph is no longer empty, so later changes of the action do
    // not replace it, nor a glyph set by hand.
    if (!Action || !Glyph()->Empty()) return;
    TCustomImageList* Images = Action->ActionList() ? Action->ActionList()->Images() : nullptr;
    if (!Images || Action->ImageIndex() < 0 || Action->ImageIndex() >= Images->Count()) return;
    TBitmap Image(Images->Width(), Images->Height());
    Image.Canvas()->Brush()->SetColor(0xFF00FF);
    Image.Canvas()->FillRect(Rect(0, 0, Image.Width(), Image.Height()));
    Images->Draw(Image.Canvas(), 0, 0, Action->ImageIndex(), true);
    // The glyph takes its own copy, so the local bitmap may go out of scope.
    SetGlyph(&Image);
}

// ---- Painting ---------------------------------------------------------------------------

void TColorPickerButton::Paint() {
    // FState is brought into line with Enabled() here, before anything is drawn from it. Disabling
    // also ends a drag, and enabling restores the latched look from FDown.
    if (!Enabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TCanvas* C = Canvas();
    C->SetFont(Font());
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    TRect PaintRect = Rect(0, 0, Width(), Height());
    PaintFrame(PaintRect, Pressed);
    TPoint Offset = {0, 0};
    // A press in the drop-down zone leaves glyph and caption where they are; a press on the face
    // moves them by one pixel.
    if (Pressed && !FDropDownZone) {
        if (FState == bsExclusive && (!FFlat || !FMouseInControl)) {
            // The latched face: a checkerboard of face and highlight.
            C->Brush()->SetColor(clBtnHighlight);
            C->Brush()->SetPattern({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA});
            // The pattern has two colours, one of which comes from the device context's text
            // colour, so it must be set before the fill.
            SetTextColor(C->Handle(), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
            C->FillRect(PaintRect);
        }
        Offset = {1, 1};
    }
    // Draw() lays out glyph, caption and swatch together and answers the rectangle left for the
    // swatch, which is filled next.
    PaintIndicator(FGlyph->Draw(C, PaintRect, Offset, Caption(), FLayout, FMargin, FSpacing, FState, FTransparent,
                                FDropDownWidth, DrawTextBiDiModeFlags(0)));
    // Centres the arrow in its zone: width 45 and zone 15 give 45 - 15 + 20 / 2 - 6 = 34, so the 6
    // pixel arrow spans 34 to 40 within 30 to 45.
    const int32_t ArrowLeft = Width() - FDropDownWidth + (FDropDownWidth + 5) / 2 - 6;
    if (Enabled()) {
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetColor(FDropDownArrowColor);
        C->Brush()->SetColor(FDropDownArrowColor);
    } else {
        C->Pen()->SetStyle(psClear);
        C->Brush()->SetColor(clBtnShadow);
    }
    const bool ArrowDown = (FDropDownZone && FDroppedDown) || (FState == bsDown && !FDropDownZone);
    const int32_t Shift = ArrowDown ? 1 : 0;
    PaintArrow(Height() / 2 + Shift, ArrowLeft + Shift, 5);
}

// The face's frame, drawn as pressed or raised; PaintRect becomes the face
// inside it.
void TColorPickerButton::PaintFrame(TRect& PaintRect, bool Pressed) {
    HDC DC = Canvas()->Handle();
    TRect Zone = Rect(Width() - FDropDownWidth, 0, Width(), Height());
    // DFCS_ADJUSTRECT makes DrawFrameControl() shrink the rectangle to the area inside the frame,
    // which is how PaintRect gets its result in this branch.
    const UINT Push = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (!FFlat) {
        if (FDropDownZone) {
            DrawFrameControl(DC, &PaintRect, DFC_BUTTON, Push);
            DrawFrameControl(DC, &Zone, DFC_BUTTON, Push | (FDroppedDown ? DFCS_PUSHED : 0));
            if (!FDroppedDown) PaintSplitLine(0);
        } else {
            DrawFrameControl(DC, &PaintRect, DFC_BUTTON, Push | (Pressed ? DFCS_PUSHED : 0));
            PaintSplitLine(Pressed ? 1 : 0);
        }
        return;
    }
    const bool Designing = ComponentState().Contains(csDesigning);
    // A flat button has a frame only while pressed or hot, and always in the designer, where it
    // would otherwise be hard to see.
    if (Pressed || (FMouseInControl && Enabled()) || Designing) {
        const UINT Fill = (FTransparent ? 0 : BF_MIDDLE) | BF_RECT;
        if (FDropDownZone) {
            DrawEdge(DC, &PaintRect, BDR_RAISEDINNER, Fill);
            DrawEdge(DC, &Zone, FDroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, Fill);
            if (!FDroppedDown) PaintSplitLine(0);
        } else {
            DrawEdge(DC, &PaintRect, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, Fill);
            PaintSplitLine(Pressed ? 1 : 0);
        }
    } else if (!FTransparent) {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(PaintRect);
    }
    // DrawEdge() was not asked to adjust the rectangle, so the one pixel edge is taken off here,
    // also when no edge was drawn, to keep the contents in place.
    InflateRect(&PaintRect, -1, -1);
}

void TColorPickerButton::PaintIndicator(TRect R) {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(FSelectionColor);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(clBtnShadow);
    switch (FIndicatorBorder) {
    case ibNone:
        C->FillRect(R);
        break;
    case ibFlat:
        C->Rectangle(R);
        break;
    case ibSunken:
    case ibRaised:
        DrawEdge(C->Handle(), &R, FIndicatorBorder == ibSunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        InflateRect(&R, -1, -1);
        C->FillRect(R);
        break;
    }
}

// A downward triangle W (made even) wide and W / 2 high.
void TColorPickerButton::PaintArrow(int32_t Top, int32_t Left, int32_t W) {
    // An even width puts the tip on a whole pixel: W = 5 becomes 6, and from Left 34, Top 11 the
    // tip lies at (37, 14).
    if (W % 2 != 0) ++W;
    Canvas()->Polygon({{Left, Top}, {Left + W, Top}, {Left + W / 2, Top + W / 2}});
}

// The line between face and drop-down zone: highlight right of shadow,
// shifted down-right by Shift while pressed.
void TColorPickerButton::PaintSplitLine(int32_t Shift) {
    TCanvas* C = Canvas();
    const int32_t X = Width() - FDropDownWidth + Shift;
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(clBtnHighlight);
    // Each rectangle is one pixel wide and so draws as a line. At height 22 it runs from 1 to 21,
    // or from 2 to 20 when pressed, staying inside the frame.
    C->Rectangle(Rect(X, 1 + Shift, X + 1, Height() - 1 - Shift));
    C->Pen()->SetColor(clBtnShadow);
    C->Rectangle(Rect(X - 1, 1 + Shift, X, Height() - 1 - Shift));
}
