// FFmpeg's own log: off below fatal errors. The encoders warn per frame about clipped
// coefficients of sharp edges and the decoders about every damaged packet of outside
// input; every failure that matters reaches the caller as a result instead.
#pragma once

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace karvo::media {

inline void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace karvo::media
