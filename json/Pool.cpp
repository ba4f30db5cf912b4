#include "Pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace {

// Slabs start on a page boundary, and each page of a slab starts with the
// slab's address: a block finds its slab from its own address.
constexpr size_t PageSize = 4096;
constexpr size_t FirstSlab = PageSize;  // small documents take little
constexpr size_t LargestSlab = 16 * PageSize;

// Unit is a power of two, as alignments are.
size_t RoundUp(size_t Value, size_t Unit) { return (Value + Unit - 1) & ~(Unit - 1); }

thread_local TNodePool* Making = nullptr;

// The blocks given back on this thread while releases are under way, not
// yet handed to their slab.
struct TGiving {
    int Releases = 0;  // nested
    TNodeSlab* Slab = nullptr;
    size_t Blocks = 0;
};
thread_local TGiving Giving;

}  // namespace

class TNodeSlab {
public:
    // A slab of Size bytes, a whole number of pages, held once by its maker.
    static TNodeSlab* Create(size_t Size) {
        return new (::operator new(Size, std::align_val_t(PageSize))) TNodeSlab(Size);
    }

    static TNodeSlab& Of(const void* Block) {
        return **reinterpret_cast<TNodeSlab* const*>(reinterpret_cast<uintptr_t>(Block) & ~(PageSize - 1));
    }

    // Size bytes aligned to Align, kept within one page; nil when the slab
    // has no more room for them.
    void* Cut(size_t Size, size_t Align) {
        size_t Start = RoundUp(FUsed, Align);
        if (Start % PageSize == 0 || Start / PageSize != (Start + Size - 1) / PageSize) {
            const size_t Page = RoundUp(Start, PageSize);
            if (Page >= FSize) return nullptr;
            *reinterpret_cast<TNodeSlab**>(Address(Page)) = this;
            Start = RoundUp(Page + sizeof(TNodeSlab*), Align);
        }
        if (Start + Size > FSize || Start / PageSize != (Start + Size - 1) / PageSize) return nullptr;
        FUsed = Start + Size;
        ++FCut;
        return Address(Start);
    }

    // Gives up the holds of Blocks blocks; the last hold frees the slab.
    void Release(size_t Blocks) {
        if (FHolds.fetch_sub(Blocks, std::memory_order_acq_rel) != Blocks) return;
        this->~TNodeSlab();
        ::operator delete(this, std::align_val_t(PageSize));
    }

    // The maker is done with the slab: its hold goes, and the blocks it cut
    // hold the slab from now on.
    void Leave() { Release(MakerHold - FCut); }

private:
    // The maker's hold counts as this many, more than a slab has blocks, so
    // that the blocks need not be counted one by one (each an atomic step)
    // while the slab is being cut: a block released meanwhile only takes
    // one from it.
    static constexpr size_t MakerHold = size_t(1) << 40;

    explicit TNodeSlab(size_t Size) : FSize(Size), FUsed(sizeof(TNodeSlab)) {}

    std::byte* Address(size_t Offset) { return reinterpret_cast<std::byte*>(this) + Offset; }

    // The first page's way back, as every page has; read through Of.
    [[maybe_unused]] TNodeSlab* const FSelf = this;
    std::atomic<size_t> FHolds{MakerHold};
    const size_t FSize;
    size_t FUsed;     // from the slab's start
    size_t FCut = 0;  // blocks, read by the maker only
};

TNodePool::TMaking::TMaking(TNodePool& Pool) : FOuter(Making) { Making = &Pool; }

TNodePool::TMaking::~TMaking() { Making = FOuter; }

TNodePool::~TNodePool() {
    if (FSlab) FSlab->Leave();
}

void* TNodePool::Take(size_t Size, size_t Align) { return Making->Cut(Size, Align); }

void TNodePool::Give(void* Block) {
    TNodeSlab& Slab = TNodeSlab::Of(Block);
    if (!Giving.Releases) return Slab.Release(1);
    if (&Slab != Giving.Slab) {
        if (Giving.Slab) Giving.Slab->Release(Giving.Blocks);
        Giving.Slab = &Slab;
        Giving.Blocks = 0;
    }
    ++Giving.Blocks;
}

TNodePool::TReleasing::TReleasing() { ++Giving.Releases; }

TNodePool::TReleasing::~TReleasing() {
    if (--Giving.Releases || !Giving.Slab) return;
    Giving.Slab->Release(Giving.Blocks);
    Giving.Slab = nullptr;
}

void* TNodePool::Cut(size_t Size, size_t Align) {
    if (void* Block = FSlab ? FSlab->Cut(Size, Align) : nullptr) return Block;
    if (Size + Align + sizeof(TNodeSlab) > PageSize) throw std::bad_alloc();  // too large for a slab's first page
    FSlabSize = std::min(FSlabSize ? 2 * FSlabSize : FirstSlab, LargestSlab);
    TNodeSlab* const Next = TNodeSlab::Create(FSlabSize);
    if (FSlab) FSlab->Leave();
    FSlab = Next;
    return FSlab->Cut(Size, Align);
}
