// The lobby's two calls on its settings files. Writes replace the file whole (a temporary
// file renamed over it), so a crash never leaves half a file; a damaged file is never
// rewritten, so keys the lobby cannot read are not lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lobbykit {

// The error codes WriteIniString reports, as the system numbers them.
inline constexpr std::uint32_t kIniErrorPathNotFound = 3;
inline constexpr std::uint32_t kIniErrorAccessDenied = 5;
inline constexpr std::uint32_t kIniErrorInvalidData = 13;   // the file is damaged
inline constexpr std::uint32_t kIniErrorWriteFault = 29;
inline constexpr std::uint32_t kIniErrorInvalidParameter = 87;   // a name or value that cannot be a line
inline constexpr std::uint32_t kIniErrorDiskFull = 112;

}  // namespace lobbykit

// The lobby's settings file: the program folder's "Data/SystemConfg.ini".
inline constexpr const wchar_t* kSystemConfigFile = L"\\Data\\SystemConfg.ini";
std::wstring CopyIniPath();

// The key's value, at most 259 characters; empty when the file, section or key is absent.
std::wstring ReadIniString(std::wstring_view section, std::wstring_view key, const std::wstring& iniPath);

// 0 when the key now holds the value (the file is made when it does not exist), else one
// of the error codes above.
std::uint32_t WriteIniString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                             const std::wstring& iniPath);
