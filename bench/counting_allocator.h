// Heap allocations made through operator new in this program, counted by the replacement of the
// global operator new and delete in counting_allocator.cpp.
#pragma once

#include <cstdint>

// Allocations since the program started; read it before and after the work to be counted.
uint64_t heap_allocations();
