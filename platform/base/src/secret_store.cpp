// The per-user secret store: AES-256-GCM with a random key in a private file of the
// user's configuration folder.
#include "karvo/secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace karvo {

namespace {

constexpr size_t kKeyBytes = 32;
// A sealed secret is laid out as nonce, ciphertext and tag. A secret of 5 bytes gives 12 + 5 + 16
// = 33 bytes, which are 66 hex digits after the prefix.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr const char* kKeyFileName = "secret.key";
// A secret key of the service is a short text; this bounds what a stored text may ask
// us to decrypt.
constexpr size_t kStoredTextCap = 64 * 1024;

using Key = std::array<unsigned char, kKeyBytes>;

std::string ToHex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

// Takes just the lower-case digits that ToHex writes; for any other character the -1 makes FromHex
// refuse the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::vector<unsigned char>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(text[2 * i]);
        int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return bytes;
}

// Frees the context on every return path. Creation can fail and leave ctx null, so users test it
// before the first call.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) close(fd);
    }
};

// One read may deliver fewer bytes than asked for, so the loop continues at done. Reaching the end
// of the file before length bytes counts as failure.
bool ReadExactly(int fd, unsigned char* out, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = read(fd, out + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool WriteExactly(int fd, const unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t put = write(fd, data + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The key of an existing file, accepted only when the file is a plain file of this user
// that no one else can read or write, holding exactly one key.
std::optional<Key> ReadKeyFile(const std::filesystem::path& path) {
    FileHandle file;
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the
    // open descriptor, so they describe the same file the key is read from.
    file.fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.fd < 0) return std::nullopt;
    struct stat info {};
    // The mask 077 covers the rights of the group and of others: mode 0600 passes, while 0640
    // leaves 040 and is refused.
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(kKeyBytes))
        return std::nullopt;
    Key key{};
    if (!ReadExactly(file.fd, key.data(), key.size())) {
        OPENSSL_cleanse(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

// Writes a new random key under a temporary name and links it into place, so a second
// process that races us either finds no file or a complete one (and keeps the first).
bool CreateKeyFile(const std::filesystem::path& folder, const std::filesystem::path& path) {
    if (!MakePrivateFolder(folder)) return false;
    // The temporary file must be in the same folder because a hard link cannot cross file systems.
    std::string pattern = (folder / "secret.key.XXXXXX").string();
    FileHandle file;
    file.fd = mkstemp(pattern.data());   // mode 0600
    if (file.fd < 0) return false;
    Key key{};
    // The key has to be complete and flushed before the link gives it its final name; otherwise a
    // crash could leave a partial key there, which ReadKeyFile would refuse from then on.
    bool written = RAND_bytes(key.data(), static_cast<int>(key.size())) == 1 &&
                   WriteExactly(file.fd, key.data(), key.size()) && fsync(file.fd) == 0;
    OPENSSL_cleanse(key.data(), key.size());
    // Unlike rename, link does not replace an existing name. EEXIST counts as success because
    // another process has then put its key in place, and LoadKey reads that one.
    bool linked = written && (link(pattern.c_str(), path.c_str()) == 0 || errno == EEXIST);
    unlink(pattern.c_str());
    return linked;
}

// Reads the key file on first need and keeps the key in memory until destruction, which wipes it.
// m_lock is held from loading the key through the cipher work, so such work from several threads
// runs one call at a time.
class FileKeySecretStore : public SecretStore {
public:
    explicit FileKeySecretStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~FileKeySecretStore() override { OPENSSL_cleanse(m_key.data(), m_key.size()); }

    std::optional<std::string> Protect(std::string_view secret) override {
        if (secret.size() > kStoredTextCap) return std::nullopt;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!LoadKey(true)) return std::nullopt;
        // A fresh nonce for each call means that the same secret gives a different text each time.
        // GCM loses its protection when a nonce is used twice with one key, so it must not be
        // cached or fixed.
        unsigned char nonce[kNonceBytes];
        if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;

        std::vector<unsigned char> sealed(kNonceBytes + secret.size() + kTagBytes);
        std::copy(nonce, nonce + kNonceBytes, sealed.begin());
        CipherContext cipher;
        int length = 0;
        const auto* plain = reinterpret_cast<const unsigned char*>(secret.data());
        const auto* aad = reinterpret_cast<const unsigned char*>(kProtectedSecretPrefix.data());
        // The first update has a null output: it feeds the prefix in as data that is authenticated
        // but not encrypted, and it must precede the plaintext. Unprotect has to supply the same
        // prefix, so changing it makes existing texts unreadable. The tag can be fetched only
        // after the final step.
        if (!cipher.ctx || EVP_EncryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, m_key.data(), nonce) != 1 ||
            EVP_EncryptUpdate(cipher.ctx, nullptr, &length, aad, static_cast<int>(kProtectedSecretPrefix.size())) != 1 ||
            EVP_EncryptUpdate(cipher.ctx, sealed.data() + kNonceBytes, &length, plain,
                              static_cast<int>(secret.size())) != 1 ||
            EVP_EncryptFinal_ex(cipher.ctx, sealed.data() + kNonceBytes + length, &length) != 1 ||
            EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes,
                                sealed.data() + kNonceBytes + secret.size()) != 1)
            return std::nullopt;
        return std::string(kProtectedSecretPrefix) + ToHex(sealed.data(), sealed.size());
    }

    std::optional<std::string> Unprotect(std::string_view stored) override {
        // A text without the prefix gives nothing; it is not passed back as a plain secret.
        if (!IsProtectedSecret(stored) || stored.size() > kStoredTextCap) return std::nullopt;
        std::optional<std::vector<unsigned char>> sealed = FromHex(stored.substr(kProtectedSecretPrefix.size()));
        if (!sealed || sealed->size() < kNonceBytes + kTagBytes) return std::nullopt;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!LoadKey(false)) return std::nullopt;

        const size_t cipherLength = sealed->size() - kNonceBytes - kTagBytes;
        // The extra byte keeps the buffer non-empty for an empty secret, so data() is a real
        // address; OpenSSL takes a null output as a request to add authenticated data. The size
        // check above keeps cipherLength from wrapping below zero.
        std::vector<unsigned char> plain(cipherLength + 1);
        unsigned char* tag = sealed->data() + kNonceBytes + cipherLength;
        CipherContext cipher;
        int length = 0;
        const auto* aad = reinterpret_cast<const unsigned char*>(kProtectedSecretPrefix.data());
        // The tag must be set before the final step, which compares it. Until that step succeeds
        // the decrypted bytes are unverified, so the result is made only when ok is true, and the
        // buffer is wiped either way.
        bool ok = cipher.ctx &&
                  EVP_DecryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, m_key.data(), sealed->data()) == 1 &&
                  EVP_DecryptUpdate(cipher.ctx, nullptr, &length, aad,
                                    static_cast<int>(kProtectedSecretPrefix.size())) == 1 &&
                  EVP_DecryptUpdate(cipher.ctx, plain.data(), &length, sealed->data() + kNonceBytes,
                                    static_cast<int>(cipherLength)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
                  EVP_DecryptFinal_ex(cipher.ctx, plain.data() + length, &length) == 1;
        std::optional<std::string> secret;
        if (ok) secret.emplace(reinterpret_cast<const char*>(plain.data()), cipherLength);
        OPENSSL_cleanse(plain.data(), plain.size());
        return secret;
    }

private:
    // Called with m_lock held. Only protecting makes a key: a text made elsewhere cannot
    // be read with a key made now.
    bool LoadKey(bool create) {
        if (m_hasKey) return true;
        if (m_folder.empty()) return false;
        const std::filesystem::path path = m_folder / kKeyFileName;
        std::optional<Key> key = ReadKeyFile(path);
        // The key is read back from the file instead of being handed over by CreateKeyFile, so
        // that two processes creating it at once both end up with the one that was linked first.
        if (!key && create && KeyFileMissing(path) && CreateKeyFile(m_folder, path)) key = ReadKeyFile(path);
        // A failure is not remembered, so the next call looks at the file again.
        if (!key) return false;
        m_key = *key;
        OPENSSL_cleanse(key->data(), key->size());
        m_hasKey = true;
        return true;
    }

    // A key file that exists but is refused (another owner, open to others, wrong size)
    // is left alone rather than replaced: replacing it would lose every protected text.
    static bool KeyFileMissing(const std::filesystem::path& path) {
        struct stat info {};
        // lstat examines a symbolic link itself, so even a link that leads nowhere counts as
        // present and no key is created.
        return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
    }

    const std::filesystem::path m_folder;
    std::mutex m_lock;
    Key m_key{};             // guarded by m_lock
    bool m_hasKey = false;   // guarded by m_lock
};

}  // namespace

// A text shorter than the prefix yields a shorter piece, which compares unequal.
bool IsProtectedSecret(std::string_view stored) {
    return stored.substr(0, kProtectedSecretPrefix.size()) == kProtectedSecretPrefix;
}

std::unique_ptr<SecretStore> CreateFileKeySecretStore(std::filesystem::path folder) {
    return std::make_unique<FileKeySecretStore>(std::move(folder));
}

std::unique_ptr<SecretStore> CreateUserSecretStore() { return CreateFileKeySecretStore(UserKarvoConfigFolder()); }

}  // namespace karvo
