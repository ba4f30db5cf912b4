// The memory of one tree's nodes: zero-filled slots of one size, cut one
// after another from large blocks of the heap, with a free list of their
// own. A tree adds and drops nodes by the million; a heap block each costs
// the heap's search, lock and block splitting per node, and memory committed
// and given back as the tree fills and empties. The blocks stay while the
// store lives, so that a tree refilled after it was cleared writes into
// memory it already has; they go with the store.
#pragma once

#include <cstddef>

#include "frame/SlotStore.h"

class TNodeStore {
public:
    TNodeStore() = default;
    TNodeStore(const TNodeStore&) = delete;
    TNodeStore& operator=(const TNodeStore&) = delete;

    // Size zero-filled bytes, aligned as the heap aligns; throws
    // std::bad_alloc when there is no memory. A size other than that of the
    // slots held comes from the heap, unless no slot is held: then the slots
    // take the new size.
    void* Allocate(size_t Size);
    // Gives back what Allocate handed out.
    void Release(void* Memory);

private:
    // Every slot is free: cutting starts over from the first block on, as
    // in a new store.
    void StartOver();

    TSlotBlocks FBlocks{4096};  // a small tree takes little
    size_t FSlotSize = 0;
    void* FFreeSlots = nullptr;  // each free slot starts with the next one
    size_t FSlotsInUse = 0;
    size_t FHeapBlocksInUse = 0;  // of another size than the slots
};
