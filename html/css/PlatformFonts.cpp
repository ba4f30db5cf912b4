/*
 * Holds an unowned pointer to substitute font answers, falls back to the system's while it is
 * null, and counts each SetPlatformFonts call.
 */
#include "html/css/PlatformFonts.h"

#include <utility>

namespace {

IPlatformFonts* InstalledFonts = nullptr;
uint32_t InstalledFontsChanges = 0;

}  // namespace

IPlatformFonts& PlatformFonts() { return InstalledFonts ? *InstalledFonts : SystemPlatformFonts(); }

IPlatformFonts* SetPlatformFonts(IPlatformFonts* Fonts) {
    ++InstalledFontsChanges;
    return std::exchange(InstalledFonts, Fonts);
}

uint32_t PlatformFontsChanges() { return InstalledFontsChanges; }
