// The bytes that operator new has handed out in this executable so far: a
// test bounds what an operation allocates by the difference. The executable
// links AllocatedBytes.cpp, which replaces the global operator new; memory
// taken with malloc (as zlib does) is not counted.
#pragma once

#include <cstddef>

size_t AllocatedBytes();
