/*
 * Reads and writes single settings by section and key, with paths turned to UTF-8 first. A write
 * loads the file, changes one key and saves it, and each step that fails gives its own kind of
 * error code.
 */
#include "lobbykit/ini_files.h"

#include <cerrno>

#include "karvo/private_profile.h"
#include "uikit/kit_utilities.h"

namespace {

// Counts the terminator, so 259 characters remain for the value.
constexpr std::size_t kValueCapacity = 260;

std::string PathBytes(const std::wstring& path) {
    std::string bytes;
    WideToUtf8(path, bytes);
    return bytes;
}

std::uint32_t SystemErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return lobbykit::kIniErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return lobbykit::kIniErrorAccessDenied;
    case ENOSPC:
    case EDQUOT: return lobbykit::kIniErrorDiskFull;
    default: return lobbykit::kIniErrorWriteFault;
    }
}

}  // namespace

std::wstring CopyIniPath() { return ProgramPath(kSystemConfigFile); }

std::wstring ReadIniString(std::wstring_view section, std::wstring_view key, const std::wstring& iniPath) {
    return karvo::GetPrivateProfileString(section, key, L"", PathBytes(iniPath), kValueCapacity);
}

std::uint32_t WriteIniString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                             const std::wstring& iniPath) {
    const std::string path = PathBytes(iniPath);
    karvo::ProfileFile file;
    // Leaves before anything is saved, which keeps a damaged file untouched.
    if (file.Load(path) == karvo::ProfileFile::LoadResult::Damaged) return lobbykit::kIniErrorInvalidData;
    if (!file.Set(section, key, value)) return lobbykit::kIniErrorInvalidParameter;
    // Cleared so that an error left by an earlier call is not reported; a failed save that sets
    // none becomes a write fault.
    errno = 0;
    if (!file.Save(path)) return SystemErrorOf(errno);
    return 0;
}
