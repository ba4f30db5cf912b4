// Paths of the build tree, which the tests know as Unix paths, as the
// Windows code under Wine sees them: Wine maps the Unix root to drive Z:.
#pragma once

#include <algorithm>

#include "frame/SysUtils.h"

inline String WinePath(const std::string& UnixPath) {
    String Path = L"Z:" + UTF8Decode(UnixPath);
    std::replace(Path.begin(), Path.end(), L'/', L'\\');
    return Path;
}

#ifdef _WIN32
#include <windows.h>

// Wine's ntdll has an export of its own that Windows lacks.
inline bool RunningUnderWine() {
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll && GetProcAddress(Ntdll, "wine_get_version");
}
#endif
