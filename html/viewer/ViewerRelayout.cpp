// Laying the current document out again where it stands, with the
// progress events around it.
#include "html/viewer/HtmlViewer.h"

void THtmlViewer::htProgressInit() {
    if (OnProgress) OnProgress(this, psStarting, 0);
}

void THtmlViewer::htProgressEnd() {
    if (OnProgress) OnProgress(this, psEnding, 100);
}

void THtmlViewer::RelayoutAtPosition() {
    if (InProcessing()) return;
    SwitchProcessing(true);
    try {
        const int32_t Kept = Position();
        FSectionList->ProgressStart = 0;
        htProgressInit();
        LayoutDocument();
        SetPosition(Kept);
    } catch (...) {
        htProgressEnd();
        SwitchProcessing(false);
        throw;
    }
    htProgressEnd();
    SwitchProcessing(false);
}
