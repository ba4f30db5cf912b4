// The per-language colour tables of the settings pages: one row per
// installed layout with its flag, codes and colour swatches.
#pragma once

#include "KeyboardLayouts.h"
#include "frame/Classes.h"
#include "vtree/BaseTree.h"

// The columns of a language tree that show a colour swatch.
constexpr TColumnIndex FontColorColumn = 3;  // the border colour on the border tree
constexpr TColumnIndex BackgroundColorColumn = 4;

// The swatch of a colour cell: 24 x 20 pixels in the middle of Cell.
TRect SwatchRect(const TRect& Cell);
// Strictly inside the swatch: a point on its edge is outside.
bool InSwatch(const TRect& Cell, TPoint P);

// The colour of Row that Column's swatch shows: font or border colour in
// column 3, background colour in column 4 (not on the border tree);
// nullptr for any other column.
TColor* SwatchColor(TLangsData& Row, bool BorderTree, TColumnIndex Column);

// Refills List with one "CC=RRGGBB" pair per row of Tree, in row order: the
// row's country code and its colour Color.
void LangRowsToList(TBaseVirtualTree& Tree, TColor TLangsData::*Color, TStringList& List);
