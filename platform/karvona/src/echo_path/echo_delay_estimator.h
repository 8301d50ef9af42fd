// How late the speakers' sound reaches the microphone, measured from the signals: the
// sound server's figures place each microphone sample beside the output frame it would
// have been sung to, but they miss what lies past the device (the speakers, the room, a
// wireless link, a loopback's own buffer), and some servers report no capture delay at
// all. What the engine played (the reference) and the microphone, both on the output
// frame axis, are brought down to 5,512 Hz; every 186 ms of microphone is cross-
// correlated with the reference around it at every delay from -64 to +700 ms, through
// their spectra. The cross-spectra are summed with a fade of about three seconds of
// sounding song, so the estimate follows a path that changes as the song goes on, and
// each frequency is weighed by how steadily the two agree there (the smoothed coherence
// transform): a singer, whom the reference does not hold, only lowers the weight of the
// frequencies she fills, and the speakers' sound gives one sharp peak. A delay is
// reported once that peak stands far above the correlation at every other delay; with no
// speaker sound in the microphone none is ever reported.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace karvona {

class EchoDelayEstimator {
public:
    static constexpr int kDecimation = 8;
    static constexpr int kEarliestLag = -353;   // the server's figures may be 64 ms too long
    static constexpr int kLatestLag = 3859;     // ...or 700 ms too short (decimated samples)

    EchoDelayEstimator();
    ~EchoDelayEstimator();
    EchoDelayEstimator(const EchoDelayEstimator&) = delete;
    EchoDelayEstimator& operator=(const EchoDelayEstimator&) = delete;

    // Forgets everything: a new path.
    void Reset();
    // The output ran dry, and the path may have moved: what was heard so far, and the
    // microphone up to a frame after what came of it, teaches nothing more; the delay in
    // use stays until one is found on what comes after.
    void Forget();
    // What was played, by output frame; a gap is taken as silence.
    void AddReference(int64_t firstFrame, const int16_t* samples, int count);
    // The microphone, placed on the same axis by the server's figures.
    void AddMic(int64_t firstFrame, const int16_t* samples, int count);

    // The microphone's delay behind where the server's figures put it, in output frames,
    // once it stands out; nullopt until then or when the speakers do not reach it.
    std::optional<int> Delay() const { return m_delay; }
    // How loud the speakers are in the microphone against what was played (amplitude, at
    // that delay, give or take 6 ms), once the delay is known and 0.4 s of song has been
    // heard at it; the singer, whom the reference does not hold, does not add to it.
    std::optional<float> BleedGain() const;
    // The gain has been measured for three seconds at a delay that every decision since
    // found again.
    bool BleedGainSettled() const { return m_bleedFrames >= kBleedFramesSettled && m_agreeingDecisions >= kBleedFramesSettled; }
    // Decisions in a row that found the delay in use, and that did not (unclear, or
    // elsewhere: the path may have moved, and what was learned before still outweighs it).
    int AgreeingDecisions() const { return m_agreeingDecisions; }
    int MissedDecisions() const { return m_missedDecisions; }
    // How far the last peak stood above the correlation elsewhere, in standard deviations.
    double Strength() const { return m_strength; }

private:
    static constexpr int kFrame = 1024;           // microphone samples per correlation
    static constexpr int kFft = 8192;             // >= kFrame + kLatestLag - kEarliestLag
    static constexpr int kHistory = 16384;        // decimated reference kept: 2.97 s
    static constexpr int kTaps = 48;              // the decimation's low-pass

    // One signal brought down to the decimated rate on the grid of frames divisible by
    // kDecimation; `sink(index, value)` receives each decimated sample.
    class Decimator {
    public:
        void Reset();
        template <typename Sink>
        void Add(int64_t firstFrame, const int16_t* samples, int count, const float* taps, Sink&& sink);

    private:
        float m_history[kTaps] = {};
        int m_at = 0;
        int m_filled = 0;            // samples since the last gap
        int64_t m_nextFrame = -1;    // the frame the next sample should be; -1: none yet
    };

    // A decimated signal's recent samples, by index; what was skipped reads as silence.
    struct History {
        std::vector<float> samples = std::vector<float>(kHistory);
        int64_t start = 0, end = 0;   // the indices held since the reset: [start, end), the last kHistory of them
        void Clear() { start = end = 0; }
        void Put(int64_t index, float value);
        float At(int64_t index) const;
    };

    void CorrelateWaitingFrames();
    void CorrelateFrame(int64_t first);
    void Decide();
    void ClearBleed();
    // The weighed cross-spectrum between two frequency bins, of all frames or of the even
    // or the odd ones, back as a correlation by shift.
    enum class Frames { All, Even, Odd };
    const float* Correlation(int lowestBin, int highestBin, Frames frames);
    // The shift (of the correlation) with the highest value among [0, shifts).
    static int PeakOf(const float* correlation, int shifts);

    float m_taps[kTaps];
    Decimator m_referenceDecimator, m_micDecimator;
    History m_reference, m_mic;
    int64_t m_nextFrame = 0;          // the next microphone frame to correlate, by its first index
    int64_t m_teachFrom = INT64_MIN;  // frames that begin earlier teach nothing (decimated index)

    struct Spectra;                   // the transform and the faded sums
    std::unique_ptr<Spectra> m_spectra;
    int m_frames = 0;                 // frames that taught it something since the reset

    // The microphone against the reference at the delay in use and the shifts either side of
    // it (the path wanders by a few milliseconds), faded as the spectra are.
    static constexpr int kBleedShifts = 2 * 32 + 1;
    static constexpr int kBleedFramesSettled = 16;
    double m_bleedCross[kBleedShifts] = {}, m_bleedReference[kBleedShifts] = {};
    int m_bleedFrames = 0;

    std::optional<int> m_delay;
    std::optional<int> m_candidate;   // the last decision, awaiting its confirmation
    int m_agreeingDecisions = 0;      // decisions in a row that found the delay in use
    int m_missedDecisions = 0;        // ...that did not
    double m_strength = 0;
};

}  // namespace karvona
