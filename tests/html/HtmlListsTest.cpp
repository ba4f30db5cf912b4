// The document's ordered lists: the order of their items through every
// change, what an owning list frees, and the memory a short list takes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame/SlotStore.h"
#include "html/input/HtmlLists.h"
#include "tests/support/AllocatedBytes.h"

namespace {

struct TItem {
    int32_t Value = 0;
};

TEST(HtmlLists, ItemsKeepTheOrderOfEveryAddInsertAndDelete) {
    // Random changes, each checked against a vector: lists emptied now and
    // then, so that the first item kept in place and the block after it
    // are both met again and again.
    std::vector<TItem> Items(64);
    std::mt19937 Random(104);
    THtmlObjectList<TItem> List(false);
    std::vector<TItem*> Model;
    for (int32_t Step = 0; Step < 4000; ++Step) {
        TItem* Item = &Items[Random() % Items.size()];
        switch (Random() % 6) {
        case 0:
        case 1:
            List.Add(Item);
            Model.push_back(Item);
            break;
        case 2:
        case 3: {
            const auto At = static_cast<int32_t>(Random() % (Model.size() + 1));
            List.Insert(At, Item);
            Model.insert(Model.begin() + At, Item);
            break;
        }
        case 4:
            if (!Model.empty()) {
                const auto At = static_cast<int32_t>(Random() % Model.size());
                List.Delete(At);
                Model.erase(Model.begin() + At);
            }
            break;
        default:
            if (Random() % 6 == 0) {
                List.Clear();
                Model.clear();
            }
        }
        ASSERT_EQ(std::vector<TItem*>(List.begin(), List.end()), Model) << "step " << Step;
        for (int32_t I = 0; I < List.Count(); ++I) ASSERT_EQ(List[I], Model[static_cast<size_t>(I)]);
        const auto Found = std::find(Model.begin(), Model.end(), Item);
        ASSERT_EQ(List.IndexOf(Item), Found == Model.end() ? -1 : static_cast<int32_t>(Found - Model.begin()));
    }
}

// Counts its frees and checks that its list no longer holds it then.
struct TListed {
    THtmlObjectList<TListed>* List;
    int32_t* Freed;
    ~TListed() {
        ++*Freed;
        EXPECT_EQ(List->IndexOf(this), -1);
    }
};

TEST(HtmlLists, AnOwningListFreesEachItemOnceAndIsUsableAfterClear) {
    for (const int32_t Count : {1, 2, 5}) {
        int32_t Freed = 0;
        {
            THtmlObjectList<TListed> List;
            for (int32_t Round = 0; Round < 2; ++Round) {
                for (int32_t I = 0; I < Count; ++I) List.Add(new TListed{&List, &Freed});
                ASSERT_EQ(List.Count(), Count);
                if (Round == 0) List.Clear();
                EXPECT_EQ(Freed, Count * (Round + 1) - (Round == 1 ? Count : 0)) << Count;
            }
        }
        EXPECT_EQ(Freed, 2 * Count) << Count;
    }
}

// A list whose items were deleted one by one still holds its block: Clear
// gives it back too, so that a list whose block came from its owner's
// store (a document's section list) leaves the store before the store goes.
TEST(HtmlLists, ClearGivesBackTheBlockOfAListEmptiedItemByItem) {
    TItem Items[5];
    TSlotStore Store;
    // An emptied store cuts its first slot again: while the list's block
    // is in use, the next slot lies elsewhere.
    void* const First = Store.Allocate(sizeof(TItem*));
    Store.Release(First, sizeof(TItem*));
    const TSlotStore::TMaking Making(Store);
    THtmlObjectList<TItem, TStoreAllocator<TItem*>> List(false);
    for (TItem& Item : Items) List.Add(&Item);
    while (List.Count() > 0) List.Delete(0);
    List.Clear();
    void* const Next = Store.Allocate(sizeof(TItem*));
    EXPECT_EQ(Next, First) << "the emptied list kept its block";
    Store.Release(Next, sizeof(TItem*));
}

TEST(HtmlLists, AListOfOneItemTakesNoBlockAndUpToFourShareOne) {
    TItem Items[5];
    THtmlObjectList<TItem> List(false);
    const size_t Before = AllocatedBytes();
    List.Add(&Items[0]);
    EXPECT_EQ(AllocatedBytes() - Before, 0u);
    for (int32_t I = 1; I < 4; ++I) List.Insert(0, &Items[I]);
    EXPECT_EQ(AllocatedBytes() - Before, 4 * sizeof(TItem*));
    EXPECT_EQ(List[3], &Items[0]);
}

// A list with room for four in place: those take no block, and items stay
// whole when lists trade places (in place with in place, in place with a
// block) and when a run of them is erased.
TEST(HtmlLists, ItemsInPlaceTakeNoBlockAndStayWholeThroughSwapsAndErasures) {
    using TList = THtmlItemVector<int64_t, 4>;
    const auto Items = [](const TList& List) { return std::vector<int64_t>(List.begin(), List.end()); };
    const size_t Before = AllocatedBytes();
    TList Small, Other, Large;
    for (int64_t I = 0; I < 4; ++I) Small.push_back(I);
    Other.push_back(7);
    EXPECT_EQ(AllocatedBytes() - Before, 0u);
    for (int64_t I = 10; I < 16; ++I) Large.push_back(I);
    Small.swap(Other);
    EXPECT_EQ(Items(Small), (std::vector<int64_t>{7}));
    EXPECT_EQ(Items(Other), (std::vector<int64_t>{0, 1, 2, 3}));
    Other.swap(Large);
    EXPECT_EQ(Items(Other), (std::vector<int64_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(Items(Large), (std::vector<int64_t>{0, 1, 2, 3}));
    Large.push_back(4);
    Other.erase(Other.begin() + 1, Other.begin() + 4);
    EXPECT_EQ(Items(Other), (std::vector<int64_t>{10, 14, 15}));
    EXPECT_EQ(Items(Large), (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

// Runs of one item appended and a list's items copied: in place while they
// fit, and in a block of room for more once they do not.
TEST(HtmlLists, AppendedRunsAndCopiedItemsStayInPlaceWhileTheyFit) {
    using TList = THtmlItemVector<uint8_t, 8>;
    const auto Items = [](const TList& List) { return std::vector<uint8_t>(List.begin(), List.end()); };
    TList Appended, Copied;
    const size_t Before = AllocatedBytes();
    Appended.append(3, 1);
    Appended.append(5, 2);
    Copied.assign(Appended.begin(), Appended.end());
    EXPECT_EQ(AllocatedBytes() - Before, 0u);
    EXPECT_EQ(Items(Copied), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 2, 2}));
    const size_t InPlace = AllocatedBytes();
    Appended.append(2, 3);
    EXPECT_EQ(AllocatedBytes() - InPlace, 16u);
    EXPECT_EQ(Appended.capacity(), 16u);
    Appended.back() = 4;
    Copied.assign(Appended.begin(), Appended.end());
    EXPECT_EQ(Items(Copied), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 2, 2, 3, 4}));
}

// An item taken from the list itself is added whole when the list moves to
// a larger block for it, whether it was the one kept in place or one of
// the block's.
TEST(HtmlLists, AnItemOfTheListItselfIsAddedWhenTheListGrows) {
    for (const size_t Count : {size_t{1}, size_t{4}}) {
        // Full lists of 10, 11, ...: the next item takes a new block.
        const auto FullList = [Count](THtmlItemVector<int64_t>& Items) {
            for (size_t I = 0; I < Count; ++I) Items.push_back(static_cast<int64_t>(I + 10));
        };
        THtmlItemVector<int64_t> Added, Inserted;
        FullList(Added);
        Added.push_back(Added[0]);
        EXPECT_EQ(Added.back(), 10) << Count;
        FullList(Inserted);
        Inserted.insert(Inserted.begin(), Inserted[Count - 1]);
        EXPECT_EQ(Inserted.front(), static_cast<int64_t>(Count + 9)) << Count;
    }
}

}  // namespace
