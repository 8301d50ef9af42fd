// The replaced operator new and delete behind ThreadAllocations.
#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Each thread has its own running count, never reset, so a caller compares readings from before
// and after.
thread_local long t_allocations = 0;
}

void* operator new(size_t size) {
    ++t_allocations;
    // Zero bytes are asked for as one, since malloc(0) may return null, which here would throw
    // bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace karvona::test {

long ThreadAllocations() { return t_allocations; }

}  // namespace karvona::test
