// The record a caller hands to the head image upload.
#pragma once

#include <cstdint>

// Two values the service defines, sent unchanged, and the image file's path
// (zero-terminated); the caller keeps all of it, the upload reads it before returning.
struct HeadImageFileRecord {
    uint16_t firstValue = 0;
    uint16_t secondValue = 0;
    const wchar_t* path = nullptr;
};
