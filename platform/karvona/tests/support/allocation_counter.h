// Counts the calling thread's heap allocations, so a test can show that a call makes
// none. Linking this in replaces the global operator new of the test program.
#pragma once

namespace karvona::test {

long ThreadAllocations();

}  // namespace karvona::test
