#include "Pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace {

constexpr size_t PageSize = TNodePool::PageSize;
constexpr size_t FirstSlab = PageSize;  // small documents take little
constexpr size_t LargestSlab = 16 * PageSize;

}  // namespace

class TNodeSlab {
public:
    // A slab of Size bytes, a whole number of pages, held once by its maker,
    // that holds Kept.
    static TNodeSlab* Create(size_t Size, const std::shared_ptr<const void>& Kept) {
        return new (::operator new(Size, std::align_val_t(PageSize))) TNodeSlab(Kept);
    }

    // Gives up the holds of Blocks blocks; the last hold frees the slab.
    void Release(size_t Blocks) {
        if (FHolds.fetch_sub(Blocks, std::memory_order_acq_rel) != Blocks) return;
        this->~TNodeSlab();
        ::operator delete(this, std::align_val_t(PageSize));
    }

    // The maker is done with the slab, of which it cut Cut blocks: its hold
    // goes, and the blocks hold the slab from now on.
    void Leave(size_t Cut) { Release(MakerHold - Cut); }

private:
    // The maker's hold counts as this many, more than a slab has blocks, so
    // that the blocks need not be counted one by one (each an atomic step)
    // while the slab is being cut: a block released meanwhile only takes
    // one from it.
    static constexpr size_t MakerHold = size_t(1) << 40;

    explicit TNodeSlab(const std::shared_ptr<const void>& Kept) : FKept(Kept) {}

    // The first page's way back, as every page has; read through SlabOf.
    [[maybe_unused]] TNodeSlab* const FSelf = this;
    std::atomic<size_t> FHolds{MakerHold};
    const std::shared_ptr<const void> FKept;
};

TNodePool::~TNodePool() {
    if (FSlab) FSlab->Leave(FCut);
}

void* TNodePool::CutOnNewPage(size_t Size, size_t Align) {
    if (Size + Align + sizeof(TNodeSlab) > PageSize) throw std::bad_alloc();  // too large for a slab's first page
    if (FSlab && FPageEnd != reinterpret_cast<uintptr_t>(FSlab) + FSlabSize) {
        StartPage(FPageEnd);
    } else {
        FSlabSize = std::min(FSlabSize ? 2 * FSlabSize : FirstSlab, LargestSlab);
        TNodeSlab* const Next = TNodeSlab::Create(FSlabSize, FKept);
        if (FSlab) FSlab->Leave(FCut);
        FSlab = Next;
        FCut = 0;
        StartPage(reinterpret_cast<uintptr_t>(Next));
    }
    return Cut(Size, Align);  // fits now
}

void TNodePool::StartPage(uintptr_t Page) {
    const bool First = Page == reinterpret_cast<uintptr_t>(FSlab);
    if (!First) *reinterpret_cast<TNodeSlab**>(Page) = FSlab;
    FNext = Page + (First ? sizeof(TNodeSlab) : sizeof(TNodeSlab*));
    FPageEnd = Page + PageSize;
}

void TNodePool::GiveTo(TNodeSlab* Slab) {
    if (!FGiving.Releases) return Slab->Release(1);
    if (FGiving.Slab) FGiving.Slab->Release(FGiving.Blocks);
    FGiving.Slab = Slab;
    FGiving.Blocks = 1;
}

void TNodePool::HandOver() {
    FGiving.Slab->Release(FGiving.Blocks);
    FGiving.Slab = nullptr;
}
