// Passwords, session tokens and keys: salted PBKDF2 hashes, random tokens, and the
// hashes under which tokens are stored. Nothing here logs or keeps a secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvo::service {

// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in hex) of a fresh random salt.
std::string HashPassword(std::string_view password);

// Whether the password matches a stored hash; compared in constant time. A stored text
// of another form never matches.
bool VerifyPassword(std::string_view password, std::string_view stored);

// Hex text of that many random bytes; empty when the system gives no randomness.
std::string RandomHex(size_t bytes);

// A random number in 1 .. 2^31 - 1 (ids the client carries as a signed 32-bit number).
std::optional<int> RandomPositiveInt();

// The SHA-256 of the text, as raw bytes (what a token is stored and looked up by).
std::string TokenHash(std::string_view token);

// Hex HMAC-SHA256 of the text under the key, cut to `hexDigits` characters.
std::string KeyedDigest(std::string_view key, std::string_view text, size_t hexDigits);

}  // namespace karvo::service
