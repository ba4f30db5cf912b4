// What a parse built, for the parser's tests and fuzz target: the tree as
// text, one line per node, and the depth of its blocks.
#pragma once

#include <cstdint>

#include "html/layout/Document.h"

// One line per node, indented two blanks a level: the class, the element
// that made it, a section's text in quotes with the source index of each
// character (characters below 32 and 160 written as <n>), a list item's
// list ("lone" outside any), number, numbering and level. Under a section
// its objects and form controls, with a SELECT's options and a TEXTAREA's text. A fieldset's legend cell comes first,
// under a line "legend". A table's rows follow it, each with its kind
// (head, body, foot) and its cells: column and row span, vertical
// alignment and the text-align of the cell's first node.
String DumpTree(const TCellBasic& Cell);

// The most blocks nested in one another in Cell.
int32_t BlockDepth(const TCellBasic& Cell);
