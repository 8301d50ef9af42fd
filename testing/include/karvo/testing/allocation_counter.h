// Counts the heap allocations of the calling thread, so a test or benchmark can show that a
// call makes none. Linking the karvo_allocation_counter object library into a program
// replaces its global operator new and the C allocator's entry points (malloc, calloc,
// realloc, the aligned forms), so allocations inside Qt and other C and C++ libraries count
// too. A sanitizer build keeps its own allocator: nothing is counted there.
#pragma once

namespace karvo::testing {

// False in a sanitizer build, where the sanitizer's allocator is left in place.
bool AllocationsCounted();
long ThreadAllocations();

}  // namespace karvo::testing
