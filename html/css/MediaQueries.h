// Media query lists: read from the text of a "media" attribute or at-rule,
// and matched against the medium the document is shown on.
#pragma once

#include "html/input/StyleTypes.h"

// The queries of Text up to the first one that cannot be read; a list that
// holds none reads as one query for all media.
ThtMediaQueries ReadMediaQueries(const String& Text);
// True when any query matches: Handler decides when it is given (with
// Sender), else a query for all media or the screen matches, inverted when
// negated. An empty list matches nothing.
bool MediaMatches(const ThtMediaQueries& Queries, const ThtMediaQueryEvent& Handler, TObject* Sender);
