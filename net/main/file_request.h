// The binary bodies of the file requests (head image, tone user image, picture upload):
// length-prefixed texts and small integers, little-endian, then a file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/packet.h"

// No file request body is larger than a reply may be; the 32-bit length fields fit it.
inline constexpr size_t kFileBodyCap = kReplyBodyCap;

class BinaryBody {
public:
    BinaryBody& AddU16(uint16_t value);
    BinaryBody& AddU32(uint32_t value);
    BinaryBody& AddI32(int32_t value);
    // A u32 byte length followed by the bytes, no terminator.
    BinaryBody& AddText(std::string_view text);
    // A u32 byte length followed by the whole file at path (UTF-8). False, with the body
    // unchanged, when the file cannot be opened, does not read in full, or would make the
    // body larger than kFileBodyCap: a file request then sends nothing.
    bool AddFile(const std::string& path);
    // The same for a caller's wide path; a path that does not convert whole (a lone
    // surrogate would cut it short and name another file) is refused too.
    bool AddFile(const std::wstring& path);

    size_t Size() const { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};
