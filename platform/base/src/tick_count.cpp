/*
 * Milliseconds of the steady clock cut to 32 bits, wrapping to 0 after about 49.7 days.
 */
#include "karvo/tick_count.h"

#include <chrono>

namespace karvo {

uint32_t GetTickCount() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace karvo
