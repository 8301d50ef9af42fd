// Gathers one frame from bytes as they arrive: the header is checked before any body byte
// is kept, and the body grows only with the bytes that came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ipc/wire_format.h"

namespace kvwin::ipc {

class FrameReader {
public:
    enum class State { NeedMore, Complete, Bad };

    // Takes bytes up to the end of the frame and returns how many it took; bytes after a
    // complete frame, or after a bad header, are not taken.
    size_t Feed(const uint8_t* data, size_t size);

    State GetState() const { return m_state; }
    uint16_t Type() const { return m_header.type; }
    // The body once the frame is complete.
    std::string_view Body() const { return m_body; }

private:
    uint8_t m_headerBytes[kFrameHeaderBytes] = {};
    size_t m_headerHave = 0;
    FrameHeader m_header{};
    std::string m_body;
    State m_state = State::NeedMore;
};

}  // namespace kvwin::ipc
