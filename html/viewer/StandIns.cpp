// STAND-IN BODIES. What the document asks of its viewer that belongs to
// the viewer's later parts (links, embedded objects, the arrangement of
// the scroll bars): each moves to its own file, built in full, when that
// part is written. Nothing else may live here.
#include "html/layout/MeasuringCanvas.h"
#include "html/viewer/HtmlViewer.h"

std::unique_ptr<IHtmlTabControl> THtmlViewer::CreateTabControl(TFontObj*) { return nullptr; }

void THtmlViewer::ActivateLink(const TUrlTarget&) {}

void THtmlViewer::ControlMouseMove(TObject*, TShiftState, int, int) {}

// Lays the document out at the drawing panel's width, the vertical bar's
// range its height; nothing of the bars' arrangement yet.
void THtmlViewer::LayoutDocument() {
    HandleNeeded();
    const bool WasDontDraw = FViewerState.Contains(vsDontDraw);
    ChangeViewerState(vsDontDraw, true);
    const std::unique_ptr<ThtMeasuringCanvas> Measuring = CreateMeasuringCanvas(FPaintPanel->Canvas());
    FScrollWidth = 0;
    int32_t Curs = 0;
    FMaxVertical = FSectionList->DoLogic(Measuring.get(), 0, FPaintPanel->ClientWidth(), FPaintPanel->ClientHeight(),
                                         0, FScrollWidth, Curs);
    FVScrollBar->SetMax(FMaxVertical);
    ChangeViewerState(vsDontDraw, WasDontDraw);
}

void THtmlViewer::VScrollTo(int32_t Y) {
    Y = std::max(std::min(Y, FMaxVertical - FPaintPanel->Height()), 0);
    FVScrollBar->SetPosition(Y);
    FSectionList->SetYOffset(Y);
    FPaintPanel->Invalidate();
}

int32_t THtmlViewer::Position() const {
    const int32_t Y = FVScrollBar->Position();
    int32_t Top = 0, Index = 0;
    if (!FSectionList->FindSectionAtPosition(Y, Top, Index)) return Y;
    return static_cast<int32_t>((static_cast<uint32_t>(Index + 1) << 16) | static_cast<uint32_t>((Y - Top) & 0xFFFF));
}

void THtmlViewer::SetPosition(int32_t Value) {
    const uint32_t Section = static_cast<uint32_t>(Value) >> 16;
    if (Section == 0) {
        VScrollTo(Value);
        return;
    }
    const int32_t Index = static_cast<int32_t>(Section) - 1;
    if (Index >= FSectionList->PositionList.Count()) return;
    VScrollTo((Value & 0xFFFF) + FSectionList->PositionList.Items(Index)->YPosition());
}
