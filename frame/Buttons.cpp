/*
 * Places a glyph and a caption inside a button, and draws a button that reacts to the left mouse
 * button. A press or release changes FState and invalidates; Paint later reads FState together
 * with FDown and hands the result to CalcButtonLayout as Pressed. Paint settles the picture's size
 * first, from the image list or the bitmap, because the layout needs it before either is drawn.
 * The image list is held by a plain pointer, so Notification has to clear it when the list is
 * removed.
 */
#include "Buttons.h"

#include <algorithm>

// Works relative to the client area's corner and adds Client.left and Client.top at the end. Along
// the layout's axis the places come from Margin and Spacing; across it both parts are centred.
void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, bool Pressed, const String& Caption, TButtonLayout Layout,
                      int32_t Margin, int32_t Spacing, TSize GlyphSize, UINT BiDiFlags, TPoint& GlyphPos,
                      TPoint& TextPos, TSize& TextSize) {
    if (BiDiFlags & DT_RIGHT) {
        if (Layout == blGlyphLeft)
            Layout = blGlyphRight;
        else if (Layout == blGlyphRight)
            Layout = blGlyphLeft;
    }
    const TPoint ClientSize = {RectWidth(Client), RectHeight(Client)};
    TextSize = {0, 0};
    if (!Caption.empty()) {
        // DT_CALCRECT makes DrawTextW write the needed size into R, starting from the client's
        // width, and draw nothing.
        TRect R = Rect(0, 0, ClientSize.x, 0);
        // Measured in the font the caption is drawn with, selected first.
        DrawTextW(Canvas->TextHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &R,
                  BiDiFlags | DT_CALCRECT);
        TextSize = {RectWidth(R), RectHeight(R)};
    }
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    // Along the layout's axis and across it.
    const int32_t Client1 = Horizontal ? ClientSize.x : ClientSize.y;
    const int32_t Glyph1 = Horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int32_t Text1 = Horizontal ? TextSize.cx : TextSize.cy;
    if (Horizontal)
        GlyphPos.y = (ClientSize.y - GlyphSize.cy + 1) / 2;
    else
        GlyphPos.x = (ClientSize.x - GlyphSize.cx + 1) / 2;
    // With one part missing there is nothing to keep apart. A button 23 wide with a glyph 16 wide,
    // no caption and Margin -1 gets a margin of (23 - 16) / 2 = 3. This must come before the tests
    // for -1, or a Spacing of -1 would divide the room by 3.
    if (TextSize.cx == 0 || GlyphSize.cx == 0) Spacing = 0;
    if (Margin == -1) {
        if (Spacing == -1) {
            // Three equal gaps: a width of 100 with a glyph of 16 and a text of 54 leaves 30, so
            // each gap is 10.
            Margin = (Client1 - (Glyph1 + Text1)) / 3;
            Spacing = Margin;
        } else {
            Margin = (Client1 - (Glyph1 + Spacing + Text1)) / 2;
        }
    }
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.x = Margin;
        TextPos.x = GlyphPos.x + GlyphSize.cx + Spacing;
        break;
    case blGlyphRight:
        GlyphPos.x = ClientSize.x - Margin - GlyphSize.cx;
        TextPos.x = GlyphPos.x - Spacing - TextSize.cx;
        break;
    case blGlyphTop:
        GlyphPos.y = Margin;
        TextPos.y = GlyphPos.y + GlyphSize.cy + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.y = ClientSize.y - Margin - GlyphSize.cy;
        TextPos.y = GlyphPos.y - Spacing - TextSize.cy;
        break;
    }
    if (Horizontal)
        TextPos.y = (ClientSize.y - TextSize.cy) / 2;
    else
        TextPos.x = (ClientSize.x - TextSize.cx) / 2;
    const int32_t Shift = Pressed ? 1 : 0;
    for (TPoint* P : {&GlyphPos, &TextPos}) {
        P->x += Client.left + Shift;
        P->y += Client.top + Shift;
    }
}

// FGlyph exists from the start and is resized, not replaced, so SetGlyph and Paint need no null
// test for it.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
}

// Draws the picture into FGlyph and keeps no pointer to Value. A null Value leaves a bitmap of 0
// by 0, which Paint skips.
void TSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetSize(Value ? Value->Width() : 0, Value ? Value->Height() : 0);
    if (Value && !Value->Empty()) FGlyph->Canvas()->Draw(0, 0, Value);
    Invalidate();
}

// At least 1, because Paint divides the bitmap's width by it.
void TSpeedButton::SetNumGlyphs(int32_t Value) { SetValue(FNumGlyphs, std::max(Value, 1)); }

void TSpeedButton::SetImages(TCustomImageList* Value) {
    if (ReferTo(FImages, Value)) Invalidate();
}

void TSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

// Tested again at each paint; an index outside the list falls back to the bitmap.
bool TSpeedButton::UsesImages() const { return FImages && FImageIndex >= 0 && FImageIndex < FImages->Count(); }

void TSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        Invalidate();
        break;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    FState = bsDown;
    Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // A release that follows no accepted press asks for no repaint.
    if (FState != bsDown) return;
    FState = bsUp;
    Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    TRect Client = ClientRect();
    const bool Pressed = FState == bsDown || FDown;
    if (!FFlat) {
        DrawFrameControl(DC, &Client, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0));
    } else if (Pressed) {
        DrawEdge(DC, &Client, BDR_SUNKENOUTER, BF_RECT);
    }
    const bool Images = UsesImages();
    const TSize GlyphSize =
        Images ? TSize{FImages->Width(), FImages->Height()} : TSize{FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
    // Must come before CalcButtonLayout, which measures the caption through this canvas.
    C->SetFont(Font());
    TPoint GlyphPos, TextPos;
    TSize TextSize;
    CalcButtonLayout(C, Client, Pressed, Caption(), FLayout, FMargin, FSpacing, GlyphSize, 0, GlyphPos, TextPos,
                     TextSize);
    if (Images) {
        FImages->Draw(C, GlyphPos.x, GlyphPos.y, FImageIndex, Enabled());
    } else if (GlyphSize.cx > 0 && GlyphSize.cy > 0) {
        TCanvas* Glyph = FGlyph->Canvas();
        TransparentBlt(DC, GlyphPos.x, GlyphPos.y, GlyphSize.cx, GlyphSize.cy, Glyph->Handle(), 0, 0, GlyphSize.cx,
                       GlyphSize.cy, static_cast<UINT>(Glyph->Pixels(0, GlyphSize.cy - 1)));
    }
    if (Caption().empty()) return;
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
    // The rectangle has just the measured size, so centring in it keeps the text at TextPos.
    TRect R = Bounds(TextPos.x, TextPos.y, TextSize.cx, TextSize.cy);
    C->TextRect(R, Caption(), {tfCenter, tfVerticalCenter});
}
