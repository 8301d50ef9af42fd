// The signature a set-up program carries in its last 72 bytes: a 64-byte Ed25519 signature
// over every byte before the trailer, then the 8 ASCII bytes "KVSIG001". A program runs only
// when a key in the trusted key folder (PEM files of Ed25519 public keys) verifies it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace updater {

inline constexpr char kSignatureMagic[] = "KVSIG001";
inline constexpr size_t kSignatureMagicBytes = 8;
inline constexpr size_t kSignatureBytes = 64;
inline constexpr size_t kSignatureTrailerBytes = kSignatureBytes + kSignatureMagicBytes;

enum class SignatureCheck {
    Trusted,        // a trusted key verifies the signature
    NoTrailer,      // shorter than a trailer, or no "KVSIG001" at the end
    BadSignature,   // no trusted key verifies it (the program was changed, or another key signed it)
    NoTrustedKey,   // the trusted key folder holds no usable key
    Unreadable,     // not a regular file, too large, or cannot be read
};

// A few words on the outcome, for logs and the signing tool.
const char* DescribeSignatureCheck(SignatureCheck check);

// The largest set-up program with its trailer: a download is at most 2 GiB (a record's
// size is 32 bits).
inline constexpr uint64_t kSetupProgramByteCap = uint64_t{0x7FFFFFFF} + kSignatureTrailerBytes;

class TrustedKeys {
public:
    // Reads every "*.pem" file of the folder that holds an Ed25519 public key; others are
    // passed over.
    static TrustedKeys Load(const std::filesystem::path& folder);

    size_t Count() const { return m_keys.size(); }
    // Checks the program's bytes; an installation checks its sealed copy (sealed_program.h),
    // the very bytes it then starts.
    SignatureCheck Verify(std::span<const unsigned char> program) const;
    // Checks a sealed copy of the file.
    SignatureCheck Verify(const std::filesystem::path& program) const;

private:
    struct KeyFree {
        void operator()(void* key) const;
    };
    std::vector<std::unique_ptr<void, KeyFree>> m_keys;   // EVP_PKEY
};

// For the publishers' signing tool: appends the trailer to file, signed with the Ed25519
// private key in privateKeyPem. False with a reason when the key is not usable or the file
// is already signed or cannot be read or written.
bool SignSetupProgram(const std::filesystem::path& file, const std::filesystem::path& privateKeyPem,
                      std::string& reason);

// Makes a new Ed25519 key pair: the private key (mode 0600) and the public key to trust, as PEM.
bool GenerateSigningKey(const std::filesystem::path& privateKeyPem, const std::filesystem::path& publicKeyPem,
                        std::string& reason);

}  // namespace updater
