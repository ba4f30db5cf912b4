#include "Registry.h"

void TRegistry::SetRootKey(HKEY Value) {
    CloseKey();
    FRootKey = Value;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    CloseKey();
    const LSTATUS Status = CanCreate ? RegCreateKeyExW(FRootKey, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                       &FCurrentKey, nullptr)
                                     : RegOpenKeyExW(FRootKey, Key.c_str(), 0, KEY_ALL_ACCESS, &FCurrentKey);
    if (Status == ERROR_SUCCESS) return true;
    FCurrentKey = nullptr;
    return false;
}

void TRegistry::CloseKey() {
    if (FCurrentKey) RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
}

bool TRegistry::ValueExists(const String& Name) const {
    return FCurrentKey &&
           RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
