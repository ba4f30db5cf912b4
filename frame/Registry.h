// The registry: one key open at a time below a root key.
#pragma once

#include <windows.h>

#include "SysUtils.h"

NORVANE_EXCEPTION(ERegistryException, Exception);

class TRegistry : public TObject {
public:
    TRegistry() = default;
    ~TRegistry() override { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value);
    HKEY CurrentKey() const { return FCurrentKey; }

    // Opens Key below the root key, read and write, closing the key open
    // before; CanCreate makes it when it is missing. False when it cannot.
    bool OpenKey(const String& Key, bool CanCreate);
    void CloseKey();

    // Of the open key.
    bool ValueExists(const String& Name) const;
    // ERegistryException when the value cannot be written.
    void WriteString(const String& Name, const String& Value);
    // False when there was no such value.
    bool DeleteValue(const String& Name);

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
};
