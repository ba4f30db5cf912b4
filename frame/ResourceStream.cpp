/*
 * Serves a module's resource as a stream: the constructor finds and locks the bytes, Read copies
 * from them at FPosition, Seek moves that position, and calls that would change the data throw.
 */
#include "ResourceStream.h"

#include <algorithm>
#include <cstring>

TResourceStream::TResourceStream(HINSTANCE Instance, const String& Name, const wchar_t* ResType) {
    HRSRC Resource = FindResourceW(Instance, Name.c_str(), ResType);
    if (!Resource) throw EResNotFound(Format(L"Resource %s not found", Name));
    HGLOBAL Loaded = LoadResource(Instance, Resource);
    if (!Loaded) RaiseLastOSError();
    FMemory = static_cast<const Byte*>(LockResource(Loaded));
    FSize = FMemory ? SizeofResource(Instance, Resource) : 0;
}

int32_t TResourceStream::Read(void* Buffer, int32_t Count) {
    const int64_t Available = FSize - FPosition;
    if (FPosition < 0 || Count <= 0 || Available <= 0) return 0;
    // Near the end the read is cut short: at position 8 of 10 bytes, a Count of 5 copies 2.
    const auto N = static_cast<int32_t>(std::min<int64_t>(Count, Available));
    std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int32_t TResourceStream::Write(const void*, int32_t) {
    throw EStreamError(L"Can't write to a read-only resource stream");
}

int64_t TResourceStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
    // The sum is kept even when negative or past the end; Read then returns 0.
    FPosition = Base + Offset;
    return FPosition;
}

void TResourceStream::SetSize(int64_t) { throw EStreamError(L"Can't write to a read-only resource stream"); }
