// Decimation, the faded cross-spectra and the decision.
#include "echo_path/echo_delay_estimator.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace karvona {
namespace {

constexpr double kDecimatedRate = 44100.0 / EchoDelayEstimator::kDecimation;
// The decimation's low-pass: 2.4 kHz, below the new Nyquist of 2.76 kHz.
constexpr double kCutoffHz = 2400;
// The frequencies weighed: above the rumble, below the low-pass's slope.
constexpr double kLowestHz = 90, kHighestHz = 2300;
// The sums fade by this each frame that teaches something: about three seconds.
constexpr double kFade = 1.0 - 1.0 / 8;   // of the even or of the odd frames
// A frame whose reference is quieter than this (RMS, 16-bit units) teaches nothing, and
// a pause does not fade what was learned.
constexpr double kLeastReferenceRms = 30;
constexpr double kLeastMicRms = 4;
// Decisions once three quarters of a second of sounding song has been heard, on stronger
// evidence until a second and a half has.
constexpr int kFramesBeforeEarlyDecision = 4;
constexpr int kFramesBeforeDeciding = 8;
constexpr double kEarlyPeakRatio = 2.0;
// The peak must stand this many standard deviations above the mean elsewhere, and this
// many times as high as any other peak more than 2 ms away.
constexpr double kLeastStrength = 8;
constexpr double kLeastPeakRatio = 1.4;
constexpr int kPeakHalfWidth = 11;
// The two halves of the spectrum, split here, must each peak within a millisecond of it.
constexpr double kSplitHz = 700;
constexpr int kAgreeShifts = 6;
// A new delay replaces the one in use when two decisions in a row agree on it within a
// millisecond and it moved by more than 2.2 ms (output frames).
constexpr int kConfirmFrames = 44;
constexpr int kMoveFrames = 96;
// The speakers' level in the microphone: sums that fade over about three seconds, known
// after two frames (0.4 s).
constexpr double kBleedFrameFade = 1.0 - 1.0 / 16;
constexpr int kBleedFramesBeforeKnown = 2;

}  // namespace

struct EchoDelayEstimator::Spectra {
    aubio_fft_t* fft = new_aubio_fft(kFft);
    fvec_t* in = new_fvec(kFft);
    fvec_t* mic = new_fvec(kFft);
    fvec_t* reference = new_fvec(kFft);
    fvec_t* weighed = new_fvec(kFft);
    fvec_t* correlation = new_fvec(kFft);
    std::vector<float> window = std::vector<float>(kFrame);
    // Faded sums per frequency, the cross-spectrum and the two powers, of the even and of
    // the odd frames apart.
    struct Sums {
        std::vector<double> crossRe = std::vector<double>(kFft / 2 + 1), crossIm = crossRe, micPower = crossRe, referencePower = crossRe;
    } sums[2];

    Spectra() {
        for (int n = 0; n < kFrame; ++n) window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * (n + 0.5) / kFrame));
    }
    ~Spectra() {
        del_aubio_fft(fft);
        for (fvec_t* v : {in, mic, reference, weighed, correlation}) del_fvec(v);
    }
    void Clear() {
        for (Sums& set : sums)
            for (auto* sum : {&set.crossRe, &set.crossIm, &set.micPower, &set.referencePower}) std::fill(sum->begin(), sum->end(), 0.0);
    }
    // aubio's spectra (FFTW's half-complex order): real parts 0..N/2, then the imaginary
    // parts from N/2-1 down to 1.
    static double Re(const fvec_t* s, int k) { return s->data[k]; }
    static double Im(const fvec_t* s, int k) { return k == 0 || k == kFft / 2 ? 0.0 : s->data[kFft - k]; }
};

void EchoDelayEstimator::Decimator::Reset() {
    std::fill(std::begin(m_history), std::end(m_history), 0.0f);
    m_at = m_filled = 0;
    m_nextFrame = -1;
}

