// The skin package: image files one after another, each behind a 32-bit little-endian
// length, found through an index file beside it (the package's name with ".sini"
// appended) of 132-byte records: a zero-ended 8-bit name in 128 bytes and the entry's
// offset (u32 little-endian). Names match without regard to the case of a to z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class SkinPackageReader {
public:
    static constexpr std::size_t kIndexRecordSize = 132;
    static constexpr std::size_t kIndexNameSize = 128;
    // An index of ours holds a few hundred records; a larger one is not a skin index.
    static constexpr std::size_t kIndexRecordCap = 65536;

    SkinPackageReader() = default;
    ~SkinPackageReader();
    SkinPackageReader(const SkinPackageReader&) = delete;
    SkinPackageReader& operator=(const SkinPackageReader&) = delete;

    // Opens the package and reads its whole index; false when either file cannot be
    // opened or the index is larger than any skin's. A trailing partial record is not read.
    bool Open(const std::wstring& packagePath);

    // Copies the entry's image bytes into the buffer and returns their count. 0 when the
    // buffer or name is missing, nothing is open, or the entry is damaged: its length field
    // or its bytes lie past the end of the package, or it is longer than the buffer. A name
    // the index does not hold reads the entry at offset 0.
    unsigned ReadEntry(char* buffer, std::size_t capacity, std::string_view entryName) const;

    std::size_t IndexSize() const { return m_index.size(); }

    // Byte-wise upper case of a to z only, as the runtime's default locale does it.
    static std::string UpperCaseName(std::string_view name);

private:
    void Close();

    std::map<std::string, std::uint32_t> m_index;   // upper-cased name -> offset
    int m_package = -1;
    std::uint64_t m_packageSize = 0;                // as found when it was opened
};
