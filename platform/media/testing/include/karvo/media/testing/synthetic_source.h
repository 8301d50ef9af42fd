// A source for tests and fixtures: barcode video frames and, on request, a sine tone,
// finite or endless, seekable on each pin.
#pragma once

#include "karvo/media/source_filter.h"
#include "karvo/media/source_seeking.h"

namespace karvo::media::testing {

struct SyntheticOptions {
    int width = 640;
    int height = 480;
    int bitCount = 24;                       // 24 or 32
    REFERENCE_TIME frameDuration = 500000;   // 20 frames a second
    int64_t frameCount = -1;                 // negative: endless
    bool video = true;
    bool audio = false;
    int sampleRate = 44100;
    int channels = 2;
    int toneHz = 440;
    int audioBufferSamples = 1024;
    int64_t failAtFrame = -1;                // FillBuffer fails at this video frame
};

class SyntheticSource final : public SourceFilter {
public:
    SyntheticSource(IUnknown* outer, HRESULT* hr, const SyntheticOptions& options);
    // A new source with one reference.
    static SyntheticSource* Create(const SyntheticOptions& options);

    const SyntheticOptions& Options() const { return m_options; }
    // The pins by kind (null when the options leave it out); no reference added.
    IPin* VideoPin() const { return m_video; }
    IPin* AudioPin() const { return m_audio; }

private:
    const SyntheticOptions m_options;
    IPin* m_video = nullptr;
    IPin* m_audio = nullptr;
};

// The length in 100 ns of a finite source.
REFERENCE_TIME SyntheticDuration(const SyntheticOptions& options);

}  // namespace karvo::media::testing
