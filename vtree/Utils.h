// Stand-alone services of the tree's painting.
#pragma once

// The system's high contrast mode is on.
bool HighContrastActive();