template <typename Sink>
void EchoDelayEstimator::Decimator::Add(int64_t firstFrame, const int16_t* samples, int count, const float* taps, Sink&& sink) {
    int i = 0;
    if (m_nextFrame >= 0 && firstFrame < m_nextFrame) i = static_cast<int>(std::min<int64_t>(count, m_nextFrame - firstFrame));   // heard already
    else if (firstFrame != m_nextFrame) m_filled = 0;   // the first samples, or after a gap: the filter starts again
    for (; i < count; ++i) {
        const int64_t frame = firstFrame + i;
        m_history[m_at] = samples[i];
        m_at = (m_at + 1) % kTaps;
        m_filled = std::min(m_filled + 1, kTaps);
        if ((frame & (kDecimation - 1)) != kDecimation - 1 || m_filled < kTaps) continue;
        float sum = 0;
        for (int k = 0; k < kTaps; ++k) sum += taps[k] * m_history[(m_at + kTaps - 1 - k) % kTaps];
        sink(frame / kDecimation - (frame < 0 ? 1 : 0), sum);   // floor: the microphone may start before frame 0
    }
    if (count > 0) m_nextFrame = std::max(m_nextFrame, firstFrame + count);
}

EchoDelayEstimator::EchoDelayEstimator() : m_spectra(std::make_unique<Spectra>()) {
    // A windowed sinc (Hamming), unity gain.
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
        double n = i - (kTaps - 1) / 2.0;
        double sinc = n == 0 ? 2 * kCutoffHz / 44100 : std::sin(2 * M_PI * kCutoffHz / 44100 * n) / (M_PI * n);
        m_taps[i] = static_cast<float>(sinc * (0.54 - 0.46 * std::cos(2 * M_PI * i / (kTaps - 1))));
        sum += m_taps[i];
    }
    for (float& t : m_taps) t = static_cast<float>(t / sum);
    Reset();
}

EchoDelayEstimator::~EchoDelayEstimator() = default;

void EchoDelayEstimator::History::Put(int64_t index, float value) {
    if (start == end) start = end = index;
    if (index < end) return;   // one grid, in order: cannot happen; kept safe
    for (int64_t missing = std::max(end, index - kHistory); missing < index; ++missing) samples[static_cast<size_t>(missing & (kHistory - 1))] = 0;
    samples[static_cast<size_t>(index & (kHistory - 1))] = value;
    end = index + 1;
}

float EchoDelayEstimator::History::At(int64_t index) const {
    if (index < std::max(start, end - kHistory) || index >= end) return 0.0f;
    return samples[static_cast<size_t>(index & (kHistory - 1))];
}

void EchoDelayEstimator::Reset() {
    m_referenceDecimator.Reset();
    m_micDecimator.Reset();
    m_reference.Clear();
    m_mic.Clear();
    m_nextFrame = 0;
    m_teachFrom = INT64_MIN;
    m_delay.reset();
    Forget();
}

void EchoDelayEstimator::Forget() {
    if (m_mic.start != m_mic.end) m_teachFrom = m_mic.end + kFrame;
    m_spectra->Clear();
    m_frames = 0;
    ClearBleed();
    m_candidate.reset();
    m_agreeingDecisions = 0;
    m_missedDecisions = 0;
    m_strength = 0;
}

void EchoDelayEstimator::AddReference(int64_t firstFrame, const int16_t* samples, int count) {
    m_referenceDecimator.Add(firstFrame, samples, count, m_taps, [this](int64_t index, float value) { m_reference.Put(index, value); });
    CorrelateWaitingFrames();
}

void EchoDelayEstimator::AddMic(int64_t firstFrame, const int16_t* samples, int count) {
    m_micDecimator.Add(firstFrame, samples, count, m_taps, [this](int64_t index, float value) { m_mic.Put(index, value); });
    CorrelateWaitingFrames();
}

void EchoDelayEstimator::CorrelateWaitingFrames() {
    if (m_mic.start == m_mic.end || m_reference.start == m_reference.end) return;
    // Frames on a fixed grid, from the first whole one held; one whose reference (up to
    // the earliest delay looked at) has not come yet waits for it.
    const int64_t oldest = std::max(m_mic.start, m_mic.end - kHistory);
    if (m_nextFrame < oldest) m_nextFrame = (oldest + kFrame - 1) / kFrame * kFrame;
    while (m_nextFrame + kFrame <= m_mic.end && m_nextFrame + kFrame - kEarliestLag <= m_reference.end) {
        if (m_nextFrame >= m_teachFrom) CorrelateFrame(m_nextFrame);
        m_nextFrame += kFrame;
    }
}

