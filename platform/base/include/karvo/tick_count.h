// Milliseconds of a monotonic clock, wrapping at 32 bits as GetTickCount does.
#pragma once

#include <cstdint>

namespace karvo {

uint32_t GetTickCount();

}  // namespace karvo
