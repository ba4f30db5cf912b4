// A control's automatic size and its part in palette changes.
#include "Controls.h"

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    AdjustSize();
}

// A control without content of its own has no size to propose; those with
// content (labels, edits, the HTML viewer) override this.
bool TControl::CanAutoSize(int&, int&) { return false; }

void TControl::AdjustSize() {
    int NewWidth = Width(), NewHeight = Height();
    if (FAutoSize && CanAutoSize(NewWidth, NewHeight)) SetBounds(Left(), Top(), NewWidth, NewHeight);
}

bool TControl::PaletteChanged(bool Foreground) {
    bool Realized = false;
    auto* Windowed = dynamic_cast<TWinControl*>(this);
    if (HPALETTE Palette = GetPalette()) {
        TWinControl* Window = Windowed ? Windowed : Parent();
        if (Window && Window->HandleAllocated()) {
            HDC DC = GetDC(Window->Handle());
            HPALETTE Old = SelectPalette(DC, Palette, !Foreground);
            if (RealizePalette(DC) != 0) Invalidate();
            SelectPalette(DC, Old, TRUE);
            RealizePalette(DC);
            ReleaseDC(Window->Handle(), DC);
            Realized = true;
        }
    }
    if (Windowed)
        for (int I = Windowed->ControlCount() - 1; I >= 0; --I)
            Realized = Windowed->Controls(I)->PaletteChanged(Foreground) || Realized;
    return Realized;
}
