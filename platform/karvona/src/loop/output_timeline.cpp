// The notes and the look-up between them.
#include "loop/output_timeline.h"

#include <algorithm>

namespace karvona {
namespace {
constexpr double kFramesPerNs = 44100.0 / 1e9;
}

void OutputTimeline::Note(int64_t heardNs, int64_t framesEnd) {
    m_notes[m_next] = {heardNs, framesEnd};
    m_next = (m_next + 1) % kNotes;
    m_count = std::min(m_count + 1, kNotes);
}

bool OutputTimeline::FrameAt(int64_t timeNs, double& frame) const {
    if (m_count == 0) return false;
    // The last note heard at or before the time (binary search: the times grow, give or
    // take the device's reports).
    int low = 0, high = m_count - 1;
    if (timeNs < At(0).heardNs) {
        frame = static_cast<double>(At(0).framesEnd) - static_cast<double>(At(0).heardNs - timeNs) * kFramesPerNs;
        return true;
    }
    while (low < high) {
        int middle = (low + high + 1) / 2;
        if (At(middle).heardNs <= timeNs) low = middle;
        else high = middle - 1;
    }
    const Entry& before = At(low);
    if (low + 1 == m_count) {
        frame = static_cast<double>(before.framesEnd) + static_cast<double>(timeNs - before.heardNs) * kFramesPerNs;
        return true;
    }
    // The next block is heard just before its note; a gap in between (the output ran dry)
    // heard nothing new.
    const Entry& after = At(low + 1);
    frame = static_cast<double>(after.framesEnd) - static_cast<double>(after.heardNs - timeNs) * kFramesPerNs;
    frame = std::clamp(frame, static_cast<double>(before.framesEnd), static_cast<double>(after.framesEnd));
    return true;
}

}  // namespace karvona
