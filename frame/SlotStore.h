// The memory of the objects one owner makes by the thousand and drops all
// at once (a document's sections, blocks, cells and font runs): slots of
// several sizes cut one after another from large blocks of the heap, with a
// free list per size. A heap block each costs the heap's search and, when
// freed, its merging with the blocks beside it; the store's blocks stay
// while it lives, so that objects made after the last ones were freed are
// cut again from the start of memory already written.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "frame/MakingScope.h"

// Large blocks of the heap cut into slots one after another, for a store
// of objects made by the thousand. The blocks stay while the cutter lives,
// so that slots cut again after StartOver land in memory already written.
class TSlotBlocks {
public:
    // Blocks start at FirstBlock bytes and double up to a megabyte.
    explicit TSlotBlocks(size_t FirstBlock) : FFirstBlock(FirstBlock) {}
    TSlotBlocks(const TSlotBlocks&) = delete;
    TSlotBlocks& operator=(const TSlotBlocks&) = delete;
    ~TSlotBlocks();

    // SlotSize bytes (a multiple of the heap's alignment), not cleared,
    // after the last slot cut; throws std::bad_alloc when there is no memory.
    std::byte* Cut(size_t SlotSize);
    // Cutting starts over from the first block on, as in a new cutter: only
    // when no slot cut is in use any more.
    void StartOver() {
        FCutBlock = 0;
        FCutBytes = 0;
    }
    // Whether Memory lies in one of the blocks.
    bool Contains(const void* Memory) const;

    // Slots are whole multiples of the heap's alignment, so that data at
    // such a multiple inside a slot is aligned as the heap would align it.
    static constexpr size_t SlotAlign = alignof(std::max_align_t);
    // Size bytes of the heap, for what the blocks do not hold; throws
    // std::bad_alloc when there is no memory. std::free gives them back.
    static void* FromHeap(size_t Size);

private:
    struct TBlock {
        std::byte* Start;
        size_t Size;
    };

    size_t FFirstBlock;
    std::vector<TBlock> FBlocks;  // in the order they are cut
    size_t FCutBlock = 0;         // the block being cut
    size_t FCutBytes = 0;         // how far
};

class TSlotStore {
public:
    TSlotStore() = default;
    TSlotStore(const TSlotStore&) = delete;
    TSlotStore& operator=(const TSlotStore&) = delete;

    // Size bytes, not cleared, aligned as the heap aligns; throws
    // std::bad_alloc when there is no memory. Sizes above LargestSlot come
    // from the heap.
    void* Allocate(size_t Size);
    // Gives back what Allocate handed out for Size.
    void Release(void* Memory, size_t Size);

    static constexpr size_t LargestSlot = 1024;

    // Memory for an object of Size bytes from Store, or from the heap when
    // Store is nullptr, which FreeObject gives back to where it came from.
    static void* AllocateObject(TSlotStore* Store, size_t Size);
    static void FreeObject(void* Memory);

    // The store that the objects made on this thread take their memory
    // from while one lives (TStoredObject); the heap outside.
    class TMaking : TMakingScope<TSlotStore> {
    public:
        explicit TMaking(TSlotStore& Store) : TMakingScope(FMaking, Store) {}
    };
    static TSlotStore* Making() { return FMaking; }

private:
    static constexpr size_t SlotAlign = TSlotBlocks::SlotAlign;
    static constexpr size_t Sizes = LargestSlot / SlotAlign;

    // Every slot is free: cutting starts over, as in a new store.
    void StartOver();

    static inline thread_local TSlotStore* FMaking = nullptr;
    TSlotBlocks FBlocks{16384};
    // The free slots of each size, a multiple of SlotAlign (index 0 for the
    // smallest); each free slot starts with the next one.
    std::array<void*, Sizes> FFreeSlots{};
    size_t FSlotsInUse = 0;
};

// The blocks of the lists that such objects hold (a section's runs and
// break entries): from the store making on this thread, else from the
// heap, and back to where they came from. It holds no state.
template <class T>
class TStoreAllocator {
public:
    using value_type = T;

    TStoreAllocator() = default;
    template <class U>
    TStoreAllocator(const TStoreAllocator<U>&) {}

    T* allocate(size_t Count) {
        return static_cast<T*>(TSlotStore::AllocateObject(TSlotStore::Making(), Count * sizeof(T)));
    }
    void deallocate(T* Block, size_t) { TSlotStore::FreeObject(Block); }
    bool operator==(const TStoreAllocator&) const { return true; }
};

// A base of the objects made in bulk: their memory comes from the store
// making on this thread (TSlotStore::TMaking), else from the heap, and goes
// back where it came from.
class TStoredObject {
public:
    static void* operator new(size_t Size) { return TSlotStore::AllocateObject(TSlotStore::Making(), Size); }
    static void operator delete(void* Memory) { TSlotStore::FreeObject(Memory); }
};
