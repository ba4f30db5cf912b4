// The platform's locale-aware comparison of names without case, for names
// that hold bytes beyond ASCII. Windows answers through the system; the
// native build through the C library's case mapping.
#pragma once

#include "frame/System.h"

bool SameTextLocale(const UTF8String& A, const UTF8String& B);
