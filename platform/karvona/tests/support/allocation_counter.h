// Counts heap allocations, the calling thread's or the whole process's, so a test can show that a call makes
// none. Linking this in replaces the global operator new of the test program.
#pragma once

namespace karvona::test {

long ThreadAllocations();
// Every thread's, for code whose threads are the engine's own.
long ProcessAllocations();

}  // namespace karvona::test
