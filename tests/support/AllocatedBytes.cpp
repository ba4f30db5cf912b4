#include "AllocatedBytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> Allocated{0};

}  // namespace

size_t AllocatedBytes() { return Allocated.load(); }

// The array forms and the nothrow forms of the library come through these.
void* operator new(size_t Size) {
    Allocated += Size;
    if (void* P = std::malloc(Size ? Size : 1)) return P;
    throw std::bad_alloc();
}

void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
