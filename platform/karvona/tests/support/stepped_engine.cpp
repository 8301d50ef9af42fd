// The stepped engine fixture and the sound measurements.
#include "support/stepped_engine.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace karvona::test {

std::string WriteDataFile(const TempFolder& folder, const std::string& extraLines) {
    std::filesystem::create_directories(folder.Path() / "Data");
    std::string path = folder.File("Data/Halvern-Lite.dat");
    // The stream is a temporary, so it flushes and closes at the semicolon, and the whole file can
    // be read by the time the path is returned.
    std::ofstream(path) << "KarvonaData 1\nsoundfont=" << kTestSoundFont << "\n" << extraLines;
    return path;
}

// RecordedEvents() is one list for the whole process: constructing a second SteppedEngine empties
// what an earlier one recorded, and events from both then land in it.
SteppedEngine::SteppedEngine() : m_engine(std::make_unique<Engine>(EngineMode::Stepped)) {
    m_engine->Open(WriteDataFile(m_folder));
    RecordedEvents().clear();
    RecordedEvents().reserve(64);   // recording an event allocates nothing while the engine renders
    m_engine->SetCallback(RecordEvent);
}

void SteppedEngine::RenderFrames(int frames) {
    m_engine->Step(frames, [this](const RenderedBlock& block) {
        // Counts both channels: a block of 256 frames adds 512 values to each sample vector, but
        // one entry to the clock and state vectors.
        int n = block.frames * 2;
        m_rendered.melody.insert(m_rendered.melody.end(), block.stems.melody, block.stems.melody + n);
        m_rendered.accompaniment.insert(m_rendered.accompaniment.end(), block.stems.accompaniment, block.stems.accompaniment + n);
        m_rendered.mix.insert(m_rendered.mix.end(), block.mix, block.mix + n);
        m_rendered.clockAfterBlock.push_back(m_engine->MidiTime());
        m_rendered.stateAfterBlock.push_back(m_engine->PlayState());
    });
}

void SteppedEngine::Render(double seconds) { RenderFrames(static_cast<int>(seconds * kSampleRate)); }

std::vector<std::pair<int, int>>& RecordedEvents() {
    static std::vector<std::pair<int, int>> events;
    return events;
}

void RecordEvent(int event, int param) { RecordedEvents().emplace_back(event, param); }

double MedianPitchHz(const std::vector<float>& interleaved, double fromSeconds, double toSeconds) {
    constexpr uint_t kWindow = 2048, kHop = 256;
    aubio_pitch_t* pitch = new_aubio_pitch("yin", kWindow, kHop, kSampleRate);
    aubio_pitch_set_unit(pitch, "Hz");
    aubio_pitch_set_silence(pitch, -70);
    fvec_t* in = new_fvec(kHop);
    fvec_t* out = new_fvec(1);
    std::vector<double> found;
    long from = static_cast<long>(fromSeconds * kSampleRate), to = static_cast<long>(toSeconds * kSampleRate);
    long frames = static_cast<long>(interleaved.size() / 2);
    // Hops are fed from frame 0, not from the start of the range, because the detector carries
    // earlier samples in its 2048-sample window. With fromSeconds at 1.2 the range starts at frame
    // 52,920, and the first hop that may count starts at 55,040.
    for (long start = 0; start + static_cast<long>(kHop) <= std::min(frames, to); start += kHop) {
        for (uint_t i = 0; i < kHop; ++i) in->data[i] = 0.5f * (interleaved[2 * (start + i)] + interleaved[2 * (start + i) + 1]);
        aubio_pitch_do(pitch, in, out);
        // The analysis window ends at this hop; take it once it lies inside the range.
        if (start - static_cast<long>(kWindow) >= from && out->data[0] > 0 && aubio_pitch_get_confidence(pitch) > 0.8f)
            found.push_back(out->data[0]);
    }
    del_fvec(in);
    del_fvec(out);
    del_aubio_pitch(pitch);
    if (found.empty()) return 0;
    // Puts just the middle element in its place. With an even count that is the upper of the two
    // middle values, index 2 of 4.
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    return found[found.size() / 2];
}

// A pitch of 0, which MedianPitchHz returns when it found nothing voiced, gives minus infinity
// here, so an EXPECT_NEAR on the result fails.
double CentsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }
double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

long FirstSoundFrame(const std::vector<float>& interleaved, long fromFrame, float threshold) {
    for (long f = fromFrame; f < static_cast<long>(interleaved.size() / 2); ++f)
        if (std::fabs(interleaved[2 * f]) > threshold || std::fabs(interleaved[2 * f + 1]) > threshold) return f;
    return -1;
}

// One level over left and right together, since n counts the samples of both channels. A range
// running past the end is cut short, and an empty one gives 0.
double Rms(const std::vector<float>& interleaved, long fromFrame, long toFrame) {
    double sum = 0;
    long n = 0;
    for (long i = 2 * fromFrame; i < 2 * toFrame && i < static_cast<long>(interleaved.size()); ++i, ++n) sum += interleaved[i] * interleaved[i];
    return n == 0 ? 0 : std::sqrt(sum / n);
}

}  // namespace karvona::test
