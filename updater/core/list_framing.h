// The framing of the version list reply: one byte n, n ASCII digits giving the list's
// length L, then L bytes of list. Read incrementally as the reply arrives.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text_lines.h"

namespace updater {

// The longest version list accepted; the comparison reads the whole list into memory.
inline constexpr uint64_t kVersionListByteCap = kTextFileByteCap;

class VersionListFrame {
public:
    enum class State {
        NeedCount,    // the digit count byte has not come yet
        NeedDigits,   // some digits are still to come
        Body,         // the list itself
        Complete,     // L bytes of list have come; what follows is ignored
        Refused,      // a length byte that is not a digit, or a length over the cap
    };

    // Takes the next bytes of the reply and returns the part of them that belongs to the
    // list (empty when none does). A refused frame takes nothing more.
    std::string_view Feed(std::string_view bytes);

    State GetState() const { return m_state; }
    // The announced length L once known (0 when refused).
    uint64_t Length() const { return m_length; }
    uint64_t BodyBytesSeen() const { return m_bodySeen; }

private:
    State m_state = State::NeedCount;
    unsigned m_digitsLeft = 0;
    uint64_t m_length = 0;     // never above kVersionListByteCap
    uint64_t m_bodySeen = 0;
};

}  // namespace updater
