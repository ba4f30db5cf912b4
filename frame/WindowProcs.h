// A control's window procedure taken over by another object.
#pragma once

#include "frame/Controls.h"

// Proc sees every message Control receives, from its window or through
// Perform, in place of the procedure it replaces, which it returns: Proc
// hands on what it does not take by calling that. The replacement belongs
// to the control, not to its window, so it stays while the window is made
// again. Putting a returned procedure back with the same call undoes the
// replacement.
TWndMethod ReplaceWindowProc(TControl* Control, TWndMethod Proc);

// Makes Control's window again, as a change that only creation applies does.
void RecreateWindow(TWinControl* Control);
