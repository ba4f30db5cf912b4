// The font families SVG text is drawn in, loaded into the global font
// manager by the first text drawn rather than at start: a family's font
// files stay in memory, and most documents (the icons) have no text.
#pragma once

// Once a process: Windows loads a sans-serif ("Arial") and a serif ("Times
// New Roman") family from the system's fonts; the native build has no
// system fonts, and draws in the fonts its caller added.
void LoadSvgTextFamilies();
