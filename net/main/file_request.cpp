// Binary request bodies that end with a file's bytes.
#include "main/file_request.h"

#include <cstdio>
#include <memory>

#include "core/local_file.h"
#include "karvo/text_codec.h"

BinaryBody& BinaryBody::AddU16(uint16_t value) {
    m_bytes.push_back(static_cast<char>(value & 0xFF));
    m_bytes.push_back(static_cast<char>(value >> 8));
    return *this;
}

BinaryBody& BinaryBody::AddU32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return *this;
}

BinaryBody& BinaryBody::AddI32(int32_t value) { return AddU32(static_cast<uint32_t>(value)); }

BinaryBody& BinaryBody::AddText(std::string_view text) {
    AddU32(static_cast<uint32_t>(text.size()));
    m_bytes.append(text);
    return *this;
}

bool BinaryBody::AddFile(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    if (fseeko(file.get(), 0, SEEK_END) != 0) return false;
    const off_t end = ftello(file.get());
    if (end < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return false;
    const uint64_t fileSize = static_cast<uint64_t>(end);
    // Checked before anything is allocated: the size field is 32 bits and the body capped.
    if (fileSize > UINT32_MAX || m_bytes.size() + 4 > kFileBodyCap || fileSize > kFileBodyCap - m_bytes.size() - 4)
        return false;

    const size_t head = m_bytes.size();
    AddU32(static_cast<uint32_t>(fileSize));
    m_bytes.resize(head + 4 + static_cast<size_t>(fileSize));
    // A file that ends early (it shrank, or its size was not its content) is refused
    // rather than sent with a zero-filled tail.
    const size_t read = std::fread(m_bytes.data() + head + 4, 1, static_cast<size_t>(fileSize), file.get());
    if (read != fileSize) {
        m_bytes.resize(head);
        return false;
    }
    return true;
}

bool BinaryBody::AddFile(const std::wstring& path) {
    const std::string utf8 = karvo::WideToUtf8(path);
    if (path.empty() || karvo::Utf8ToWide(utf8) != path) return false;
    return AddFile(utf8);
}
