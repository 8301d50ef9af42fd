// Reads a written WMV back for the tests: every video frame's time, key flag and
// barcode, and the sound stream's start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "karvo/media/media_type.h"

namespace karvo::media::testing {

struct DecodedFrame {
    REFERENCE_TIME start = 0;   // media time, 100 ns
    bool key = false;
    int barcode = -1;           // -1: none readable
};

struct DecodedFile {
    std::string videoCodec;
    std::string audioCodec;
    int width = 0;
    int height = 0;
    std::vector<DecodedFrame> frames;
    REFERENCE_TIME audioStart = 0;   // the first sound packet's time
    int sampleRate = 0;
    int channels = 0;
};

// Decodes through bottom-up BGR24 frames, as the graph's file source lays them out.
std::optional<DecodedFile> DecodeWmv(const std::string& path);

}  // namespace karvo::media::testing
