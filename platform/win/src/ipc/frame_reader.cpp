/*
 * Fills the fixed-size header first, across as many calls as it takes, then the body up to the
 * length the header announced, and stops taking bytes once the frame is complete or bad.
 */
#include "ipc/frame_reader.h"

#include <algorithm>
#include <cstring>

namespace kvwin::ipc {

size_t FrameReader::Feed(const uint8_t* data, size_t size) {
    size_t taken = 0;
    if (m_state != State::NeedMore) return 0;
    if (m_headerHave < kFrameHeaderBytes) {
        const size_t part = std::min(size, kFrameHeaderBytes - m_headerHave);
        std::memcpy(m_headerBytes + m_headerHave, data, part);
        m_headerHave += part;
        taken += part;
        if (m_headerHave < kFrameHeaderBytes) return taken;
        const std::optional<FrameHeader> header = ParseFrameHeader(m_headerBytes);
        if (!header) {
            m_state = State::Bad;
            return taken;
        }
        m_header = *header;
    }
    // The body never exceeds bodyLength, so the subtraction cannot wrap; a length of 0 completes
    // the frame right here.
    const size_t part = std::min(size - taken, static_cast<size_t>(m_header.bodyLength) - m_body.size());
    m_body.append(reinterpret_cast<const char*>(data) + taken, part);
    taken += part;
    if (m_body.size() == m_header.bodyLength) m_state = State::Complete;
    return taken;
}

}  // namespace kvwin::ipc
