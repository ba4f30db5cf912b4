// The picture cache: entries nobody uses age by one every document load
// and are freed past the limit; entries in use are never freed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "html/pictures/ImageCache.h"

namespace {

// A cached object that notes its name in Freed when it is freed.
class TNotedCachable : public ThtCachable {
public:
    TNotedCachable(std::set<std::string>& AFreed, std::string AName) : Freed(AFreed), Name(std::move(AName)) {}
    ~TNotedCachable() override { Freed.insert(Name); }

private:
    std::set<std::string>& Freed;
    std::string Name;
};

class ImageCache : public testing::Test {
protected:
    // An entry with one use, as a document's first fetch leaves it.
    TNotedCachable* Add(const String& Name) {
        auto* Entry = new TNotedCachable(Freed, UTF8Encode(Name));
        Cache.AddObject(Name, Entry);
        return Entry;
    }
    void Bump(int Times) {
        for (int K = 0; K < Times; ++K) Cache.BumpAndCheck();
    }

    std::set<std::string> Freed;
    ThtImageCache Cache;
};

TEST_F(ImageCache, AnUnusedEntrySurvivesMaxCacheLoadsAndGoesAtTheNext) {
    Cache.SetCacheCount(5);
    Add(L"a.gif");
    Cache.DecUsage(L"a.gif");
    Bump(5);
    EXPECT_EQ(Cache.CachableAt(0)->AccessCount, 5);
    EXPECT_TRUE(Freed.empty());
    Bump(1);
    EXPECT_EQ(Cache.Count(), 0);
    EXPECT_EQ(Freed, (std::set<std::string>{"a.gif"}));
}

TEST_F(ImageCache, AnEntryInUseIsNeverFreed) {
    Cache.SetCacheCount(5);
    Add(L"used.png");
    Bump(50);
    Cache.SetCacheCount(0);
    ASSERT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Cache.CachableAt(0)->AccessCount, 50);
    EXPECT_TRUE(Freed.empty());
}

TEST_F(ImageCache, ALimitOfZeroFreesWhatAgedAndNobodyUses) {
    Add(L"old.gif");
    Cache.DecUsage(L"old.gif");
    Bump(1);
    Add(L"fresh.gif");
    Cache.DecUsage(L"fresh.gif");
    Add(L"used.gif");
    Cache.SetCacheCount(0);
    EXPECT_EQ(Cache.MaxCache(), 0);
    EXPECT_EQ(Freed, (std::set<std::string>{"old.gif"}));
    EXPECT_EQ(Cache.Count(), 2);
    Bump(1);  // the fresh one has aged now
    EXPECT_EQ(Freed, (std::set<std::string>{"old.gif", "fresh.gif"}));
}

TEST_F(ImageCache, NamesMatchWithoutRegardToCase) {
    Cache.SetCacheCount(5);
    TNotedCachable* Entry = Add(L"a.gif");
    Cache.DecUsage(L"A.GIF");
    EXPECT_EQ(Entry->UsageCount, 0);
    Cache.DecUsage(L"b.gif");  // not cached: nothing happens
    Bump(6);
    EXPECT_EQ(Freed, (std::set<std::string>{"a.gif"}));
}

TEST_F(ImageCache, ANameAddedTwiceKeepsItsFirstObject) {
    TNotedCachable* First = Add(L"a.gif");
    TNotedCachable Second(Freed, "second");
    EXPECT_EQ(Cache.AddObject(L"A.gif", &Second), 0);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Cache.CachableAt(0), First);
    EXPECT_EQ(Second.UsageCount, 1);  // the use is counted all the same
    Cache.Clear();
    EXPECT_EQ(Freed, (std::set<std::string>{"a.gif"}));
}

}  // namespace
