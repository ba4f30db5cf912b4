#include "html/input/PlatformText.h"

#include <utility>

namespace {

IPlatformText* Replacement = nullptr;

}  // namespace

IPlatformText& PlatformText() { return Replacement ? *Replacement : SystemPlatformText(); }

IPlatformText* SetPlatformText(IPlatformText* Text) { return std::exchange(Replacement, Text); }
