// The memory of objects made in bulk: slots of several sizes that never
// overlap, keep the heap's alignment and serve again once given back, and
// objects that go back to the store they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/SlotStore.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define SLOTS_MARKED_FOR_THE_SANITIZER 1
#endif
#endif

namespace {

// Fills each block with a byte of its own, then checks that every block
// still holds it: blocks that overlapped would have overwritten each other.
void ExpectSeparate(const std::vector<void*>& Blocks, const std::vector<size_t>& Sizes) {
    for (size_t I = 0; I < Blocks.size(); ++I) std::memset(Blocks[I], static_cast<int>(I % 251 + 1), Sizes[I]);
    for (size_t I = 0; I < Blocks.size(); ++I) {
        const auto* Bytes = static_cast<const unsigned char*>(Blocks[I]);
        ASSERT_TRUE(std::all_of(Bytes, Bytes + Sizes[I], [I](unsigned char Byte) { return Byte == I % 251 + 1; }))
            << "block " << I << " of " << Sizes[I] << " bytes";
    }
}

TEST(SlotStore, BlocksOfMixedSizesAreAlignedAndApart) {
    // Sizes at both sides of a slot's edges and of the largest slot, taken
    // in turns, enough to fill blocks of every size the store makes.
    const size_t Sizes[] = {1, 15, 16, 17, 200, 568, TSlotStore::LargestSlot, TSlotStore::LargestSlot + 1, 5000};
    TSlotStore Store;
    std::vector<void*> Blocks;
    std::vector<size_t> BlockSizes;
    for (size_t I = 0; I < 20000; ++I) {
        const size_t Size = Sizes[I % std::size(Sizes)];
        Blocks.push_back(Store.Allocate(Size));
        BlockSizes.push_back(Size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(Blocks.back()) % alignof(std::max_align_t), 0u) << Size;
    }
    ExpectSeparate(Blocks, BlockSizes);
    for (size_t I = 0; I < Blocks.size(); ++I) Store.Release(Blocks[I], BlockSizes[I]);
}

TEST(SlotStore, ASlotGivenBackServesTheNextOfItsSizeAndAnEmptiedStoreStartsOver) {
    TSlotStore Store;
    std::vector<void*> Slots;
    for (int I = 0; I < 1000; ++I) Slots.push_back(Store.Allocate(I % 2 ? 100 : 300));

    Store.Release(Slots[501], 100);
    void* OtherSize = Store.Allocate(300);
    EXPECT_NE(OtherSize, Slots[501]) << "a slot of another size";
    EXPECT_EQ(Store.Allocate(110), Slots[501]) << "the slot given back, for a size that fits it";
    Store.Release(Slots[500], 300);
    EXPECT_EQ(Store.Allocate(290), Slots[500]);
    Store.Release(OtherSize, 300);

    // Emptied, the store cuts its blocks again from the first slot on, in
    // the order they were cut before.
    for (int I = 0; I < 1000; ++I) Store.Release(Slots[I], I % 2 ? 100 : 300);
    for (int I = 0; I < 1000; ++I) ASSERT_EQ(Store.Allocate(I % 2 ? 100 : 300), Slots[I]) << I;
}

// Under the address sanitizer a slot given back is unusable, so that a use
// of a freed object is reported, and usable again once handed out, also
// when an emptied store cuts it anew.
TEST(SlotStore, ASlotGivenBackIsMarkedUnusableUntilHandedOutAgain) {
#ifndef SLOTS_MARKED_FOR_THE_SANITIZER
    GTEST_SKIP() << "only the address sanitizer's build marks memory";
#else
    constexpr size_t Size = 100;
    TSlotStore Store;
    auto* const Kept = static_cast<char*>(Store.Allocate(Size));
    auto* const Slot = static_cast<char*>(Store.Allocate(Size));
    EXPECT_EQ(__asan_region_is_poisoned(Slot, Size), nullptr);
    Store.Release(Slot, Size);
    EXPECT_TRUE(__asan_address_is_poisoned(Slot));
    EXPECT_TRUE(__asan_address_is_poisoned(Slot + Size - 1));
    EXPECT_EQ(Store.Allocate(Size), Slot);
    EXPECT_EQ(__asan_region_is_poisoned(Slot, Size), nullptr) << "from the free slots";
    Store.Release(Slot, Size);
    Store.Release(Kept, Size);
    EXPECT_TRUE(__asan_address_is_poisoned(Kept));
    EXPECT_EQ(Store.Allocate(Size), Kept);
    EXPECT_EQ(__asan_region_is_poisoned(Kept, Size), nullptr) << "cut anew";
    Store.Release(Kept, Size);
#endif
}

struct TStoredPair : TStoredObject {
    explicit TStoredPair(int64_t AValue) : Value(AValue) {}
    virtual ~TStoredPair() = default;
    int64_t Value;
    int64_t Other = 0;
};

struct TStoredLarger : TStoredPair {
    using TStoredPair::TStoredPair;
    char More[600] = {};
};

// An object made while a store is making takes its memory there and gives
// it back there however late it is freed; one made outside goes to the
// heap and back.
TEST(SlotStore, ObjectsComeFromTheStoreMakingThemAndGoBackToIt) {
    TSlotStore Outer, Inner;
    std::vector<TStoredPair*> FromOuter, FromInner;
    TStoredPair* FromHeap = new TStoredLarger(-1);
    {
        const TSlotStore::TMaking Making(Outer);
        FromOuter.push_back(new TStoredPair(1));
        {
            const TSlotStore::TMaking MakingInner(Inner);
            FromInner.push_back(new TStoredLarger(2));
            FromInner.push_back(new TStoredPair(3));
        }
        FromOuter.push_back(new TStoredLarger(4));
    }
    EXPECT_EQ(FromHeap->Value + FromOuter[0]->Value + FromInner[0]->Value + FromInner[1]->Value + FromOuter[1]->Value,
              9);
    delete FromHeap;
    // Freed outside any making, each in its own store: made again there,
    // the objects stand where they stood.
    for (TStoredPair* Object : FromOuter) delete Object;
    for (TStoredPair* Object : FromInner) delete Object;
    const TSlotStore::TMaking Making(Inner);
    TStoredPair* Again[] = {new TStoredLarger(5), new TStoredPair(6)};
    EXPECT_EQ(Again[0], FromInner[0]);
    EXPECT_EQ(Again[1], FromInner[1]);
    {
        const TSlotStore::TMaking MakingOuter(Outer);
        TStoredPair* OuterAgain = new TStoredPair(7);
        EXPECT_EQ(OuterAgain, FromOuter[0]);
        delete OuterAgain;
    }
    for (TStoredPair* Object : Again) delete Object;
}

}  // namespace
