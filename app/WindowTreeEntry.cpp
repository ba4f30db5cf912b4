#include "MainWindow.h"

// The browser is not part of the program: its button says so.
void ShowWindowTree(TComponent*) { throw Exception(L"The window tree is not available."); }
