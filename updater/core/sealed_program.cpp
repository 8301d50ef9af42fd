// The sealed copy of a set-up program: a memfd written once, then sealed.
#include "core/sealed_program.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include <karvo/outside_file.h>

namespace updater {
namespace {

constexpr size_t kCopyPieceBytes = 256 * 1024;
// No write, no growth, no shrinking, and no removing of these seals.
constexpr int kSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;

// A write may take only part of the bytes, so it is repeated from where it stopped. A result of 0
// counts as failure, or the loop might never end.
bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies what the source holds now, up to cap bytes; the number copied, or none.
std::optional<uint64_t> CopyInto(int target, int source, uint64_t cap) {
    std::vector<char> piece(kCopyPieceBytes);
    uint64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(source, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return copied;
        copied += static_cast<uint64_t>(got);
        // The cap is checked against the bytes really read, before they are written, because the
        // file may have grown since it was opened. A file of exactly cap bytes still passes.
        if (copied > cap || !WriteAll(target, piece.data(), static_cast<size_t>(got))) return std::nullopt;
    }
}

}  // namespace

// The order matters: the bytes are written first, then sealed, and only the sealed copy is mapped.
// Until the object is built the descriptor belongs to this function, so each failure after its
// creation closes it.
std::optional<SealedProgram> SealedProgram::Copy(const std::filesystem::path& file, uint64_t byteCap) {
    karvo::OutsideFile source = karvo::OutsideFile::Open(file.string(), byteCap);
    if (!source.IsOpen()) return std::nullopt;
    // Without MFD_ALLOW_SEALING the later F_ADD_SEALS would be refused.
    const int fd = ::memfd_create("setup-program", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return std::nullopt;
    const std::optional<uint64_t> size = CopyInto(fd, source.Descriptor(), byteCap);
    if (!size || ::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // mmap rejects a length of 0, so an empty copy has a descriptor but no mapping, and Bytes() is
    // empty.
    if (*size == 0) return SealedProgram(fd, nullptr, 0);
    // Sealed against shrinking, so no read of the mapping can fault.
    void* data = ::mmap(nullptr, static_cast<size_t>(*size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        ::close(fd);
        return std::nullopt;
    }
    return SealedProgram(fd, static_cast<const unsigned char*>(data), static_cast<size_t>(*size));
}

SealedProgram::~SealedProgram() { Free(); }

// The source is left with -1, null and 0, so its destructor neither closes the descriptor nor
// unmaps the bytes now owned here.
SealedProgram::SealedProgram(SealedProgram&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)) {}

SealedProgram& SealedProgram::operator=(SealedProgram&& other) noexcept {
    if (this != &other) {
        // What this object held is released first, or its descriptor and mapping would leak when
        // overwritten.
        Free();
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

// Resetting the members makes a second call harmless. The test is for 0 and above because 0 is a
// valid descriptor and -1 marks none.
void SealedProgram::Free() {
    if (m_data != nullptr) ::munmap(const_cast<unsigned char*>(m_data), m_size);
    if (m_fd >= 0) ::close(m_fd);
    m_data = nullptr;
    m_fd = -1;
    m_size = 0;
}

}  // namespace updater
