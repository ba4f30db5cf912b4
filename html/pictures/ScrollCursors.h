// The viewer's scrolling cursors: their places in the screen's cursor table,
// which the picture layer fills from the program's resources at start-up.
#pragma once

#include "frame/Controls.h"

constexpr TCursor UpDownCursor = 10103, UpOnlyCursor = 10104, DownOnlyCursor = 10105;
