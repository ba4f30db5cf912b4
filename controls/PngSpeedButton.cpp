/*
 * Keeps a PNG picture beside the ordinary glyph of a speed button. The inherited glyph is only a
 * blank of the same size that reserves room, so it is remade whenever the picture changes.
 * Painting lets the inherited button draw itself first and then lays the picture on top. The
 * picture comes from the setter or from the button's action, and a flag remembers which.
 */
#include "PngSpeedButton.h"

#include "PngButtonFunctions.h"
#include "PngImageList.h"
#include "frame/ActnList.h"

TPngSpeedButton::TPngSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner), FPngImage(std::make_unique<TPngImage>()) {}

void TPngSpeedButton::SetPngImage(TPngImage* Value) {
    FPngImage = std::make_unique<TPngImage>();
    if (Value) FPngImage->Assign(Value);
    const Byte Type = FPngImage->Header().ColorType;
    if (!FPngImage->Empty() && (Type == COLOR_RGB || Type == COLOR_PALETTE || Type == COLOR_RGBALPHA))
        if (const TPngChunk* Gamma = FPngImage->FindChunk("gAMA")) FPngImage->RemoveChunk(Gamma);
    // A picture set here counts as the button's own, so ActionChange leaves it alone unless it is
    // empty.
    FImageFromAction = false;
    SetBlankGlyph();
    Invalidate();
}

void TPngSpeedButton::SetPngOptions(TPngOptions Value) {
    if (Value == FPngOptions) return;
    FPngOptions = Value;
    SetBlankGlyph();
    Invalidate();
}

void TPngSpeedButton::Loaded() {
    TSpeedButton::Loaded();
    SetBlankGlyph();
}

void TPngSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TSpeedButton::ActionChange(Sender, CheckDefaults);
    const auto* Action = dynamic_cast<TCustomAction*>(Sender);
    if (!Action || !(FPngImage->Empty() || FImageFromAction)) return;
    TCustomImageList* Images = Action->ActionList() ? Action->ActionList()->Images() : nullptr;
    if (!Images || Action->ImageIndex() < 0 || Action->ImageIndex() >= Images->Count()) return;
    PngFromImageListImage(FPngImage.get(), Images, Action->ImageIndex());
    SetBlankGlyph();
    FImageFromAction = true;
}

void TPngSpeedButton::SetBlankGlyph() {
    TBitmap Blank(FPngImage->Width(), FPngImage->Height());
    // An empty picture gives an empty bitmap, which needs no fill and reserves no room.
    if (!Blank.Empty()) {
        Blank.Canvas()->Brush()->SetColor(clBtnFace);
        Blank.Canvas()->FillRect(Rect(0, 0, Blank.Width(), Blank.Height()));
    }
    SetGlyph(&Blank);
    // The blank is one glyph whatever its shape, so a 32 by 16 picture is not taken for two button
    // states.
    SetNumGlyphs(1);
}

void TPngSpeedButton::Paint() {
    TSpeedButton::Paint();
    if (FPngImage->Empty() || ComponentState().Contains(csLoading)) return;
    TPoint GlyphPos, TextPos;
    LayoutPngButton(Canvas(), FPngImage.get(), ClientRect(), FState == bsDown, Down(), Caption(), Layout(), Margin(),
                    Spacing(), GlyphPos, TextPos, 0);
    DrawPngWithOptions(Canvas(), Bounds(GlyphPos.x, GlyphPos.y, FPngImage->Width(), FPngImage->Height()),
                       FPngImage.get(), Enabled() ? TPngOptions() : FPngOptions);
}
