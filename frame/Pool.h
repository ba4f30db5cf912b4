// Blocks for the nodes of a tree being read, cut one after another from
// slabs of the heap instead of one heap block each. Every node stays a
// reference-counted value of its own: a slab goes back to the heap once its
// pool has moved past it and the last node in it is released, whenever and
// on whatever thread that happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "frame/MakingScope.h"

class TNodeSlab;

class TNodePool {
public:
    // Every slab holds Kept until it goes back to the heap, so that what
    // the nodes refer to without a count of their own (a store of texts
    // that they share) lives as long as any of them.
    explicit TNodePool(std::shared_ptr<const void> Kept = nullptr) : FKept(std::move(Kept)) {}
    TNodePool(const TNodePool&) = delete;
    TNodePool& operator=(const TNodePool&) = delete;
    ~TNodePool();

    template <class T, class... Args>
    std::shared_ptr<T> Make(Args&&... Arguments);

    // Size bytes aligned to Align, from the pool that is making a node on
    // this thread.
    static void* Take(size_t Size, size_t Align) { return FMaking->Cut(Size, Align); }

    // The pool that Take cuts from for as long as it lives.
    class TMaking : TMakingScope<TNodePool> {
    public:
        explicit TMaking(TNodePool& Pool) : TMakingScope(FMaking, Pool) {}
    };

    // A block that a node holds (its list, its name), aligned as a pointer:
    // cut from the pool that Take cuts from on this thread when there is one
    // and Size is at most MostHeldBytesInSlab, from the heap otherwise. The
    // word before the block tells GiveHeld which.
    static constexpr size_t MostHeldBytesInSlab = 256;
    static void* TakeHeld(size_t Size) {
        const bool InSlab = FMaking && Size <= MostHeldBytesInSlab;
        auto* const Mark =
            static_cast<uintptr_t*>(InSlab ? FMaking->Cut(Size + ListMark, ListMark) : ::operator new(Size + ListMark));
        *Mark = InSlab;
        return Mark + 1;
    }
    static void GiveHeld(void* Block) {
        uintptr_t* const Mark = static_cast<uintptr_t*>(Block) - 1;
        if (*Mark) {
            Give(Mark);
        } else {
            ::operator delete(Mark);
        }
    }
    // Gives a block back to its slab.
    static void Give(void* Block) {
        TNodeSlab* const Slab = SlabOf(Block);
        if (Slab == FGiving.Slab) {
            ++FGiving.Blocks;
        } else {
            GiveTo(Slab);
        }
    }

    // While one lives on a thread, the blocks given back there are counted
    // and handed to their slabs a run at a time: a tree's nodes lie in few
    // slabs, so its release takes an atomic step per slab rather than per
    // node. The last one to go hands over what is counted.
    class TReleasing {
    public:
        TReleasing() { ++FGiving.Releases; }
        ~TReleasing() {
            if (!--FGiving.Releases && FGiving.Slab) HandOver();
        }
        TReleasing(const TReleasing&) = delete;
        TReleasing& operator=(const TReleasing&) = delete;
    };

    // Slabs start on a page boundary, and each page of a slab starts with
    // the slab's address: a block finds its slab from its own address.
    static constexpr size_t PageSize = 4096;

private:
    static TNodeSlab* SlabOf(const void* Block) {
        return *reinterpret_cast<TNodeSlab* const*>(reinterpret_cast<uintptr_t>(Block) & ~(PageSize - 1));
    }

    // The blocks given back on a thread while releases are under way, not
    // yet handed to their slab; none once the releases are over.
    struct TGiving {
        int Releases;  // nested
        TNodeSlab* Slab;
        size_t Blocks;
    };

    // A block of a slab other than the one being counted.
    static void GiveTo(TNodeSlab* Slab);
    // Hands what is counted to its slab.
    static void HandOver();

    static constexpr size_t ListMark = sizeof(uintptr_t);

    // From the room left on the current page, else from a new page.
    void* Cut(size_t Size, size_t Align) {
        const uintptr_t Start = (FNext + Align - 1) & ~(Align - 1);  // Align is a power of two
        if (Start + Size > FPageEnd) return CutOnNewPage(Size, Align);
        FNext = Start + Size;
        ++FCut;
        return reinterpret_cast<void*>(Start);
    }
    void* CutOnNewPage(size_t Size, size_t Align);
    // Cuts from Page of the last slab on, its way back to the slab written
    // first.
    void StartPage(uintptr_t Page);

    static inline thread_local TNodePool* FMaking = nullptr;
    static inline thread_local TGiving FGiving{};
    std::shared_ptr<const void> FKept;
    TNodeSlab* FSlab = nullptr;
    size_t FSlabSize = 0;  // of the last slab
    size_t FCut = 0;       // blocks cut from the last slab
    uintptr_t FNext = 0;   // the room left on the current page
    uintptr_t FPageEnd = 0;
};

// The blocks of shared values, from the pool that makes them; it holds no
// state, so the values take no room for it.
template <class T>
class TPoolAllocator {
public:
    using value_type = T;

    TPoolAllocator() = default;
    template <class U>
    TPoolAllocator(const TPoolAllocator<U>&) {}

    T* allocate(size_t Count) { return static_cast<T*>(TNodePool::Take(Count * sizeof(T), alignof(T))); }
    void deallocate(T* Block, size_t) { TNodePool::Give(Block); }
    // A value's release, with those of the values it holds. The value was
    // made as a U itself, so its destructor is called without a look-up.
    template <class U>
    void destroy(U* Value) {
        const TNodePool::TReleasing Releasing;
        Value->U::~U();
    }
    bool operator==(const TPoolAllocator&) const { return true; }
};

// The blocks of the lists of a pool's nodes (TNodePool::TakeHeld): a short
// list filled while a pool is making (TNodePool::TMaking) lies in that
// pool's slab; any other list, and one that grows later, takes a heap block.
template <class T>
class TListAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(uintptr_t));
    // The most items that a list's block in a slab holds.
    static constexpr size_t MostInSlab = TNodePool::MostHeldBytesInSlab / sizeof(T);

    TListAllocator() = default;
    template <class U>
    TListAllocator(const TListAllocator<U>&) {}

    T* allocate(size_t Count) { return static_cast<T*>(TNodePool::TakeHeld(Count * sizeof(T))); }
    void deallocate(T* Block, size_t) { TNodePool::GiveHeld(Block); }
    bool operator==(const TListAllocator&) const { return true; }
};

template <class T, class... Args>
std::shared_ptr<T> TNodePool::Make(Args&&... Arguments) {
    const TMaking Making(*this);
    return std::allocate_shared<T>(TPoolAllocator<T>(), std::forward<Args>(Arguments)...);
}
