// The memory of a tree's nodes: zero-filled slots that never overlap, the
// heap's alignment, slots reused once given back, and sizes that change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vtree/NodeStore.h"

namespace {

bool IsZero(const void* Memory, size_t Size) {
    const auto* Bytes = static_cast<const unsigned char*>(Memory);
    return std::all_of(Bytes, Bytes + Size, [](unsigned char Byte) { return Byte == 0; });
}

// Fills each slot with a byte of its own, then checks that every slot still
// holds it: slots that overlapped would have overwritten each other.
void ExpectSeparate(const std::vector<void*>& Slots, size_t Size) {
    for (size_t I = 0; I < Slots.size(); ++I) std::memset(Slots[I], static_cast<int>(I % 251 + 1), Size);
    for (size_t I = 0; I < Slots.size(); ++I) {
        const auto* Bytes = static_cast<const unsigned char*>(Slots[I]);
        ASSERT_TRUE(std::all_of(Bytes, Bytes + Size, [I](unsigned char Byte) { return Byte == I % 251 + 1; }))
            << "slot " << I << " of " << Size << " bytes";
    }
}

TEST(VTreeNodeStore, HandsOutZeroFilledAlignedSlotsThatDoNotOverlap) {
    // Enough of each size to fill several blocks, up to the largest.
    for (const size_t Size : {size_t(1), size_t(80), size_t(88), size_t(96), size_t(200), size_t(5000)}) {
        TNodeStore Store;
        std::vector<void*> Slots;
        for (size_t I = 0; I < 40000; ++I) {
            Slots.push_back(Store.Allocate(Size));
            ASSERT_TRUE(IsZero(Slots.back(), Size)) << Size;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(Slots.back()) % alignof(std::max_align_t), 0u) << Size;
        }
        ExpectSeparate(Slots, Size);
        for (void* Slot : Slots) Store.Release(Slot);
    }
}

TEST(VTreeNodeStore, ReusesSlotsGivenBackAndZeroFillsThemAgain) {
    TNodeStore Store;
    std::vector<void*> Slots;
    for (int I = 0; I < 1000; ++I) Slots.push_back(std::memset(Store.Allocate(96), 0xAB, 96));

    Store.Release(Slots[500]);
    void* Again = Store.Allocate(96);
    EXPECT_EQ(Again, Slots[500]) << "the slot given back is the next one handed out";
    EXPECT_TRUE(IsZero(Again, 96));

    // Emptied, the store cuts its blocks again from the first slot on, in
    // the order of addresses.
    for (void* Slot : Slots) Store.Release(Slot);
    for (size_t I = 0; I < Slots.size(); ++I) {
        void* Slot = Store.Allocate(96);
        ASSERT_EQ(Slot, Slots[I]) << I;
        ASSERT_TRUE(IsZero(Slot, 96)) << I;
    }
    for (void* Slot : Slots) Store.Release(Slot);
}

TEST(VTreeNodeStore, AnotherSizeWhileSlotsAreInUseComesFromTheHeap) {
    TNodeStore Store;
    std::vector<void*> Small, Large;
    for (int I = 0; I < 300; ++I) Small.push_back(Store.Allocate(88));
    for (int I = 0; I < 300; ++I) {
        Large.push_back(Store.Allocate(400));
        ASSERT_TRUE(IsZero(Large.back(), 400)) << I;
    }
    // The small slots hold 96 bytes; each is filled whole.
    ExpectSeparate(Small, 96);
    ExpectSeparate(Large, 400);

    // Both kinds go back where they came from, in any order; with no slot
    // in use the blocks are cut in the new size, from the first slot.
    for (size_t I = 0; I < Small.size(); ++I) {
        Store.Release(Small[I]);
        if (I % 2) Store.Release(Large[I]);
    }
    void* First = Store.Allocate(400);
    EXPECT_EQ(First, Small[0]);
    std::vector<void*> Cut{First};
    for (int I = 0; I < 100; ++I) Cut.push_back(Store.Allocate(400));
    std::vector<void*> Live = Cut;
    for (size_t I = 0; I < Large.size(); I += 2) Live.push_back(Large[I]);
    ExpectSeparate(Live, 400);
    for (void* Slot : Live) Store.Release(Slot);
}

}  // namespace
