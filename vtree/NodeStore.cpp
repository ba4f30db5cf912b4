/*
 * Allocate takes a slot from the free list first and cuts a new one from the blocks when the list
 * is empty. Release tells heap blocks from slots by address, and looks only while heap blocks are
 * out. When the last slot returns, list and blocks are reset together, because the list points
 * into those blocks.
 */
#include "vtree/NodeStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

size_t SlotSizeFor(size_t Size) {
    constexpr size_t Align = TSlotBlocks::SlotAlign;
    // A slot must at least hold the pointer that links it while free.
    return (std::max(Size, sizeof(void*)) + Align - 1) & ~(Align - 1);
}

}  // namespace

void* TNodeStore::Allocate(size_t Size) {
    const size_t Slot = SlotSizeFor(Size);
    if (Slot != FSlotSize) {
        if (FSlotsInUse > 0) {
            void* Memory = TSlotBlocks::FromHeap(Size);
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
