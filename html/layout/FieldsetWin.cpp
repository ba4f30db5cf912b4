// Drawing of a fieldset: the legend over the top border.
#include <windows.h>

#include "frame/Graphics.h"
#include "html/layout/ClipScope.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"

int32_t TFieldsetBlock::Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                              int32_t YRef) {
    if (InnerDisplay() == pdNone) return 0;
    const ThtMarginArray& MA = MargArray;
    const int32_t LX = SatAdd(X, MA[MarginLeft] + MA[BorderLeftWidth] + MA[PaddingLeft]);
    const int32_t Top = SatSub(YDraw, FDocument->YOff);
    const TRect LegendRect{LX - 2, Top, SatAdd(LX, FLegend->TextWidth + 2), SatAdd(Top, FLegend->CellHeight)};
    FLegend->Draw(Canvas, ARect, ContentWidth, LX, YDraw, XRef, YRef);
    // The border and background stop short of the legend; what is drawn
    // after the fieldset is not cut.
    TClipScope LegendHole(Canvas->Handle());
    LegendHole.Exclude(LegendRect);
    return TBlock::Draw1(Canvas, ARect, IMgr, X, XRef, YRef);
}
