/*
 * Keeps at most one registry key open: opening another or changing the root closes it first, and
 * the value methods return false or throw while none is open.
 */
#include "Registry.h"

void TRegistry::SetRootKey(HKEY Value) {
    CloseKey();
    FRootKey = Value;
}

bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    CloseKey();
    const LSTATUS Status =
        CanCreate ? RegCreateKeyExW(FRootKey, Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                    &FCurrentKey, nullptr)
                  : RegOpenKeyExW(FRootKey, Key.c_str(), 0, KEY_ALL_ACCESS, &FCurrentKey);
    if (Status == ERROR_SUCCESS) return true;
    // The key open before is already closed here, so after a failure no key is open at all.
    FCurrentKey = nullptr;
    return false;
}

void TRegistry::CloseKey() {
    if (FCurrentKey) RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
}

bool TRegistry::ValueExists(const String& Name) const {
    return FCurrentKey && RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistry::WriteString(const String& Name, const String& Value) {
    // REG_SZ data is counted in bytes, terminating null included: a text of two characters takes
    // (2 + 1) * 2 = 6 bytes.
    const auto Bytes = static_cast<DWORD>((Value.size() + 1) * sizeof(Char));
    if (!FCurrentKey || RegSetValueExW(FCurrentKey, Name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(Value.c_str()), Bytes) != ERROR_SUCCESS)
        throw ERegistryException(Format(L"Failed to set data for '%s'", Name));
}

bool TRegistry::DeleteValue(const String& Name) {
    return FCurrentKey && RegDeleteValueW(FCurrentKey, Name.c_str()) == ERROR_SUCCESS;
}
