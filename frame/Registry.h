// The registry: one key of one root open at a time.
#pragma once

#include <windows.h>

#include "SysUtils.h"

class TRegistry {
public:
    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    ~TRegistry() { CloseKey(); }

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value);

    // Opens Key below the root, creating it when CanCreate allows; false
    // when it cannot be opened. An open key is closed first.
    bool OpenKey(const String& Key, bool CanCreate);
    void CloseKey();
    bool ValueExists(const String& Name) const;

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
};
