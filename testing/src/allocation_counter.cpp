// The replaced allocation functions behind ThreadAllocations. They hand every request to
// glibc's own allocator (the __libc_ entry points), so memory from either side may be
// freed by the other, and count it on a thread-local counter of the executable, which
// needs no allocation of its own.
#include "karvo/testing/allocation_counter.h"

#ifdef KARVO_COUNT_ALLOCATIONS

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// Declared by hand because the standard headers do not offer them. Calling these names rather than
// malloc and its kin keeps the replacements below from calling themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

// Only ever grows, so a caller compares two readings taken on the same thread. Allocations made by
// other threads do not show in it.
thread_local long t_allocations = 0;

// Asks for at least one byte, since operator new must return a non-null pointer even for size 0.
// It goes to glibc directly: through the malloc below, each new would count twice.
void* Allocate(std::size_t size) {
    ++t_allocations;
    return __libc_malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    ++t_allocations;
    return __libc_memalign(alignment, size == 0 ? 1 : size);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    ++t_allocations;
    return __libc_malloc(size);
}

// The product of count and size is left to glibc, which returns null when it overflows. As in the
// other functions, the count rises before the outcome is known, so a failed request counts as
// well.
void* calloc(std::size_t count, std::size_t size) {
    ++t_allocations;
    return __libc_calloc(count, size);
}

// Counts one for every call, including those that shrink the block or grow it in place.
void* realloc(void* memory, std::size_t size) {
    ++t_allocations;
    return __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

// A power of two no smaller than a pointer is also a multiple of its size, so these two tests
// cover the whole rule: 16 & 15 is 0 and passes, 24 & 23 is 16 and is refused. A refused call is
// not counted. Errors are returned, and result is left untouched by them.
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    ++t_allocations;
    void* memory = __libc_memalign(alignment, size);
    if (memory == nullptr) return ENOMEM;
    *result = memory;
    return 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
// Passes through the single-object form, so an array counts once and throws in the same way.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Size comes first here and in AllocateAligned, but second in __libc_memalign; AllocateAligned
// does the swap.
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = AllocateAligned(size, std::size_t(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// One function can serve every form, because glibc frees plain and aligned blocks alike; the size
// and alignment are not needed. Releases are not counted.
void operator delete(void* memory) noexcept { __libc_free(memory); }
void operator delete[](void* memory) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::size_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { __libc_free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { __libc_free(memory); }

namespace karvo::testing {

bool AllocationsCounted() { return true; }
long ThreadAllocations() { return t_allocations; }

}  // namespace karvo::testing

#else

namespace karvo::testing {

// Here nothing is replaced and the count stays 0, so a test must ask AllocationsCounted first or
// its "no allocation" check would pass without meaning anything.
bool AllocationsCounted() { return false; }
long ThreadAllocations() { return 0; }

}  // namespace karvo::testing

#endif
