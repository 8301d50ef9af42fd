// Exported structures that carry downloaded data to the caller.
#pragma once

#include <cstdint>

#include "karvonet/export.h"

// One song file fetched synchronously; owns its data buffer (array).
struct KARVONET_API SYN_MIDIFILE_LIST_T {
    SYN_MIDIFILE_LIST_T();
    SYN_MIDIFILE_LIST_T(const SYN_MIDIFILE_LIST_T& other);
    SYN_MIDIFILE_LIST_T& operator=(const SYN_MIDIFILE_LIST_T& other);
    virtual ~SYN_MIDIFILE_LIST_T();

    uint32_t headValue = 0;   // the first four bytes of the reply body
    char* data;               // the rest of the body
    int32_t dataLength = 0;
};

// One fragment of a downloaded update file; owns its name and data buffers.
struct KARVONET_API FILE_DOWNLOAD_INFO_T {
    FILE_DOWNLOAD_INFO_T();
    FILE_DOWNLOAD_INFO_T(const FILE_DOWNLOAD_INFO_T& other);
    FILE_DOWNLOAD_INFO_T& operator=(const FILE_DOWNLOAD_INFO_T& other);
    virtual ~FILE_DOWNLOAD_INFO_T();

    int32_t nameLength = 0;
    char* name;                  // zero-terminated copy
    int32_t firstValue = 0;
    int32_t secondValue = 0;
    int32_t fragmentNumber = 0;
    uint8_t lastFlag = 0;
    int32_t dataLength = 0;
    char* data;
    char savePath[1024] = {};
};

// One block of a scene download; owns its data.
struct KARVONET_API SCENE_INFO_T {
    SCENE_INFO_T() = default;
    SCENE_INFO_T(const SCENE_INFO_T&) = delete;
    SCENE_INFO_T& operator=(const SCENE_INFO_T&) = delete;
    virtual ~SCENE_INFO_T();

    int32_t firstValue = 0;
    int32_t fifthValue = 0;
    int32_t lastFlag = 0;
    int32_t dataLength = 0;
    int32_t blockNumber = 0;
    int32_t blockCount = 0;
    char* data = nullptr;
};
