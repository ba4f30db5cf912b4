// The chevron item at the end of a shrunk toolbar and its double arrow.
#include "toolbar/Toolbar.h"

namespace {

// The chevron's text: "More Buttons" as its caption, with no long hint.
const wchar_t* const SChevronHint = L"More Buttons|";

// 8 rows of 2 bytes, the high bit leftmost: >> for a horizontal toolbar, a
// downward double arrow for a vertical one.
constexpr uint8_t HorizontalChevron[16] = {0xCC, 0, 0x66, 0, 0x33, 0, 0x66, 0, 0xCC, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t VerticalChevron[16] = {0x88, 0, 0xD8, 0, 0x70, 0, 0x20, 0, 0x88, 0, 0xD8, 0, 0x70, 0, 0x20, 0};

}  // namespace

TTBChevronItem::TTBChevronItem(TComponent* AOwner)
    : TTBCustomItem(AOwner), FToolbar(&dynamic_cast<TTBCustomToolbar&>(*AOwner)) {
    SetItemStyle(ItemStyle() | tbisSubmenu | tbisNoAutoOpen);
    SetHint(SChevronHint);
    SetCaption(DoubleAmpersands(GetShortHint(Hint())));
}

TTBView* TTBChevronItem::ChevronParentViewOf() { return FToolbar->View(); }

TTBItemViewerClass TTBChevronItem::GetItemViewerClass(TTBView*) { return CreateItemViewer<TTBChevronItemViewer>; }

void TTBChevronItemViewer::PaintItem(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                     bool) {
    HDC DC = Canvas->Handle();
    TRect R = ClientAreaRect;
    const bool Enabled = Item()->Enabled();
    if (Enabled && IsPushed)
        DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
    else if (Enabled && IsSelected && !Item()->ComponentState().Contains(csDesigning))
        DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    const bool Vertical = View()->Orientation() == tbvoVertical;
    TRect Box = R;
    if (Vertical) {
        Box.left = Box.right - 9;
        Box.right = Box.left + 5;
        Box.top += 2;
        Box.bottom = Box.top + 8;
    } else {
        Box.top = 4;
        Box.bottom = 9;
        Box.left += 2;
        Box.right = Box.left + 8;
    }
    if (IsPushed) OffsetRect(&Box, 1, 1);
    const uint8_t* Glyph = Vertical ? VerticalChevron : HorizontalChevron;
    if (Enabled) {
        DrawMonoGlyph(DC, Box, Glyph, COLOR_BTNTEXT);
        return;
    }
    TRect Shadow = Box;
    OffsetRect(&Shadow, 0, 1);
    DrawMonoGlyph(DC, Shadow, Glyph, COLOR_BTNHIGHLIGHT);
    DrawMonoGlyph(DC, Box, Glyph, COLOR_BTNSHADOW);
}
