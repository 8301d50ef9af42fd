// What the pay service charges, in hundredths of the balance unit.
#pragma once

#include <cstdint>

namespace karvo::service {

inline constexpr int64_t kSongChargeCents = 10;
inline constexpr int64_t kRecordingChargeCents = 100;

}  // namespace karvo::service
