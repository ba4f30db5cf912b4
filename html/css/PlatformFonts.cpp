#include "html/css/PlatformFonts.h"

#include <utility>

namespace {

IPlatformFonts* Replacement = nullptr;
uint32_t Changes = 0;

}  // namespace

IPlatformFonts& PlatformFonts() { return Replacement ? *Replacement : SystemPlatformFonts(); }

IPlatformFonts* SetPlatformFonts(IPlatformFonts* Fonts) {
    ++Changes;
    return std::exchange(Replacement, Fonts);
}

uint32_t PlatformFontsChanges() { return Changes; }
