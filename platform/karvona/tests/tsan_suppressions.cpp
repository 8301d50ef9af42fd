// FluidSynth converts soundfont samples on OpenMP threads, and libgomp is not built
// for ThreadSanitizer, so its own bookkeeping shows up as races. Only those are
// silenced; everything in our code and in FluidSynth proper is still checked.
extern "C" const char* __tsan_default_suppressions() { return "race:libgomp.so\n"; }
