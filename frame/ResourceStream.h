// A read-only stream over a resource of a module: the bytes stay in the
// loaded image, nothing is copied.
#pragma once

#include <windows.h>

#include "Classes.h"

NORVANE_EXCEPTION(EResNotFound, Exception);

class TResourceStream : public TStream {
public:
    // The resource Name of type ResType in Instance (both compared without
    // regard to case); EResNotFound when the module has none.
    TResourceStream(HINSTANCE Instance, const String& Name, const wchar_t* ResType);

    int32_t Read(void* Buffer, int32_t Count) override;
    // EStreamError: a resource cannot change.
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t NewSize) override;  // EStreamError

    const void* Memory() const { return FMemory; }

private:
    const Byte* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;  // may lie beyond the end, as a seek leaves it
};