void EchoDelayEstimator::CorrelateFrame(int64_t first) {
    Spectra& s = *m_spectra;
    // The reference around the frame: from the latest delay looked at to the earliest.
    const int64_t from = first - kLatestLag, to = first + kFrame - kEarliestLag;
    double squares = 0;
    for (int64_t i = from; i < to; ++i) {
        float v = m_reference.At(i);
        squares += static_cast<double>(v) * v;
    }
    if (std::sqrt(squares / static_cast<double>(to - from)) < kLeastReferenceRms) return;
    // A silent microphone (the song's first sound has not come back yet) teaches nothing.
    double micSquares = 0;
    for (int n = 0; n < kFrame; ++n) {
        float v = m_mic.At(first + n);
        micSquares += static_cast<double>(v) * v;
        s.in->data[n] = v * s.window[n];
    }
    if (std::sqrt(micSquares / kFrame) < kLeastMicRms) return;
    std::fill(s.in->data + kFrame, s.in->data + kFft, 0.0f);
    aubio_fft_do_complex(s.fft, s.in, s.mic);
    for (int64_t i = from; i < from + kFft; ++i) s.in->data[i - from] = i < to ? m_reference.At(i) : 0.0f;
    aubio_fft_do_complex(s.fft, s.in, s.reference);
    Spectra::Sums& set = s.sums[m_frames % 2];
    for (int k = 0; k <= kFft / 2; ++k) {
        double mr = Spectra::Re(s.mic, k), mi = Spectra::Im(s.mic, k);
        double rr = Spectra::Re(s.reference, k), ri = Spectra::Im(s.reference, k);
        // conj(mic) x reference: its inverse is the correlation of the microphone with the
        // reference at each shift.
        set.crossRe[k] = set.crossRe[k] * kFade + (mr * rr + mi * ri);
        set.crossIm[k] = set.crossIm[k] * kFade + (mr * ri - mi * rr);
        set.micPower[k] = set.micPower[k] * kFade + mr * mr + mi * mi;
        set.referencePower[k] = set.referencePower[k] * kFade + rr * rr + ri * ri;
    }
    if (m_delay) {
        const int64_t lag = (*m_delay + kDecimation / 2) / kDecimation - kBleedShifts / 2;
        for (int shift = 0; shift < kBleedShifts; ++shift) {
            double cross = 0, power = 0;
            for (int n = 0; n < kFrame; ++n) {
                double mic = m_mic.At(first + n), reference = m_reference.At(first + n - lag - shift);
                cross += mic * reference;
                power += reference * reference;
            }
            m_bleedCross[shift] = m_bleedCross[shift] * kBleedFrameFade + cross;
            m_bleedReference[shift] = m_bleedReference[shift] * kBleedFrameFade + power;
        }
        ++m_bleedFrames;
    }
    if (++m_frames >= kFramesBeforeEarlyDecision) Decide();
}

std::optional<float> EchoDelayEstimator::BleedGain() const {
    if (!m_delay || m_bleedFrames < kBleedFramesBeforeKnown) return std::nullopt;
    double gain = 0;
    for (int shift = 0; shift < kBleedShifts; ++shift)
        if (m_bleedReference[shift] > 0) gain = std::max(gain, m_bleedCross[shift] / m_bleedReference[shift]);
    return static_cast<float>(gain);
}

void EchoDelayEstimator::ClearBleed() {
    std::fill(std::begin(m_bleedCross), std::end(m_bleedCross), 0.0);
    std::fill(std::begin(m_bleedReference), std::end(m_bleedReference), 0.0);
    m_bleedFrames = 0;
}

