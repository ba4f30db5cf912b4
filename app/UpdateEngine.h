// The update pass: the foreground window's layout, the caret and the lock
// keys pushed into every indicator.
#pragma once

#include "Overlays.h"

// The caret position seen on the last pass that found a caret.
extern TPoint LastCaretPos;
// Passes that have forced the desktop indicator's preview to repaint; never
// reset.
extern int32_t PreviewRepaintCount;

// The caret of the foreground window in screen coordinates; false without a
// foreground window. Without a caret window the point is (0, 0).
bool GetCaretScreenPos(TPoint& Pos);

// Lays four strips Thickness wide along the inside of R: left, right, top
// and bottom.
void LayStrips(TfDesktopBorder* const (&Strips)[4], const TRect& R, int32_t Thickness);
