// Gradient bands, double frames with cut corners, and the painters of a skin
// entry's body and borders.
#include "skins/Skins.h"

#include <algorithm>

// ---- Gradients --------------------------------------------------------------------

TRIVERTEX MakeTriVertex(const TPoint& P, TColor Color) {
    // GradientFill takes 16-bit channels, so each byte moves to the high half: 0x80 becomes
    // 0x8000. Color must already be a plain RGB value, and GradientFillBand resolves system
    // colours before it calls.
    return {P.x,
            P.y,
            static_cast<COLOR16>(GetRValue(Color) << 8),
            static_cast<COLOR16>(GetGValue(Color) << 8),
            static_cast<COLOR16>(GetBValue(Color) << 8),
            0xFF00};
}

void GradientFillBand(TCanvas* ACanvas, const TRect& ARect, int32_t StartOffset, int32_t EndOffset, TColor Color1,
                      TColor Color2, bool Vertical) {
    TPoint First = {ARect.left, ARect.top}, Second = {ARect.right, ARect.bottom};
    if (Vertical) {
        First.y += StartOffset;
        // Both offsets are painted, and the + 1 turns the last one into the exclusive edge that
        // GradientFill wants. With the top at 10, offsets 0 to 4 put this vertex at 15 and fill
        // rows 10 to 14.
        Second.y = ARect.top + EndOffset + 1;
    } else {
        First.x += StartOffset;
        Second.x = ARect.left + EndOffset + 1;
    }
    TRIVERTEX Vertices[2] = {MakeTriVertex(First, ColorToRGB(Color1)), MakeTriVertex(Second, ColorToRGB(Color2))};
    GRADIENT_RECT Mesh = {0, 1};
    GradientFill(ACanvas->Handle(), Vertices, 2, &Mesh, 1, Vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

namespace {

// The last offset of ARect along the direction.
int32_t Extent(const TRect& ARect, bool Vertical) { return (Vertical ? RectHeight(ARect) : RectWidth(ARect)) - 1; }

// Two bands meeting at Split: C1 to C2, then C3 to C4.
void TwoBands(TCanvas* ACanvas, const TRect& ARect, int32_t Split, TColor C1, TColor C2, TColor C3, TColor C4,
              bool Vertical) {
    // Both bands include the line at Split, and the second, painted later, wins it. With an extent
    // of 19 and a split at 9, the first shows on offsets 0 to 8 and the second on 9 to 19.
    GradientFillBand(ACanvas, ARect, 0, Split, C1, C2, Vertical);
    GradientFillBand(ACanvas, ARect, Split, Extent(ARect, Vertical), C3, C4, Vertical);
}

}  // namespace

void GradientFillRect(TCanvas* ACanvas, const TRect& ARect, TColor Color1, TColor Color2, bool Vertical) {
    GradientFillBand(ACanvas, ARect, 0, Extent(ARect, Vertical), Color1, Color2, Vertical);
}

void GradientFillHalves(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical) {
    // The floor of 1 matters for a rectangle two pixels long: its extent is 1, half of that is 0,
    // and with a split at 0 the second band would cover the first entirely.
    TwoBands(ACanvas, ARect, std::max(Extent(ARect, Vertical) / 2, 1), C1, C2, C3, C4, Vertical);
}

void GradientFillThirds(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical) {
    TwoBands(ACanvas, ARect, Extent(ARect, Vertical) / 3, C1, C2, C3, C4, Vertical);
}

void GradientFillThreeBands(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                            bool Vertical) {
    const int32_t E = Extent(ARect, Vertical);
    // The last band takes the remainder of the division: an extent of 29 gives H = 9 and bands of
    // 0 to 9, 9 to 18 and 18 to 29.
    const int32_t H = std::max(E / 3, 1);
    GradientFillBand(ACanvas, ARect, 0, H, C1, C2, Vertical);
    GradientFillBand(ACanvas, ARect, H, 2 * H, C2, C3, Vertical);
    GradientFillBand(ACanvas, ARect, 2 * H, E, C3, C4, Vertical);
}

void GradientFillCapped(TCanvas* ACanvas, const TRect& ARect, TColor C1, TColor C2, TColor C3, TColor C4,
                        bool Vertical) {
    // The split stops moving at offset 9, which a length of 28 reaches; beyond that only the
    // second band grows with the rectangle.
    TwoBands(ACanvas, ARect, std::min(Extent(ARect, Vertical) / 3, 9), C1, C2, C3, C4, Vertical);
}

// ---- Frames -----------------------------------------------------------------------

void DrawRoundedFrame(TCanvas* ACanvas, const TRect& ARect, int32_t Rounding, TColor OuterLeft, TColor OuterTop,
                      TColor OuterRight, TColor OuterBottom, TColor InnerLeft, TColor InnerTop, TColor InnerRight,
                      TColor InnerBottom, TAnchors SquareCorners) {
    const int32_t Cut = std::clamp(Rounding, 0, 2);
    // A side in SquareCorners squares both corners that touch it: with Rounding 2 and akTop alone,
    // the two top corners get 0 and the two bottom ones keep 2.
    const int32_t TL = SquareCorners.Contains(akLeft) || SquareCorners.Contains(akTop) ? 0 : Cut;
    const int32_t TR = SquareCorners.Contains(akRight) || SquareCorners.Contains(akTop) ? 0 : Cut;
    const int32_t BL = SquareCorners.Contains(akLeft) || SquareCorners.Contains(akBottom) ? 0 : Cut;
    const int32_t BR = SquareCorners.Contains(akRight) || SquareCorners.Contains(akBottom) ? 0 : Cut;
    const int32_t L = ARect.left, T = ARect.top, R = ARect.right - 1, B = ARect.bottom - 1;
    const int32_t L1 = L + 1, T1 = T + 1, R1 = R - 1, B1 = B - 1;

    TSavedCanvasColors Saved(ACanvas);
    ACanvas->Pen()->SetWidth(1);
    auto Edge = [ACanvas](TColor Color, std::initializer_list<TPoint> Points) {
        if (Color == clNone) return;
        ACanvas->Pen()->SetColor(Color);
        ACanvas->Polyline(Points);
    };
    Edge(InnerLeft, {{L1, B1}, {L1, T1}});
    Edge(InnerTop, {{L1, T1}, {R1, T1}});
    // A polyline leaves out its last point, so the right edge aims one pixel higher, at T1 - 1, to
    // paint the corner at T1 that the top line stops short of. The outer right edge does the same.
    Edge(InnerRight, {{R1, B1}, {R1, T1 - 1}});
    Edge(InnerBottom, {{L1, B1}, {R1, B1}});
    // The outer ring comes after the inner one because a cut of 2 runs through the inner corner:
    // from (L, T + 2) to (L + 2, T) it passes (L + 1, T + 1), which has to end up in the outer
    // colour.
    Edge(OuterLeft, {{L, B - BL}, {L, T + TL}});
    Edge(OuterTop, {{L, T + TL}, {L + TL, T}, {R - TR, T}, {R, T + TR}});
    Edge(OuterRight, {{R, B - BR}, {R, T + TR - 1}});
    Edge(OuterBottom, {{L, B - BL}, {L + BL, B}, {R - BR, B}, {R, B - BR}});
}

void DrawRoundedBorder(TCanvas* ACanvas, const TRect& ARect, int32_t Rounding, TColor OuterTopLeft,
                       TColor OuterBottomRight, TColor InnerTopLeft, TColor InnerBottomRight, TAnchors SquareCorners) {
    DrawRoundedFrame(ACanvas, ARect, Rounding, OuterTopLeft, OuterTopLeft, OuterBottomRight, OuterBottomRight,
                     InnerTopLeft, InnerTopLeft, InnerBottomRight, InnerBottomRight, SquareCorners);
}

// ---- Skin entries -----------------------------------------------------------------

namespace {

using TFourColourLayout = void (*)(TCanvas*, const TRect&, TColor, TColor, TColor, TColor, bool);

// The layouts of the body kinds 3 and 4, 5 and 6, 7 and 8, 9 and 10.
constexpr TFourColourLayout FourColourLayouts[] = {GradientFillThreeBands, GradientFillHalves, GradientFillThirds,
                                                   GradientFillCapped};

}  // namespace

void PaintSkinBody(TCanvas* ACanvas, const TRect& ARect, TSkSkinOptionCategory* Category, bool Vertical) {
    const TSkSkinOptionEntry* Body = Category->Body();
    int32_t Kind = Body->SkinType();
    // Kinds come in pairs (odd vertical, even horizontal); Vertical turns each.
    if (Vertical && Kind >= 1 && Kind <= 10) Kind += Kind % 2 ? 1 : -1;
    const TColor C1 = Body->Color1(), C2 = Body->Color2(), C3 = Body->Color3(), C4 = Body->Color4();
    // A kind of 5 with Vertical set has become 6 by now: it is horizontal, and (6 - 3) / 2 = 1
    // picks GradientFillHalves. A kind outside 0 to 10 paints nothing.
    const bool KindVertical = Kind % 2 == 1;
    if (Kind == 0)
        DrawColoredRect(ACanvas, ARect, C1, clNone);
    else if (Kind == 1 || Kind == 2)
        GradientFillRect(ACanvas, ARect, C1, C2, KindVertical);
    else if (Kind >= 3 && Kind <= 10)
        FourColourLayouts[(Kind - 3) / 2](ACanvas, ARect, C1, C2, C3, C4, KindVertical);
}

void PaintSkinBorders(TCanvas* ACanvas, const TRect& ARect, TSkSkinOptionCategory* Category, TAnchors SquareCorners) {
    const TSkSkinOptionEntry* Borders = Category->Borders();
    // The cast turns a negative type into a huge number, so one test drops everything but 0 to 2.
    // The type then serves directly as the corner cut.
    const auto Kind = static_cast<uint32_t>(Borders->SkinType());
    if (Kind > 2) return;
    DrawRoundedBorder(ACanvas, ARect, static_cast<int32_t>(Kind), Borders->Color1(), Borders->Color2(),
                      Borders->Color3(), Borders->Color4(), SquareCorners);
}
