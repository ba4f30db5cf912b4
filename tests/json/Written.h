// The text a value writes of itself.
#pragma once

#include "json/Values.h"
#include "json/Writer.h"

inline String Written(const IJSONAncestor& Value, bool Ident = false, bool UniversalTime = false) {
    return JSONText(Value, Ident, UniversalTime);
}
