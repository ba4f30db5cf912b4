/*
 * Holds one process-wide override pointer; while it is null, requests go to SystemPlatformText().
 */
#include "html/input/PlatformText.h"

#include <utility>

namespace {

IPlatformText* InstalledText = nullptr;

}  // namespace

IPlatformText& PlatformText() { return InstalledText ? *InstalledText : SystemPlatformText(); }

IPlatformText* SetPlatformText(IPlatformText* Text) { return std::exchange(InstalledText, Text); }
