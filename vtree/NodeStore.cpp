#include "vtree/NodeStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The heap's alignment, which every slot keeps (slots are whole multiples
// of it), so that data placed at such a multiple inside a slot is aligned
// as the heap would align it.
constexpr size_t SlotAlign = alignof(std::max_align_t);
constexpr size_t FirstBlock = 4096;  // a small tree takes little
// Blocks double up to this size, which bounds the room a tree leaves uncut
// in its last block.
constexpr size_t LargestBlock = size_t(1) << 20;

size_t SlotSizeFor(size_t Size) { return (std::max(Size, sizeof(void*)) + SlotAlign - 1) & ~(SlotAlign - 1); }

void* HeapBlock(size_t Size) {
    void* Memory = std::malloc(Size);
    if (!Memory) throw std::bad_alloc();
    return Memory;
}

}  // namespace

TNodeStore::~TNodeStore() {
    for (const TBlock& Block : FBlocks) std::free(Block.Start);
}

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
        Memory = CutSlot();
    ++FSlotsInUse;
    return std::memset(Memory, 0, FSlotSize);
}

void TNodeStore::Release(void* Memory) {
    if (FHeapBlocksInUse > 0 && !InBlocks(Memory)) {
        std::free(Memory);
        --FHeapBlocksInUse;
        return;
    }
    *static_cast<void**>(Memory) = FFreeSlots;
    FFreeSlots = Memory;
    if (--FSlotsInUse == 0) StartOver();
}

std::byte* TNodeStore::CutSlot() {
    while (FCutBlock < FBlocks.size() && FBlocks[FCutBlock].Size - FCutBytes < FSlotSize) {
        ++FCutBlock;
        FCutBytes = 0;
    }
    if (FCutBlock == FBlocks.size()) {
        const size_t Size =
            std::max(FBlocks.empty() ? FirstBlock : std::min(2 * FBlocks.back().Size, LargestBlock), FSlotSize);
        FBlocks.reserve(FBlocks.size() + 1);  // before the block, which nothing else would free
        FBlocks.push_back({static_cast<std::byte*>(HeapBlock(Size)), Size});
    }
    std::byte* Slot = FBlocks[FCutBlock].Start + FCutBytes;
    FCutBytes += FSlotSize;
    return Slot;
}

void TNodeStore::StartOver() {
    FFreeSlots = nullptr;
    FCutBlock = 0;
    FCutBytes = 0;
}

bool TNodeStore::InBlocks(const void* Memory) const {
    const auto Address = reinterpret_cast<uintptr_t>(Memory);
    return std::any_of(FBlocks.begin(), FBlocks.end(), [Address](const TBlock& Block) {
        return Address - reinterpret_cast<uintptr_t>(Block.Start) < Block.Size;
    });
}
