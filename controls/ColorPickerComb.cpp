// The custom-colour area of the colour popup: the hexagonal colour comb, the
// grey row and the intensity slider, their drawing and mouse tracking.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ColorPickerButton.h"
#include "Utils.h"

namespace {

// White at full intensity; TrackIntensity() scales it by the slider's value to get the colour at
// the comb's centre.
constexpr TRGB DefaultCenterColor = {1.0f, 1.0f, 1.0f};
// The colours of the comb's corners: right, lower right, lower left, left,
// upper left, upper right.
constexpr TRGB CornerColors[6] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
// The white and black end cells and the 15 greys between them. BuildCombs() must add just as many,
// since the row's width is worked out from this.
constexpr int32_t GreyCount = 17;
const double Cos30 = std::cos(std::numbers::pi / 6), Sin30 = 0.5;

int32_t RoundInt(double Value) { return static_cast<int32_t>(Round(Value)); }

// Red goes into the lowest byte and blue into the third, so {1, 0, 1} gives 0xFF00FF. The clamp
// catches sums of float steps that end slightly outside 0 to 1 and would spill into the next
// channel.
uint32_t RGBToColor(const TRGB& Color) {
    auto Channel = [](float Value) { return static_cast<uint32_t>(std::clamp(RoundInt(Value * 255.0), 0, 255)); };
    return Channel(Color.Red) | Channel(Color.Green) << 8 | Channel(Color.Blue) << 16;
}

// The multiplication copies the level into all three channels: 225, or 0xE1, becomes 0xE1E1E1.
// Levels must stay within 0 to 255.
uint32_t GreyColor(int32_t Level) { return static_cast<uint32_t>(Level) * 0x010101u; }

// The step from From to To in Count parts, each channel computed in double
// and kept as a float.
TRGB ColorStep(const TRGB& From, const TRGB& To, int32_t Count) {
    return {static_cast<float>((static_cast<double>(To.Red) - From.Red) / Count),
            static_cast<float>((static_cast<double>(To.Green) - From.Green) / Count),
            static_cast<float>((static_cast<double>(To.Blue) - From.Blue) / Count)};
}

void AddColor(TRGB& Color, const TRGB& Step) {
    Color = {static_cast<float>(static_cast<double>(Color.Red) + Step.Red),
             static_cast<float>(static_cast<double>(Color.Green) + Step.Green),
             static_cast<float>(static_cast<double>(Color.Blue) + Step.Blue)};
}

struct TPointF {
    double X, Y;
};

// Compares squares, which needs no root; a point exactly at distance R counts as within.
bool WithinRadius(TPoint Cell, TPoint P, int32_t R) {
    const int32_t DX = Cell.x - P.x, DY = Cell.y - P.y;
    return DX * DX + DY * DY <= R * R;
}

}  // namespace

// Needs FWindowRect to be set, as the area starts at its bottom edge. With FRadius 66 and
// FCombSize 11 the comb is 132 pixels square and the slider 110 high. The grey row begins 4 pixels
// above the comb's lower edge, so the two overlap, which is why hit tests ask the grey row first.
void TColorPopup::ArrangeCombArea() {
    const int32_t M = FMargin, S = FSpacing, R = FRadius, C = FCombSize, T = FWindowRect.bottom;
    FColorCombRect = Rect(M + S, T, M + S + 2 * R, T + 2 * R);
    FBWCombRect = Rect(FColorCombRect.left, FColorCombRect.bottom - 4, RoundInt(GreyCount * C * Cos30 / 2) + 6 * C,
                       FColorCombRect.bottom + 2 * C);
    FSliderRect = Rect(FColorCombRect.right, FColorCombRect.top + C, FColorCombRect.right + 20,
                       FColorCombRect.bottom - C);
}

