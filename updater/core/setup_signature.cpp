// Ed25519 signatures of set-up programs with OpenSSL.
#include "core/setup_signature.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include <karvo/outside_file.h>

#include "core/sealed_program.h"

namespace updater {
namespace {

// Key files are a few hundred bytes.
constexpr uint64_t kKeyFileByteCap = 64 * 1024;
// A folder with more keys than this is not read further.
constexpr size_t kTrustedKeyCap = 64;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// The size test must come first: it keeps the subtraction from wrapping and the comparison inside
// the data. Only the closing magic is compared, so true means that a signature is claimed, not
// that it holds.
bool HasTrailer(const unsigned char* data, size_t size) {
    return size >= kSignatureTrailerBytes &&
           std::memcmp(data + size - kSignatureMagicBytes, kSignatureMagic, kSignatureMagicBytes) == 0;
}

// The Ed25519 key of a PEM file; none for anything else (a pipe in its place included).
PKey ReadPemKey(const std::filesystem::path& file, bool privateKey) {
    const std::optional<std::string> text = karvo::ReadOutsideFile(file.string(), kKeyFileByteCap);
    if (!text) return PKey(nullptr, EVP_PKEY_free);
    // The BIO reads text in place without copying it, so text has to outlive it. The cast to int
    // cannot overflow, since kKeyFileByteCap limits the size to 64 KiB.
    Bio in(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())), BIO_free);
    if (!in) return PKey(nullptr, EVP_PKEY_free);
    EVP_PKEY* key = privateKey ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr)
                               : PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr);
    PKey owned(key, EVP_PKEY_free);
    // A PEM file may hold another key type, such as RSA, and still parse. Dropping it here leaves
    // callers a single test: a non-null key is an Ed25519 key.
    if (owned && EVP_PKEY_get_id(owned.get()) != EVP_PKEY_ED25519) owned.reset();
    return owned;
}

// O_EXCL makes the open fail when the name exists, so a key file is never overwritten. The mode is
// given at creation, so a private key is at no moment readable more widely than that.
bool WritePem(const std::filesystem::path& file, mode_t mode, EVP_PKEY* key, bool privateKey) {
    int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (handle < 0) return false;
    std::FILE* out = ::fdopen(handle, "wb");
    // fdopen takes over the descriptor only when it succeeds; on failure it must be closed by
    // hand. From here on fclose closes both.
    if (out == nullptr) {
        ::close(handle);
        return false;
    }
    bool ok = privateKey ? PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                         : PEM_write_PUBKEY(out, key) == 1;
    // fclose stands first so that it runs after a failed write too. It also flushes the buffer, so
    // a full disk may show up only here.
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

// The header holds the keys as void pointers and includes no OpenSSL header, so the cast back to
// the real type happens here.
void TrustedKeys::KeyFree::operator()(void* key) const { EVP_PKEY_free(static_cast<EVP_PKEY*>(key)); }

TrustedKeys TrustedKeys::Load(const std::filesystem::path& folder) {
    TrustedKeys keys;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->path().extension() == ".pem" && it->is_regular_file(statusError)) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the choice of keys repeatable when the folder
    // holds more than kTrustedKeyCap.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        // The cap counts loaded keys, not files, so a file without a usable key takes no place.
        if (keys.m_keys.size() == kTrustedKeyCap) break;
        PKey key = ReadPemKey(file, false);
        if (key) keys.m_keys.emplace_back(key.release());
    }
    return keys;
}

// The trailer is tested before the keys, so an unsigned program gives NoTrailer even when no key
// is loaded. For a program of 1072 bytes, signedBytes is 1000: the signature fills bytes 1000 to
// 1063 and the magic bytes 1064 to 1071.
SignatureCheck TrustedKeys::Verify(std::span<const unsigned char> program) const {
    if (!HasTrailer(program.data(), program.size())) return SignatureCheck::NoTrailer;
    if (m_keys.empty()) return SignatureCheck::NoTrustedKey;
    size_t signedBytes = program.size() - kSignatureTrailerBytes;
    const unsigned char* signature = program.data() + signedBytes;
    for (const auto& key : m_keys) {
        // Each key gets a fresh context, and a failure with one key only moves on to the next. If
        // none succeeds the result is BadSignature, whatever the cause.
        MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // The digest argument stays null because Ed25519 does its own hashing. OpenSSL supports it
        // only in one call over the whole message, so the program has to be in memory at once.
        if (!context ||
            EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key.get())) != 1)
            continue;
        if (EVP_DigestVerify(context.get(), signature, kSignatureBytes, program.data(), signedBytes) == 1)
            return SignatureCheck::Trusted;
    }
    return SignatureCheck::BadSignature;
}

SignatureCheck TrustedKeys::Verify(const std::filesystem::path& program) const {
    std::optional<SealedProgram> copy = SealedProgram::Copy(program, kSetupProgramByteCap);
    // An empty file counts as Unreadable here, while the overload for bytes would answer
    // NoTrailer.
    if (!copy || copy->Bytes().empty()) return SignatureCheck::Unreadable;
    return Verify(copy->Bytes());
}

// The file is opened for writing only after the key, the content and the signature are all in
// order, so an earlier failure leaves it untouched.
bool SignSetupProgram(const std::filesystem::path& file, const std::filesystem::path& privateKeyPem,
                      std::string& reason) {
    PKey key = ReadPemKey(privateKeyPem, true);
    if (!key) {
        reason = "no Ed25519 private key in " + privateKeyPem.string();
        return false;
    }
    unsigned char trailer[kSignatureTrailerBytes];
    {
        // The content can take about 2 GiB; the inner block frees it before the append, and only
        // the trailer outlives it.
        const std::optional<std::string> read = karvo::ReadOutsideFile(file.string(), kSetupProgramByteCap);
        if (!read || read->empty()) {
            reason = "cannot read " + file.string() + " (missing, empty, not a regular file or too large)";
            return false;
        }
        const auto* content = reinterpret_cast<const unsigned char*>(read->data());
        // A second trailer would cover the first as if it were program content, so a signed file
        // is refused.
        if (HasTrailer(content, read->size())) {
            reason = file.string() + " is signed already";
            return false;
        }
        MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Holds the room in the buffer on the way in and the length written on the way out, hence
        // the check afterwards.
        size_t signatureBytes = kSignatureBytes;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
            EVP_DigestSign(context.get(), trailer, &signatureBytes, content, read->size()) != 1 ||
            signatureBytes != kSignatureBytes) {
            reason = "signing failed";
            return false;
        }
    }
    // kSignatureMagic is an array of 9 chars with its closing zero; just the 8 letters and digits
    // go into the trailer.
    std::memcpy(trailer + kSignatureBytes, kSignatureMagic, kSignatureMagicBytes);
    std::FILE* out = std::fopen(file.c_str(), "abe");
    bool ok = out != nullptr && std::fwrite(trailer, 1, sizeof trailer, out) == sizeof trailer;
    // Closing flushes the buffered trailer, so success is known only after fclose; it runs after a
    // short write as well.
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
    // The same key object goes into both files, with the last argument choosing the private or the
    // public half.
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
