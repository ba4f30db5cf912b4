#include "frame/SlotStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

// Under the address sanitizer a slot given back is marked unusable until
// it is handed out again, so that a use after its object is freed is
// reported as on the heap; elsewhere the marks cost nothing.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(Address, Size) ((void)(Address), (void)(Size))
#define ASAN_UNPOISON_MEMORY_REGION(Address, Size) ((void)(Address), (void)(Size))
#endif

namespace {

// Blocks double up to this size, which bounds the room left uncut in the
// last block.
constexpr size_t LargestBlock = size_t(1) << 20;

// What an object's memory starts with: where it came from (nullptr: the
// heap) and the size asked for. Its size keeps the object aligned.
struct alignas(std::max_align_t) TObjectHeader {
    TSlotStore* Store;
    size_t Size;
};

}  // namespace

// ---- TSlotBlocks ----------------------------------------------------------------------

void* TSlotBlocks::FromHeap(size_t Size) {
    void* Memory = std::malloc(Size);
    if (!Memory) throw std::bad_alloc();
    return Memory;
}

TSlotBlocks::~TSlotBlocks() {
    for (const TBlock& Block : FBlocks) {
        ASAN_UNPOISON_MEMORY_REGION(Block.Start, Block.Size);
        std::free(Block.Start);
    }
}

std::byte* TSlotBlocks::Cut(size_t SlotSize) {
    while (FCutBlock < FBlocks.size() && FBlocks[FCutBlock].Size - FCutBytes < SlotSize) {
        ++FCutBlock;
        FCutBytes = 0;
    }
    if (FCutBlock == FBlocks.size()) {
        const size_t Size =
            std::max(FBlocks.empty() ? FFirstBlock : std::min(2 * FBlocks.back().Size, LargestBlock), SlotSize);
        FBlocks.reserve(FBlocks.size() + 1);  // before the block, which nothing else would free
        FBlocks.push_back({static_cast<std::byte*>(FromHeap(Size)), Size});
    }
    std::byte* Slot = FBlocks[FCutBlock].Start + FCutBytes;
    FCutBytes += SlotSize;
    return Slot;
}

bool TSlotBlocks::Contains(const void* Memory) const {
    const auto Address = reinterpret_cast<uintptr_t>(Memory);
    return std::any_of(FBlocks.begin(), FBlocks.end(), [Address](const TBlock& Block) {
        return Address - reinterpret_cast<uintptr_t>(Block.Start) < Block.Size;
    });
}

// ---- TSlotStore -----------------------------------------------------------------------

void* TSlotStore::Allocate(size_t Size) {
    if (Size > LargestSlot) return TSlotBlocks::FromHeap(Size);
    const size_t Index = Size ? (Size - 1) / SlotAlign : 0;
    const size_t SlotSize = (Index + 1) * SlotAlign;
    // A free slot, or one cut again after the store started over, may be
    // marked.
    void* Memory = FFreeSlots[Index] ? FFreeSlots[Index] : FBlocks.Cut(SlotSize);
    ASAN_UNPOISON_MEMORY_REGION(Memory, SlotSize);
    if (Memory == FFreeSlots[Index]) FFreeSlots[Index] = *static_cast<void**>(Memory);
    ++FSlotsInUse;
    return Memory;
}

void TSlotStore::Release(void* Memory, size_t Size) {
    if (Size > LargestSlot) return std::free(Memory);
    const size_t Index = Size ? (Size - 1) / SlotAlign : 0;
    *static_cast<void**>(Memory) = FFreeSlots[Index];
    FFreeSlots[Index] = Memory;
    ASAN_POISON_MEMORY_REGION(Memory, (Index + 1) * SlotAlign);
    if (--FSlotsInUse == 0) StartOver();
}

void* TSlotStore::AllocateObject(TSlotStore* Store, size_t Size) {
    const size_t Whole = sizeof(TObjectHeader) + Size;
    auto* Header = static_cast<TObjectHeader*>(Store ? Store->Allocate(Whole) : TSlotBlocks::FromHeap(Whole));
    *Header = {Store, Size};
    return Header + 1;
}

void TSlotStore::FreeObject(void* Memory) {
    if (!Memory) return;
    auto* Header = static_cast<TObjectHeader*>(Memory) - 1;
    if (Header->Store)
        Header->Store->Release(Header, sizeof(TObjectHeader) + Header->Size);
    else
        std::free(Header);
}

void TSlotStore::StartOver() {
    FFreeSlots.fill(nullptr);
    FBlocks.StartOver();
}
