// STAND-IN BODIES. What the document asks of its viewer that belongs to
// the viewer's later parts (links, selection, embedded objects): each moves
// to its own file, built in full, when that part is written. Nothing else
// may live here.
#include "html/viewer/HtmlViewer.h"

std::unique_ptr<IHtmlTabControl> THtmlViewer::CreateTabControl(TFontObj*) { return nullptr; }

void THtmlViewer::ActivateLink(const TUrlTarget&) {}

void THtmlViewer::ControlMouseMove(TObject*, TShiftState, int, int) {}

void THtmlViewer::ExtendSelectionTo(int, int) {}
