// A set-up program copied, before anything trusts it, into a memory file sealed against
// every change: its signature is checked on the copy and the copy is what starts, so the
// bytes checked are the bytes run whatever happens to the file on the disk meanwhile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace updater {

class SealedProgram {
public:
    // The copy of a regular file of at most byteCap bytes (read without blocking, so a
    // pipe in its place is refused at once). None when the file cannot be read, or the
    // copy cannot be made or sealed. A file cut short while it is copied gives a shorter
    // copy, which its signature then refuses.
    static std::optional<SealedProgram> Copy(const std::filesystem::path& file, uint64_t byteCap);

    ~SealedProgram();
    SealedProgram(SealedProgram&& other) noexcept;
    SealedProgram& operator=(SealedProgram&& other) noexcept;
    SealedProgram(const SealedProgram&) = delete;
    SealedProgram& operator=(const SealedProgram&) = delete;

    // The sealed copy (close-on-exec), for starting it; the copy keeps it.
    int Descriptor() const { return m_fd; }
    // Every byte of the copy, read-only; nothing can change or shorten it while it is mapped.
    std::span<const unsigned char> Bytes() const { return {m_data, m_size}; }

private:
    SealedProgram(int fd, const unsigned char* data, size_t size) : m_fd(fd), m_data(data), m_size(size) {}
    void Free();

    int m_fd = -1;
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace updater