const float* EchoDelayEstimator::Correlation(int lowestBin, int highestBin, Frames frames) {
    Spectra& s = *m_spectra;
    std::fill(s.weighed->data, s.weighed->data + kFft, 0.0f);
    const bool even = frames != Frames::Odd, odd = frames != Frames::Even;
    for (int k = lowestBin; k <= highestBin; ++k) {
        auto of = [&](const std::vector<double> Spectra::Sums::*sum) { return (even ? (s.sums[0].*sum)[k] : 0.0) + (odd ? (s.sums[1].*sum)[k] : 0.0); };
        double power = of(&Spectra::Sums::micPower) * of(&Spectra::Sums::referencePower);
        if (power <= 0) continue;
        double weight = 1.0 / std::sqrt(power);
        s.weighed->data[k] = static_cast<float>(of(&Spectra::Sums::crossRe) * weight);
        s.weighed->data[kFft - k] = static_cast<float>(of(&Spectra::Sums::crossIm) * weight);
    }
    aubio_fft_rdo_complex(s.fft, s.weighed, s.correlation);
    return s.correlation->data;
}

int EchoDelayEstimator::PeakOf(const float* correlation, int shifts) {
    return static_cast<int>(std::max_element(correlation, correlation + shifts) - correlation);
}

void EchoDelayEstimator::Decide() {
    auto bin = [](double hz) { return static_cast<int>(hz * kFft / kDecimatedRate); };
    // Shift k of the correlation is the delay kLatestLag - k.
    const int shifts = kLatestLag - kEarliestLag + 1;
    const float* c = Correlation(bin(kLowestHz), bin(kHighestHz), Frames::All);
    const int best = PeakOf(c, shifts);
    double sum = 0, squares = 0, second = -1e30;
    int n = 0;
    for (int k = 0; k < shifts; ++k) {
        if (std::abs(k - best) <= kPeakHalfWidth) continue;
        sum += c[k];
        squares += static_cast<double>(c[k]) * c[k];
        second = std::max(second, static_cast<double>(c[k]));
        ++n;
    }
    const double mean = sum / n, spread = std::sqrt(std::max(1e-30, squares / n - mean * mean));
    m_strength = (c[best] - mean) / spread;
    const double ratio = m_frames < kFramesBeforeDeciding ? kEarlyPeakRatio : kLeastPeakRatio;
    bool clear = m_strength >= kLeastStrength && c[best] - mean >= ratio * (second - mean);
    // Between samples: the peak of the parabola through the best shift and its neighbours.
    double offset = 0;
    if (best > 0 && best + 1 < shifts) {
        double left = c[best - 1], right = c[best + 1], curve = left - 2.0 * c[best] + right;
        if (curve < 0) offset = std::clamp(0.5 * (left - right) / curve, -0.5, 0.5);
    }
    // The speakers' sound is heard across the spectrum and all the time: the lower and
    // the upper frequencies must each find it on their own, and so must the even and the
    // odd frames. A sustained tone of the singer that keeps step with one of the song
    // agrees with it at a few frequencies only; a consonant that happens to fall a fixed
    // time after a drum beat is one event, in one frame.
    const struct {
        double low, high;
        Frames frames;
    } checks[] = {{kLowestHz, kSplitHz, Frames::All}, {kSplitHz, kHighestHz, Frames::All},
                  {kLowestHz, kHighestHz, Frames::Even}, {kLowestHz, kHighestHz, Frames::Odd}};
    for (const auto& check : checks) {
        if (!clear) break;
        int peak = PeakOf(Correlation(bin(check.low), bin(check.high), check.frames), shifts);
        clear = std::abs(peak - best) <= kAgreeShifts;
    }
    if (!clear) {
        m_candidate.reset();
        m_agreeingDecisions = 0;
        ++m_missedDecisions;
        return;
    }
    int frames = static_cast<int>(std::lround((kLatestLag - (best + offset)) * kDecimation));
    bool confirmed = m_candidate && std::abs(*m_candidate - frames) <= kConfirmFrames;
    m_candidate = frames;
    if (confirmed && (!m_delay || std::abs(*m_delay - frames) > kMoveFrames)) {
        m_delay = frames;
        ClearBleed();   // measured afresh at the new delay
    }
    m_agreeingDecisions = m_delay && std::abs(*m_delay - frames) <= kConfirmFrames ? m_agreeingDecisions + 1 : 0;
    m_missedDecisions = m_agreeingDecisions > 0 ? 0 : m_missedDecisions + 1;
}

}  // namespace karvona
