// The parts of a control whose colours the active visual style gives.
#pragma once

#include "frame/System.h"

enum ThtStyleElement { htseFont, htseClient, htseBorder };
using ThtStyleElements = TSet<ThtStyleElement>;
