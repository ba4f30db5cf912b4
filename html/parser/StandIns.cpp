// STAND-IN BODIES. The handlers here stand for those of elements whose
// handlers are not written yet: tables are stepped over.
// Each moves to its own file, built in full, when it is written. Nothing
// else may live here.
#include "html/input/ReadHTML.h"

void THtmlParser::ParseTable() { NextSymbol(); }
