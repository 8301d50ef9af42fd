// Every offset and length the index and the package give is checked against the files
// before anything is read; a damaged package gives empty entries, never a read past its
// end or past the caller's buffer.
#include "uikit/skin_package_reader.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "karvo/outside_file.h"
#include "karvo/text_codec.h"

namespace {

// Reads exactly size bytes at offset; false on a short read (the file shrank meanwhile).
bool ReadExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

// Entry offsets are 32 bits and an entry is at most 10 MiB with its length field: a
// package larger than that is no skin of ours.
constexpr std::uint64_t kPackageByteCap = (std::uint64_t{1} << 32) + (10u << 20) + 4;

int OpenRegularFile(const std::string& path, std::uint64_t cap, std::uint64_t* size) {
    karvo::OutsideFile file = karvo::OutsideFile::Open(path, cap);
    *size = file.SizeAtOpen();
    return file.Release();
}

}  // namespace

SkinPackageReader::~SkinPackageReader() { Close(); }

void SkinPackageReader::Close() {
    if (m_package >= 0) close(m_package);
    m_package = -1;
    m_packageSize = 0;
}

std::string SkinPackageReader::UpperCaseName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool SkinPackageReader::Open(const std::wstring& packagePath) {
    Close();
    m_index.clear();
    const std::string package = karvo::WideToUtf8(packagePath);
    std::uint64_t packageSize = 0;
    const int packageFd = OpenRegularFile(package, kPackageByteCap, &packageSize);
    if (packageFd < 0) return false;
    std::uint64_t indexSize = 0;
    // At most the cap's records and a partial one, which is passed over.
    const int indexFd = OpenRegularFile(package + ".sini", (kIndexRecordCap + 1) * kIndexRecordSize - 1, &indexSize);
    if (indexFd < 0) {
        close(packageFd);
        return false;
    }
    const std::uint64_t records = indexSize / kIndexRecordSize;
    bool ok = records <= kIndexRecordCap;
    if (ok && records > 0) {
        std::vector<unsigned char> index(static_cast<std::size_t>(records * kIndexRecordSize));
        ok = ReadExactly(indexFd, index.data(), index.size(), 0);
        for (std::size_t at = 0; ok && at < index.size(); at += kIndexRecordSize) {
            const char* field = reinterpret_cast<const char*>(index.data() + at);
            std::size_t length = 0;
            while (length < kIndexNameSize && field[length] != '\0') ++length;
            m_index[UpperCaseName(std::string_view(field, length))] = LittleEndian32(index.data() + at + kIndexNameSize);
        }
    }
    close(indexFd);
    if (!ok) {
        close(packageFd);
        m_index.clear();
        return false;
    }
    m_package = packageFd;
    m_packageSize = packageSize;
    return true;
}

unsigned SkinPackageReader::ReadEntry(char* buffer, std::size_t capacity, std::string_view entryName) const {
    if (buffer == nullptr || m_package < 0) return 0;
    const auto found = m_index.find(UpperCaseName(entryName));
    const std::uint64_t offset = found != m_index.end() ? found->second : 0;
    if (offset + 4 > m_packageSize) return 0;
    unsigned char lengthField[4];
    if (!ReadExactly(m_package, lengthField, sizeof(lengthField), offset)) return 0;
    const std::uint32_t length = LittleEndian32(lengthField);
    if (length == 0 || length > capacity || length > m_packageSize - offset - 4) return 0;
    if (!ReadExactly(m_package, buffer, length, offset + 4)) return 0;
    return length;
}
