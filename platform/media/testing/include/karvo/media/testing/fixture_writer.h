// Test WMV files from the barcode source, written by the media layer's own writer:
// frame n of the video shows barcode n; the sound is a sine tone.
#pragma once

#include <string>
#include <vector>

#include "karvo/media/graph_interfaces.h"
#include "karvo/media/testing/synthetic_source.h"

namespace karvo::media::testing {

struct FixtureOptions {
    SyntheticOptions source;              // frameCount must be finite
    // The streams written; empty: video of the source's size and rate at 1 Mbit/s, and
    // 128 kbit/s sound when the source has sound.
    std::vector<WmStreamInfo> profile;
};

// The profile streams FixtureOptions uses when it names none.
std::vector<WmStreamInfo> DefaultFixtureProfile(const SyntheticOptions& source);

// Writes the file through a graph (source -> ASF writer) running as fast as it can;
// S_OK once the graph completed and the file is closed.
HRESULT WriteBarcodeWmv(const std::string& path, const FixtureOptions& options, int timeoutMs = 60000);

}  // namespace karvo::media::testing
