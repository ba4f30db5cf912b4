#include "AllocatedBytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> Allocated{0};

}  // namespace

size_t AllocatedBytes() { return Allocated.load(); }

// The array forms of the library come through these. The nothrow form is
// replaced as well: the address sanitizer takes it over otherwise, and its
// memory would come back through the free below.
void* operator new(size_t Size, const std::nothrow_t&) noexcept {
    Allocated += Size;
    return std::malloc(Size ? Size : 1);
}

void* operator new(size_t Size) {
    if (void* P = operator new(Size, std::nothrow)) return P;
    throw std::bad_alloc();
}

void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
