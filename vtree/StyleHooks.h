// The style services a tree paints with, and the styled scroll bars that
// stand in for a tree's own while a style other than the system's is active.
#pragma once

#include <functional>

#include "frame/Controls.h"
#include "frame/Themes.h"

// Consulted first by GetTreeStyleServices when set.
using TTreeStyleServicesHook = std::function<TCustomStyleServices*(TControl* Control)>;
extern TTreeStyleServicesHook TreeStyleServicesHook;

// The style services for Control: the hook's answer, else the active style's.
TCustomStyleServices* GetTreeStyleServices(TControl* Control);