// Fills both lists from FCenterColor and the corner colours. Ring J has J cells in each of the six
// sectors, so 7 levels make 1 + 6 * 21 = 127 cells. The order depends on FLevels alone, so
// FCustomIndex still names the same cell after the comb is built again with another centre colour.
void TColorPopup::BuildCombs() {
    HandleNeeded();
    FLevels = std::max(FLevels, 1);
    const int32_t L = FLevels;
    FColorCombs.clear();
    FBWCombs.clear();
    FColorCombs.push_back({{0, 0}, RGBToColor(FCenterColor)});
    // A single level is just the centre, and the steps below would divide by L - 1 = 0.
    if (L < 2) return;
    // Each sector walks its rings from corner k (P) to corner k + 1 (Q); the
    // comb's X follows the corners' y values and its Y their x values.
    const double D = 2 * FRadius * Cos30;
    for (int32_t K = 0; K < 6; ++K) {
        const auto& A = FCombCorners[static_cast<size_t>(K)];
        const auto& B = FCombCorners[static_cast<size_t>((K + 1) % 6)];
        const TPointF PStep = {A[1] * D / (L - 1), A[0] * D / (L - 1)};
        const TPointF QStep = {B[1] * D / (L - 1), B[0] * D / (L - 1)};
        // L - 1 steps lead from the centre colour to the pure corner colour, which is thus reached
        // on the outermost ring.
        const TRGB PColorStep = ColorStep(FCenterColor, CornerColors[K], L - 1);
        const TRGB QColorStep = ColorStep(FCenterColor, CornerColors[(K + 1) % 6], L - 1);
        TPointF P = {0, 0}, Q = {0, 0};
        TRGB PColor = FCenterColor, QColor = FCenterColor;
        for (int32_t J = 0; J < L; ++J) {
            // On ring 0 both P and Q are the centre, which is already in the list, and J would be
            // a zero divisor.
            if (J > 0) {
                const TPointF Step = {(Q.X - P.X) / J, (Q.Y - P.Y) / J};
                const TRGB ColorStepJ = ColorStep(PColor, QColor, J);
                TPointF Pos = P;
                TRGB Color = PColor;
                // Stops short of Q, because that corner is the first cell the next sector adds on
                // this ring; going on to J would store each corner twice.
                for (int32_t M = 0; M < J; ++M) {
                    // Only the stored copy is rounded; Pos goes on in double, so rounding errors
                    // do not add up along the side.
                    FColorCombs.push_back({{RoundInt(Pos.X), RoundInt(Pos.Y)}, RGBToColor(Color)});
                    Pos = {Pos.X + Step.X, Pos.Y + Step.Y};
                    AddColor(Color, ColorStepJ);
                }
            }
            P = {P.X + PStep.X, P.Y + PStep.Y};
            Q = {Q.X + QStep.X, Q.Y + QStep.Y};
            AddColor(PColor, PColorStep);
            AddColor(QColor, QColorStep);
        }
    }
    // The grey row: white, 15 greys in a zigzag, black.
    const int32_t C = FCombSize;
    // The division is between integers: FCombSize 11 gives 11 / 4 = 2 and Y0 = 6, with X0 = 33, DX
    // = 5 and DY = 8. The greys therefore alternate between heights 6 and 14, with levels falling
    // from 225 to 15 in steps of 15.
    const double X0 = 3 * C, Y0 = (C / 4) * 3;
    const int32_t DX = RoundInt(C * Cos30 / 2), DY = RoundInt(C * (Sin30 + 1) / 2);
    FBWCombs.push_back({{C, C}, GreyColor(255)});
    for (int32_t I = 0; I < 15; ++I)
        FBWCombs.push_back(
            {{RoundInt(X0 + I * DX), RoundInt(I % 2 == 0 ? Y0 : Y0 + DY)}, GreyColor((15 - I) * 15)});
    FBWCombs.push_back({{RoundInt(X0 + 16 * DX + C), C}, 0});
}

int32_t TColorPopup::ColorCellAt(int32_t X, int32_t Y) const {
    // Cell positions count from the comb's centre, so the point is moved there first; the middle
    // of FColorCombRect becomes (0, 0) and finds cell 0.
    const TPoint P = {X - FRadius - FColorCombRect.left, Y - FRadius - FColorCombRect.top};
    for (size_t I = 0; I < FColorCombs.size(); ++I)
        if (WithinRadius(FColorCombs[I].Position, P, FCombSize / 2)) return static_cast<int32_t>(I);
    return -1;
}

int32_t TColorPopup::GreyCellAt(int32_t X, int32_t Y) const {
    const TPoint P = {X - FBWCombRect.left, Y - FBWCombRect.top};
    for (size_t I = 0; I < FBWCombs.size(); ++I) {
        // The two end cells are painted at double size, so they are also hit within a radius of 11
        // instead of 5 at FCombSize 11.
        const bool End = I == 0 || I + 1 == FBWCombs.size();
        if (WithinRadius(FBWCombs[I].Position, P, End ? FCombSize : FCombSize / 2)) return static_cast<int32_t>(I);
    }
    return -1;
}

// Shifts both lists by one to leave 0 for none: comb cell 0 becomes 1 and grey cell 0 becomes -1.
// A point in the overlap that misses the grey cells still gets its chance in the comb.
int32_t TColorPopup::CombIndexAt(TPoint P) const {
    if (Contains(FBWCombRect, P))
        if (const int32_t Grey = GreyCellAt(P.x, P.y); Grey != -1) return -(Grey + 1);
    if (Contains(FColorCombRect, P))
        if (const int32_t Comb = ColorCellAt(P.x, P.y); Comb != -1) return Comb + 1;
    return 0;
}

