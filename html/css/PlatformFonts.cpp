#include "html/css/PlatformFonts.h"

#include <utility>

namespace {

IPlatformFonts* Replacement = nullptr;

}  // namespace

IPlatformFonts& PlatformFonts() { return Replacement ? *Replacement : SystemPlatformFonts(); }

IPlatformFonts* SetPlatformFonts(IPlatformFonts* Fonts) { return std::exchange(Replacement, Fonts); }
