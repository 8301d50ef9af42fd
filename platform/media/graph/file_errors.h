// What a failed open of a file tells its caller: the Win32 error the programs test for,
// as an HRESULT.
#pragma once

#include <cerrno>

#include "kvcom/types.h"

namespace karvo::media {

inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorFilenameTooLong = 206;

inline HRESULT HresultFromErrno(int error) {
    switch (error) {
    case ENOENT: return HRESULT_FROM_WIN32(kErrorFileNotFound);
    case ENOTDIR: return HRESULT_FROM_WIN32(kErrorPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: return HRESULT_FROM_WIN32(kErrorAccessDenied);
    case ENOMEM: return HRESULT_FROM_WIN32(kErrorNotEnoughMemory);
    case ENAMETOOLONG: return HRESULT_FROM_WIN32(kErrorFilenameTooLong);
    default: return HRESULT_FROM_WIN32(kErrorReadFault);
    }
}

}  // namespace karvo::media
