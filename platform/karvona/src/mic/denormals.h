// Feedback filters whose input falls silent decay into denormal numbers, which the CPU
// handles hundreds of times slower; threads that run the effects flush them to zero.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace karvona {

inline void FlushDenormalsOnThisThread() {
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | 0x8040);   // flush-to-zero and denormals-are-zero
#endif
}

}  // namespace karvona
