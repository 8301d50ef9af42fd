// The update service's commands and its two binary answers: scene blocks (5603) and
// file fragments (5610). Every length in them comes from the server and is checked
// against what arrived before anything is copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "karvonet/exported_structs.h"
#include "services/song_net_work_commands.h"   // the two scene commands

inline constexpr uint16_t kCmdSoftVersion = 5607;
inline constexpr int kEventSoftVersion = 5608;
inline constexpr uint16_t kCmdFileDownload = 5609;
inline constexpr uint16_t kCmdFileFragment = 5610;

inline constexpr int kResultFragmentNotWritten = -20001;

// A fragment's name must fit the save path beside at least the folder's separator.
inline constexpr uint32_t kFragmentNameCap = sizeof(FILE_DOWNLOAD_INFO_T::savePath) - 1;

// Fills the record from a scene block: the six prefix values and a copy of the data.
// The block is read and checked as the song service's scene blocks are (ReadSceneBlock):
// false when a length does not fit what arrived, or the block number lies outside the
// block count or that count differs from blockCount, the count of the download's
// earlier blocks (0 before the first, which sets it).
bool ParseSceneBlock(const char* body, size_t length, uint32_t& blockCount, SCENE_INFO_T& out);

// Fills the record from a file fragment: the name (a zero-terminated copy), the first
// value, the third value in the second number field (the second value is passed over:
// the record has room for one of them), the fragment number, the last flag and a copy
// of the data. The save path is left alone. False when a length does not fit what
// arrived or the name is longer than kFragmentNameCap.
bool ParseFileFragment(const char* body, size_t length, FILE_DOWNLOAD_INFO_T& out);

// The file the fragments of a download gather in, beside the file they make.
inline constexpr const char* kPartSuffix = ".part";

// Appends the record's name to its save path (which then holds the full path), then
// writes the data to that path with kPartSuffix: mode "wb" for fragment 1 (truncating),
// "ab" for any other (a download that begins later goes on from the file itself). The
// last fragment renames the part file over the file, so the file is replaced whole or
// not at all. 0, or -1 when the path does not fit, the file cannot be opened or not
// every byte was written.
int WriteFragToFile(FILE_DOWNLOAD_INFO_T& fragment);
