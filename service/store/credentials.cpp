/*
 * Turns passwords into salted, slow hashes and checks them again, and makes the random tokens and
 * digests the service uses, all on OpenSSL. HashPassword writes scheme, iteration count, salt and
 * hash into one text, and VerifyPassword takes it apart and repeats the derivation with the values
 * found there. Failures come back as an empty string, nullopt or false, so callers must test for
 * them before storing a result.
 */
#include "store/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <vector>

namespace karvo::service {
namespace {

// A login costs the service some tens of milliseconds, a guesser as much per guess.
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

std::string ToHex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

// Accepts only what ToHex writes: an even number of lowercase digits. "af" gives the byte 175,
// "AF" and "abc" give none, and empty text gives an empty string, not a failure.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

bool Derive(std::string_view password, std::string_view salt, int iterations, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) return {};
    const std::string saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
    if (!Derive(password, saltBytes, kIterations, hash)) return {};
    // With a count of 100000 the text is 118 characters: 13 for the scheme, 6 for the count, 32
    // for the salt, 64 for the hash and 3 separators.
    const std::string stored = std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + ToHex(salt, sizeof salt) +
                               "$" + ToHex(hash, sizeof hash);
    OPENSSL_cleanse(hash, sizeof hash);
    return stored;
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    // A missing separator carries npos through to third, so one test below covers all three. In a
    // text made by HashPassword they stand at 13, 20 and 53.
    const size_t first = stored.find('$');
    const size_t second = first == std::string_view::npos ? first : stored.find('$', first + 1);
    const size_t third = second == std::string_view::npos ? second : stored.find('$', second + 1);
    if (third == std::string_view::npos || stored.substr(0, first) != kScheme) return false;
    // The count comes from the stored text and not from kIterations, so raising the constant
    // leaves older hashes verifiable.
    const int iterations = std::atoi(std::string(stored.substr(first + 1, second - first - 1)).c_str());
    std::optional<std::string> salt = FromHex(stored.substr(second + 1, third - second - 1));
    std::optional<std::string> expected = FromHex(stored.substr(third + 1));
    // The upper bound keeps a damaged count from tying up the thread for very long, and the size
    // test ensures the comparison below has 32 bytes to read.
    if (iterations < 1 || iterations > 10000000 || !salt || !expected || expected->size() != kHashBytes) return false;
    unsigned char hash[kHashBytes];
    if (!Derive(password, *salt, iterations, hash)) return false;
    const bool same = CRYPTO_memcmp(hash, expected->data(), kHashBytes) == 0;
    OPENSSL_cleanse(hash, sizeof hash);
    return same;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(bytes)) != 1) return {};
    return ToHex(random.data(), bytes);
}

std::optional<int> RandomPositiveInt() {
    uint32_t value = 0;
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return std::nullopt;
        // Clearing the top bit makes the value fit a positive int. 0xFFFFFFFF becomes 2147483647,
        // while 0x80000000 becomes 0 and is drawn again.
        value &= 0x7FFFFFFF;
    } while (value == 0);
    return static_cast<int>(value);
}

// A fast unsalted hash serves here because tokens are long random values, unlike passwords, and
// the same token must give the same bytes to be found again. The 32 raw bytes may include zeros,
// so they are bound as a blob.
std::string TokenHash(std::string_view token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string KeyedDigest(std::string_view key, std::string_view text, size_t hexDigits) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    // SHA-256 gives 64 hex digits, so a larger hexDigits returns just those 64.
    return ToHex(digest, length).substr(0, hexDigits);
}

}  // namespace karvo::service
