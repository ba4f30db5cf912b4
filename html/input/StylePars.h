// Selector text helpers of the CSS reader.
#pragma once

#include "frame/System.h"

// A compound selector (or a class list, each class preceded by ".") in
// canonical order: the element, the classes, the pseudo-classes, the ids,
// each group sorted and every repeated part kept once.
String SortSelectorParts(const String& S);