TColor TColorPopup::CombColor(int32_t CustomIndex) const {
    // Undoes the shift of CombIndexAt() without a range check, so the index must belong to a cell
    // that is in the list now.
    return static_cast<TColor>(CustomIndex > 0 ? FColorCombs[static_cast<size_t>(CustomIndex - 1)].Color
                                               : FBWCombs[static_cast<size_t>(-CustomIndex - 1)].Color);
}

// ---- Drawing ----------------------------------------------------------------------

void TColorPopup::PaintHexagon(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Size) {
    TPoint Points[6];
    for (size_t K = 0; K < 6; ++K)
        Points[K] = {RoundInt(FCombCorners[K][0] * Size + X), RoundInt(FCombCorners[K][1] * Size + Y)};
    Canvas->Polygon({Points[0], Points[1], Points[2], Points[3], Points[4], Points[5]});
}

// The chosen cell's outline, inverted so that it shows on every colour.
void TColorPopup::MarkCombCell(TCanvas* Canvas, TPoint Centre, int32_t Size) {
    TPen* Pen = Canvas->Pen();
    Pen->SetStyle(psSolid);
    Pen->SetColor(clWhite);
    Pen->SetWidth(2);
    Canvas->Brush()->SetStyle(bsClear);
    const int OldMode = SetROP2(Canvas->Handle(), R2_XORPEN);
    PaintHexagon(Canvas, Centre.x, Centre.y, Size);
    SetROP2(Canvas->Handle(), OldMode);
    // PaintCombArea() goes on to fill the grey cells after marking a comb cell, and they must have
    // no outline.
    Pen->SetStyle(psClear);
    Pen->SetWidth(1);
}

void TColorPopup::PaintCombArea() {
    const int32_t C = FCombSize, R = FRadius;
    // Everything is drawn into a bitmap and copied in one go, so the window does not flicker while
    // the mouse drags. Heights in it count from FColorCombRect.top.
    TBitmap Area(Width(), RectHeight(FColorCombRect) + RectHeight(FBWCombRect) + 2 * FMargin);
    TCanvas* Canvas = Area.Canvas();
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(Rect(0, 0, Area.Width(), Area.Height()));
    Canvas->Pen()->SetStyle(psClear);
    auto PaintCells = [&](const TCombArray& Cells, TPoint Origin, bool BigEnds, int32_t Marked) {
        for (size_t I = 0; I < Cells.size(); ++I) {
            Canvas->Brush()->SetColor(static_cast<TColor>(Cells[I].Color));
            const bool Big = BigEnds && (I == 0 || I + 1 == Cells.size());
            PaintHexagon(Canvas, Cells[I].Position.x + Origin.x, Cells[I].Position.y + Origin.y, Big ? 2 * C : C);
        }
        // The mark comes after all the cells; drawn along with its own cell, it would be partly
        // covered by the neighbours that follow.
        if (Marked < 0) return;
        const TCombEntry& Cell = Cells[static_cast<size_t>(Marked)];
        const bool Big = BigEnds && (Marked == 0 || Marked + 1 == static_cast<int32_t>(Cells.size()));
        MarkCombCell(Canvas, {Cell.Position.x + Origin.x, Cell.Position.y + Origin.y}, Big ? 2 * C : C);
    };
    PaintCells(FColorCombs, {R + FColorCombRect.left, R}, false, FCustomIndex > 0 ? FCustomIndex - 1 : -1);
    // The same 4 pixel overlap as in ArrangeCombArea(); the two must change together or clicks
    // would miss the painted cells.
    PaintCells(FBWCombs, {FColorCombRect.left, RectHeight(FColorCombRect) - 4}, true,
               FCustomIndex < 0 ? -FCustomIndex - 1 : -1);
    // The slider: a ramp from white at the top to black, and the marker.
    const int32_t X0 = FSliderRect.left, Y0 = FSliderRect.top - FColorCombRect.top, N = RectHeight(FSliderRect) - 1;
    // A slider 110 high has N = 109, so the first line gets 255 and the last one 0.
    const float Step = 255.0f / static_cast<float>(N);
    Canvas->Pen()->SetStyle(psSolid);
    for (int32_t I = 0; I <= N; ++I) {
        const int32_t V = RoundInt(static_cast<double>(N - I) * Step);
        Canvas->Pen()->SetColor(static_cast<TColor>(RGB(V, V, V)));
        Canvas->MoveTo(X0, Y0 + I);
        Canvas->LineTo(X0 + 10, Y0 + I);
    }
    // Full intensity puts the marker at the top of the ramp and zero puts it N pixels lower,
    // matching the direction in TrackIntensity().
    const int32_t X = X0 + 11, Y = Y0 + RoundInt(N * (1.0 - FCenterIntensity));
    Canvas->Brush()->SetColor(clBlack);
    Canvas->Polygon({{X, Y}, {X + 5, Y - 3}, {X + 5, Y + 3}});
    Canvas->Pen()->SetStyle(psClear);
    BitBlt(FCanvas->Handle(), 0, FColorCombRect.top, Area.Width(), Area.Height(), Canvas->Handle(), 0, 0, SRCCOPY);
}

