// Reading fixed-width numbers out of untrusted bytes. Callers check the range first;
// these only assemble the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace karvona {

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t ReadBe32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           static_cast<uint32_t>(p[3]);
}
inline uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A cursor over a bounded byte range; every read says whether the bytes were there.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Remaining() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }
    bool AtEnd() const { return m_pos == m_size; }

    bool U8(uint8_t& out) {
        if (Remaining() < 1) return false;
        out = m_data[m_pos++];
        return true;
    }
    bool Le16(uint16_t& out) {
        if (Remaining() < 2) return false;
        out = ReadLe16(m_data + m_pos);
        m_pos += 2;
        return true;
    }
    bool Le32(uint32_t& out) {
        if (Remaining() < 4) return false;
        out = ReadLe32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    // A view of the next n bytes.
    bool Bytes(size_t n, const uint8_t*& out) {
        if (Remaining() < n) return false;
        out = m_data + m_pos;
        m_pos += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace karvona
