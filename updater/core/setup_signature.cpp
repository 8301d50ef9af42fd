// Ed25519 signatures of set-up programs with OpenSSL.
#include "core/setup_signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace updater {
namespace {

// Downloads are at most 2 GiB (a record's size is 32 bits); a set-up program beyond that
// with its trailer is not one of ours.
constexpr off_t kSetupProgramByteCap = off_t{0x7FFFFFFF} + off_t{kSignatureTrailerBytes};
// Key files are a few hundred bytes; a folder with more than this many is not read further.
constexpr size_t kTrustedKeyCap = 64;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// A read-only view of a whole file.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& file) {
        int handle = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0) return;
        struct stat info {};
        if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            info.st_size <= kSetupProgramByteCap) {
            void* data = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, handle, 0);
            if (data != MAP_FAILED) {
                m_data = static_cast<const unsigned char*>(data);
                m_size = static_cast<size_t>(info.st_size);
            }
        }
        ::close(handle);
    }
    ~MappedFile() {
        if (m_data != nullptr) ::munmap(const_cast<unsigned char*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Valid() const { return m_data != nullptr; }
    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

bool HasTrailer(const unsigned char* data, size_t size) {
    return size >= kSignatureTrailerBytes &&
           std::memcmp(data + size - kSignatureMagicBytes, kSignatureMagic, kSignatureMagicBytes) == 0;
}

PKey ReadPemKey(const std::filesystem::path& file, bool privateKey) {
    std::FILE* in = std::fopen(file.c_str(), "rbe");
    if (in == nullptr) return PKey(nullptr, EVP_PKEY_free);
    EVP_PKEY* key = privateKey ? PEM_read_PrivateKey(in, nullptr, nullptr, nullptr)
                               : PEM_read_PUBKEY(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    PKey owned(key, EVP_PKEY_free);
    if (owned && EVP_PKEY_get_id(owned.get()) != EVP_PKEY_ED25519) owned.reset();
    return owned;
}

bool WritePem(const std::filesystem::path& file, mode_t mode, EVP_PKEY* key, bool privateKey) {
    int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (handle < 0) return false;
    std::FILE* out = ::fdopen(handle, "wb");
    if (out == nullptr) {
        ::close(handle);
        return false;
    }
    bool ok = privateKey ? PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                         : PEM_write_PUBKEY(out, key) == 1;
    return std::fclose(out) == 0 && ok;
}

}  // namespace

const char* DescribeSignatureCheck(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Trusted: return "signed by a trusted key";
    case SignatureCheck::NoTrailer: return "not signed";
    case SignatureCheck::BadSignature: return "signature not valid for any trusted key";
    case SignatureCheck::NoTrustedKey: return "no trusted key in the folder";
    case SignatureCheck::Unreadable: return "cannot be read";
    }
    return "";
}

void TrustedKeys::KeyFree::operator()(void* key) const { EVP_PKEY_free(static_cast<EVP_PKEY*>(key)); }

TrustedKeys TrustedKeys::Load(const std::filesystem::path& folder) {
    TrustedKeys keys;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->path().extension() == ".pem" && it->is_regular_file(statusError)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        if (keys.m_keys.size() == kTrustedKeyCap) break;
        PKey key = ReadPemKey(file, false);
        if (key) keys.m_keys.emplace_back(key.release());
    }
    return keys;
}

SignatureCheck TrustedKeys::Verify(const std::filesystem::path& program) const {
    MappedFile file(program);
    if (!file.Valid()) return SignatureCheck::Unreadable;
    if (!HasTrailer(file.Data(), file.Size())) return SignatureCheck::NoTrailer;
    if (m_keys.empty()) return SignatureCheck::NoTrustedKey;
    size_t signedBytes = file.Size() - kSignatureTrailerBytes;
    const unsigned char* signature = file.Data() + signedBytes;
    for (const auto& key : m_keys) {
        MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        if (!context ||
            EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key.get())) != 1)
            continue;
        if (EVP_DigestVerify(context.get(), signature, kSignatureBytes, file.Data(), signedBytes) == 1)
            return SignatureCheck::Trusted;
    }
    return SignatureCheck::BadSignature;
}

bool SignSetupProgram(const std::filesystem::path& file, const std::filesystem::path& privateKeyPem,
                      std::string& reason) {
    PKey key = ReadPemKey(privateKeyPem, true);
    if (!key) {
        reason = "no Ed25519 private key in " + privateKeyPem.string();
        return false;
    }
    unsigned char trailer[kSignatureTrailerBytes];
    {
        MappedFile content(file);
        if (!content.Valid()) {
            reason = "cannot read " + file.string() + " (missing, empty, not a regular file or too large)";
            return false;
        }
        if (HasTrailer(content.Data(), content.Size())) {
            reason = file.string() + " is signed already";
            return false;
        }
        MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        size_t signatureBytes = kSignatureBytes;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
            EVP_DigestSign(context.get(), trailer, &signatureBytes, content.Data(), content.Size()) != 1 ||
            signatureBytes != kSignatureBytes) {
            reason = "signing failed";
            return false;
        }
    }
    std::memcpy(trailer + kSignatureBytes, kSignatureMagic, kSignatureMagicBytes);
    std::FILE* out = std::fopen(file.c_str(), "abe");
    bool ok = out != nullptr && std::fwrite(trailer, 1, sizeof trailer, out) == sizeof trailer;
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
    if (!ok) reason = "cannot append the signature to " + file.string();
    return ok;
}

bool GenerateSigningKey(const std::filesystem::path& privateKeyPem, const std::filesystem::path& publicKeyPem,
                        std::string& reason) {
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    if (!key) {
        reason = "key generation failed";
        return false;
    }
    if (!WritePem(privateKeyPem, 0600, key.get(), true)) {
        reason = "cannot create " + privateKeyPem.string() + " (it must not exist yet)";
        return false;
    }
    if (!WritePem(publicKeyPem, 0644, key.get(), false)) {
        reason = "cannot create " + publicKeyPem.string() + " (it must not exist yet)";
        return false;
    }
    return true;
}

}  // namespace updater
