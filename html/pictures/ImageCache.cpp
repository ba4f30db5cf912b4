/*
 * Keeps cached pictures by two counters: BumpAndCheck raises every entry's age, and an entry is
 * freed once its age passes the limit while no use of it is counted.
 */
#include "html/pictures/ImageCache.h"

ThtCache::ThtCache() { SetSorted(true); }

ThtCache::~ThtCache() { ThtCache::Clear(); }

int32_t ThtCache::AddObject(const String& S, TObject* AObject) {
    const int32_t Result = TStringList::AddObject(S, AObject);
    if (AObject) ++static_cast<ThtCachable*>(AObject)->UsageCount;
    return Result;
}

void ThtCache::DecUsage(const String& S) {
    const int32_t I = IndexOf(S);
    if (I >= 0) CachableAt(I)->EndUse();
}

void ThtCache::FreeWhenUnused(int32_t Index, int32_t Limit) {
    ThtCachable* Entry = CachableAt(Index);
    // With a limit of 100 an unused entry stays at age 100 and goes at 101.
    if (Entry->AccessCount <= Limit || Entry->UsageCount > 0) return;
    Delete(Index);
    delete Entry;
}

void ThtCache::BumpAndCheck() {
    // Downwards, since a deletion moves the later entries forward.
    for (int32_t I = Count() - 1; I >= 0; --I) {
        ++CachableAt(I)->AccessCount;
        FreeWhenUnused(I, FMaxCache);
    }
}

void ThtCache::SetCacheCount(int32_t N) {
    for (int32_t I = Count() - 1; I >= 0; --I) FreeWhenUnused(I, N);
    FMaxCache = N;
}

void ThtCache::Clear() {
    for (int32_t I = 0; I < Count(); ++I) delete CachableAt(I);
    TStringList::Clear();
}
