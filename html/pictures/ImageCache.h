// The cache of decoded pictures that outlives a document: every element
// that shows a picture holds one use of its entry, and an entry nobody uses
// survives a fixed number of document loads before it is freed.
#pragma once

#include <cstdint>

#include "frame/Classes.h"

// What the cache can hold.
class ThtCachable : public TObject {
public:
    void EndUse() { --UsageCount; }

    int32_t AccessCount = 0;  // document loads since the entry was last fetched
    int32_t UsageCount = 0;   // current users
};

// Names sorted without regard to case, each with the object it caches;
// a name added twice keeps its first object. The cache owns the objects.
class ThtCache : public TStringList {
public:
    ThtCache();
    ~ThtCache() override;

    // Adds S with AObject and counts one use of AObject.
    int32_t AddObject(const String& S, TObject* AObject) override;
    ThtCachable* CachableAt(int32_t Index) const { return static_cast<ThtCachable*>(Objects(Index)); }
    // Gives back one use of S; an absent name is ignored.
    void DecUsage(const String& S);
    // Ages every entry by one load, freeing those nobody uses that are
    // older than MaxCache.
    void BumpAndCheck();
    // Frees the entries nobody uses that are older than N, and keeps N as
    // the age limit.
    void SetCacheCount(int32_t N);
    void Clear() override;

    int32_t MaxCache() const { return FMaxCache; }

private:
    // Frees entry Index when it is older than Limit and nobody uses it.
    void FreeWhenUnused(int32_t Index, int32_t Limit);

    int32_t FMaxCache = 100;
};

// The viewer's cache of pictures.
class ThtImageCache : public ThtCache {};
