// Keeps a secret in a stored text that only the current user can read back, in place of
// the Windows data protection for the current user.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "karvo/user_folders.h"

namespace karvo {

// Every protected text starts with this; a stored text without it is a clear value
// written by an older version.
inline constexpr std::string_view kProtectedSecretPrefix = "karvo-aead1:";

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The protected text of the secret; empty when no key is at hand (never the clear text).
    virtual std::optional<std::string> Protect(std::string_view secret) = 0;
    // The secret of a protected text; empty when the text is damaged, altered or made
    // with another key.
    virtual std::optional<std::string> Unprotect(std::string_view stored) = 0;
};

bool IsProtectedSecret(std::string_view stored);

// Authenticated encryption (AES-256-GCM) under a random key kept in folder/"secret.key".
// The key file is made on the first Protect (folder mode 0700, file mode 0600) and is
// used only while it is a plain file of the current user that nobody else may read;
// otherwise the store has no key. The key never leaves the store.
std::unique_ptr<SecretStore> CreateFileKeySecretStore(std::filesystem::path folder);

// The store of the current user, its key under UserKarvoConfigFolder().
std::unique_ptr<SecretStore> CreateUserSecretStore();

}  // namespace karvo