// ---- Mouse tracking ---------------------------------------------------------------

void TColorPopup::TrackCustomColor(TMessage& Message) {
    const TPoint P = MessagePoint(Message);
    const bool Pressed = (Message.WParam & MK_LBUTTON) != 0;
    // The order matters: the first part to answer true keeps the event from the others, and the
    // grey row precedes the comb that it overlaps.
    if (TrackIntensity(P, Pressed) || TrackCombCells(P, Pressed, smBW) || TrackCombCells(P, Pressed, smColor))
        return;
    // A press or drag elsewhere clears the custom choice.
    if (FCustomIndex > 0) InvalidateRectOf(FColorCombRect, false);
    // The sign tells which area shows the mark, so both tests must come before FCustomIndex is
    // reset.
    if (FCustomIndex < 0) InvalidateRectOf(FBWCombRect, false);
    InvalidateRectOf(FCustomColorRect, false);
    FCustomIndex = 0;
    if (FHandle) UpdateWindow(FHandle);
}

bool TColorPopup::TrackIntensity(TPoint P, bool Pressed) {
    // A drag begun on the slider keeps hold of it above and below its ends, as long as the point
    // stays within its left and right edges.
    const bool Takes = (Contains(FSliderRect, P) && FSelectionMode == smNone) ||
                       (FSliderRect.left <= P.x && P.x <= FSliderRect.right && FSelectionMode == smRamp);
    if (!Takes || !Pressed) return Takes;
    FSelectionMode = smRamp;
    // On a slider 110 high, 55 pixels below the top gives 1 - 55 / 110 = 0.5; the clamp holds the
    // value when the drag runs past an end.
    FCenterIntensity = std::clamp(
        1.0f - static_cast<float>(P.y - FSliderRect.top) / static_cast<float>(RectHeight(FSliderRect)), 0.0f, 1.0f);
    FCenterColor = {DefaultCenterColor.Red * FCenterIntensity, DefaultCenterColor.Green * FCenterIntensity,
                    DefaultCenterColor.Blue * FCenterIntensity};
    // Covers the strip the marker moves in, with 3 pixels more at both ends for its half height;
    // the ramp itself does not change.
    InvalidateRectOf(Rect(FSliderRect.left + 10, FSliderRect.top - 3, FSliderRect.right, FSliderRect.bottom + 3),
                     false);
    FColorCombs.clear();  // built again with the new centre at the next painting
    InvalidateRectOf(FColorCombRect, false);
    InvalidateRectOf(FCustomColorRect, false);
    // Paints at once, so that the marker and the comb follow the mouse during the drag.
    if (FHandle) UpdateWindow(FHandle);
    return true;
}

// The grey row (smBW) or the colour comb (smColor): a press on a cell
// chooses it; a drag keeps to the area it started in.
bool TColorPopup::TrackCombCells(TPoint P, bool Pressed, TSelectionMode Mode) {
    const bool Grey = Mode == smBW;
    const TRect& Area = Grey ? FBWCombRect : FColorCombRect;
    if (!Contains(Area, P) || (FSelectionMode != smNone && FSelectionMode != Mode)) return false;
    const int32_t Cell = Grey ? GreyCellAt(P.x, P.y) : ColorCellAt(P.x, P.y);
    if (!Pressed) return Cell != -1;
    // Set even when the press hits a gap between cells, so the drag is tied to this area from its
    // start and the other one refuses it.
    FSelectionMode = Mode;
    // False lets TrackCustomColor() clear the choice, as with a press outside the cells.
    if (Cell == -1) return false;
    // The marker leaves the other area.
    if (Grey ? FCustomIndex > 0 : FCustomIndex < 0) InvalidateRectOf(Grey ? FColorCombRect : FBWCombRect, false);
    const int32_t Index = Grey ? -(Cell + 1) : Cell + 1;
    // Moving within the same cell repaints nothing.
    if (FCustomIndex != Index) {
        FCustomIndex = Index;
        InvalidateRectOf(Area, false);
        InvalidateRectOf(FCustomColorRect, false);
        if (FHandle) UpdateWindow(FHandle);
    }
    return true;
}
