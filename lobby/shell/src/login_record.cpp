/*
 * Keeps one login on disk: the account and two flags go into a fixed-size binary file, the
 * password goes through a SecretStore into a second file. Save writes the login file first, then
 * the key file, and removes the key file when no new password reaches it. Load reads them in the
 * same order and gives a default record, or one without a password, when a step fails. Both use
 * the byte offsets below, so writer and reader must change together.
 */
#include "lobby/login_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "karvo/copydata_protocol.h"
#include "karvo/replace_file.h"
#include "karvo/secret_store.h"
#include "karvo/text_codec.h"
#include "small_file.h"

namespace lobby {
namespace {

// The password field (bytes 200 to 243) stays zero: the password is kept in user.key.
constexpr std::size_t kRememberOffset = 244;
constexpr std::size_t kAutoLoginOffset = 248;
// A protected password is a short text; a larger key file is not ours.
constexpr std::size_t kKeyFileCap = 4096;

// memcpy works at any alignment and takes the machine's own byte order. The caller keeps offset +
// 4 within the bytes, which is why Load tests the size first.
std::int32_t ReadInt(const std::string& bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void PutInt(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Makes the file the user's alone before anything is written into it: a new file is
// made 0600, and the whole-file replacement keeps the mode it finds.
bool MakePrivate(const std::string& path) {
    // Without O_TRUNC an existing file keeps its content. O_NOFOLLOW refuses a link as the last
    // part of the path, and O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat facts {};
    // The mode given to open counts for a new file only, so fchmod narrows an existing one.
    const bool privateNow = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return privateNow;
}

}  // namespace

CLoginFileManager::CLoginFileManager(std::string folder, std::unique_ptr<karvo::SecretStore> store)
    : m_folder(std::move(folder)), m_store(std::move(store)) {
    if (!m_store) m_store = karvo::CreateUserSecretStore();
}

CLoginFileManager::~CLoginFileManager() = default;

std::string CLoginFileManager::Path(const char* name) const { return m_folder + "/" + name; }

bool CLoginFileManager::Save(const LoginRecord& record) {
    std::string bytes(kLoginFileSize, '\0');
    char16_t account[kLoginAccountUnits];
    karvo::copydata::PutTextField(account, kLoginAccountUnits, record.account);
    std::memcpy(bytes.data(), account, sizeof account);
    PutInt(bytes, kRememberOffset, record.remember != 0 ? 1 : 0);
    PutInt(bytes, kAutoLoginOffset, record.autoLogin != 0 ? 1 : 0);
    const std::string loginPath = Path(kLoginFile);
    // A failure here returns before the key file is touched.
    if (!MakePrivate(loginPath) || !karvo::ReplaceFileWhole(loginPath, bytes, karvo::FileFlush::ToDisk)) return false;

    const std::string keyPath = Path(kLoginKeyFile);
    std::optional<std::string> protectedText;
    if (record.remember != 0 && !record.password.empty() && m_store) {
        protectedText = m_store->Protect(karvo::WideToUtf8(record.password));
    }
    // No wish to remember, an empty password, a failed Protect and a failed write all end in the
    // unlink, so that Load does not join an older password to the new account. The result is still
    // true: it speaks for the login file.
    if (!protectedText || !MakePrivate(keyPath) ||
        !karvo::ReplaceFileWhole(keyPath, *protectedText, karvo::FileFlush::ToDisk)) {
        ::unlink(keyPath.c_str());
    }
    return true;
}

LoginRecord CLoginFileManager::Load() {
    LoginRecord record;
    const std::string loginPath = Path(kLoginFile);
    struct stat facts {};
    // lstat does not follow links, so a dangling link does not count as missing. The file made
    // here is empty and fails the size test below, which gives the default record.
    if (::lstat(loginPath.c_str(), &facts) != 0 && errno == ENOENT) MakePrivate(loginPath);
    const std::optional<std::string> bytes = detail::ReadSmallFile(loginPath, kLoginFileSize);
    if (!bytes || bytes->size() != kLoginFileSize) return record;
    char16_t account[kLoginAccountUnits];
    std::memcpy(account, bytes->data(), sizeof account);
    record.account = karvo::copydata::GetTextField(account, kLoginAccountUnits);
    record.remember = ReadInt(*bytes, kRememberOffset) != 0 ? 1 : 0;
    record.autoLogin = ReadInt(*bytes, kAutoLoginOffset) != 0 ? 1 : 0;
    if (record.remember != 0 && m_store) {
        if (const std::optional<std::string> stored = detail::ReadSmallFile(Path(kLoginKeyFile), kKeyFileCap)) {
            if (const std::optional<std::string> password = m_store->Unprotect(*stored)) {
                record.password = karvo::Utf8ToWide(*password);
            }
        }
    }
    return record;
}

}  // namespace lobby
