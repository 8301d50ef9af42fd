// The scene download's block reader: a block's 24-byte prefix and its data, checked
// against the bytes that arrived and against the blocks announced before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "karvonet/song_records.h"

inline constexpr size_t kSceneBlockPrefix = 24;

// The block in body, its data pointing into body. Empty when the body is shorter than
// its prefix, the data length exceeds the bytes behind the prefix, the block number is
// not within 1..block count, or the block count differs from the one of the download's
// earlier blocks. blockCount is 0 before the first block and is set by it.
std::optional<SceneBlockRecord> ReadSceneBlock(const char* body, size_t length, uint32_t& blockCount);
