#include "vtree/NodeStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The heap's alignment, which every slot keeps (slots are whole multiples
// of it), so that data placed at such a multiple inside a slot is aligned
// as the heap would align it.
constexpr size_t SlotAlign = alignof(std::max_align_t);

size_t SlotSizeFor(size_t Size) { return (std::max(Size, sizeof(void*)) + SlotAlign - 1) & ~(SlotAlign - 1); }

void* HeapBlock(size_t Size) {
    void* Memory = std::malloc(Size);
    if (!Memory) throw std::bad_alloc();
    return Memory;
}

}  // namespace

void* TNodeStore::Allocate(size_t Size) {
    const size_t Slot = SlotSizeFor(Size);
    if (Slot != FSlotSize) {
        if (FSlotsInUse > 0) {
            void* Memory = HeapBlock(Size);
            ++FHeapBlocksInUse;
            return std::memset(Memory, 0, Size);
        }
        FSlotSize = Slot;
        StartOver();
    }
    void* Memory = FFreeSlots;
    if (Memory)
        FFreeSlots = *static_cast<void**>(Memory);
    else
        Memory = FBlocks.Cut(FSlotSize);
    ++FSlotsInUse;
    return std::memset(Memory, 0, FSlotSize);
}

void TNodeStore::Release(void* Memory) {
    if (FHeapBlocksInUse > 0 && !FBlocks.Contains(Memory)) {
        std::free(Memory);
        --FHeapBlocksInUse;
        return;
    }
    *static_cast<void**>(Memory) = FFreeSlots;
    FFreeSlots = Memory;
    if (--FSlotsInUse == 0) StartOver();
}

void TNodeStore::StartOver() {
    FFreeSlots = nullptr;
    FBlocks.StartOver();
}
