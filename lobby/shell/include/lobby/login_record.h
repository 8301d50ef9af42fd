// The saved login: "user.dat" in the program folder keeps the account and the two
// switches in its 252 bytes (its password field stays zero), and "user.key" beside it the
// remembered password, protected by the user's secret store. Both are the user's alone
// (mode 0600) and replaced whole.
#pragma once

#include <memory>
#include <string>

namespace karvo {
class SecretStore;
}

namespace lobby {

struct LoginRecord {
    std::wstring account;
    std::wstring password;   // only when remember is on
    int remember = 0;
    int autoLogin = 0;
};

inline constexpr const char* kLoginFile = "user.dat";
inline constexpr const char* kLoginKeyFile = "user.key";
inline constexpr std::size_t kLoginFileSize = 252;
inline constexpr std::size_t kLoginAccountUnits = 100;   // 99 and the zero

class CLoginFileManager {
public:
    // The files of the folder; the store protects the password (the user's own when null).
    explicit CLoginFileManager(std::string folder, std::unique_ptr<karvo::SecretStore> store = nullptr);
    ~CLoginFileManager();

    // Writes the record; false when user.dat could not be replaced. The password is kept
    // only when remember is on and the store can protect it; otherwise user.key goes.
    bool Save(const LoginRecord& record);
    // The saved record; all empty when user.dat is missing (an empty one is made), has
    // another length, or cannot be read. A password that does not open is left empty.
    LoginRecord Load();

private:
    std::string Path(const char* name) const;

    std::string m_folder;
    std::unique_ptr<karvo::SecretStore> m_store;
};

}  // namespace lobby
