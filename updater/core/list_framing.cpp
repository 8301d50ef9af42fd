// The version list reply's length prefix, checked digit by digit against the cap.
#include "core/list_framing.h"

#include <algorithm>

namespace updater {

std::string_view VersionListFrame::Feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size() && (m_state == State::NeedCount || m_state == State::NeedDigits)) {
        unsigned char byte = static_cast<unsigned char>(bytes[at++]);
        if (m_state == State::NeedCount) {
            m_digitsLeft = byte;
        } else {
            if (byte < '0' || byte > '9') {
                m_state = State::Refused;
                return {};
            }
            m_length = m_length * 10 + (byte - '0');
            // Checked per digit, so a long run of digits can neither wrap nor pass the cap.
            if (m_length > kVersionListByteCap) {
                m_state = State::Refused;
                m_length = 0;
                return {};
            }
            --m_digitsLeft;
        }
        if (m_digitsLeft == 0) m_state = m_length == 0 ? State::Complete : State::Body;
        else m_state = State::NeedDigits;
    }
    if (m_state != State::Body) return {};
    size_t take = static_cast<size_t>(std::min<uint64_t>(bytes.size() - at, m_length - m_bodySeen));
    m_bodySeen += take;
    if (m_bodySeen == m_length) m_state = State::Complete;
    return bytes.substr(at, take);
}

}  // namespace updater
