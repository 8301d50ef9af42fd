// A stepped engine on the small test soundfont, what it rendered, and measurements of
// rendered sound (pitch by aubio's YIN, onsets, levels) so tests check synthesis by its
// properties rather than by hearing or by exact samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "karvo/testing/temp_folder.h"

namespace karvona::test {

inline constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Devices for a threaded engine without a sound server: no output device, the loop kept
// in time by the clock, `timeScale` times faster.
AudioSettings NullDevices(double timeScale = 1.0);

// Writes a data file naming the test soundfont (plus `extraLines`) into `folder`/Data and
// returns its path.
std::string WriteDataFile(const TempFolder& folder, const std::string& extraLines = {});

struct Rendered {
    std::vector<float> melody;          // interleaved stereo
    std::vector<float> accompaniment;
    std::vector<int16_t> mix;
    std::vector<int32_t> clockAfterBlock;
    std::vector<int> stateAfterBlock;
    size_t Frames() const { return melody.size() / 2; }
};

class SteppedEngine {
public:
    SteppedEngine();
    Engine& engine() { return *m_engine; }
    Rendered& rendered() { return m_rendered; }
    void Render(double seconds);
    void RenderFrames(int frames);

private:
    TempFolder m_folder;
    std::unique_ptr<Engine> m_engine;
    Rendered m_rendered;
};

// The events the stepped engine's callback received, in order.
std::vector<std::pair<int, int>>& RecordedEvents();
void RecordEvent(int event, int param);

// Median pitch (Hz) of the voiced frames in [fromSeconds, toSeconds); 0 when none.
double MedianPitchHz(const std::vector<float>& interleaved, double fromSeconds, double toSeconds);
double CentsBetween(double hz, double referenceHz);
double MidiHz(int note);
// First frame at or after `fromFrame` whose level exceeds `threshold`; -1 when none.
long FirstSoundFrame(const std::vector<float>& interleaved, long fromFrame = 0, float threshold = 1e-3f);
double Rms(const std::vector<float>& interleaved, long fromFrame, long toFrame);

}  // namespace karvona::test
