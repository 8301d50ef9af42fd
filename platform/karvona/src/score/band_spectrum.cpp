// Band-pass biquads (constant peak gain), one octave apart from 80 Hz.
#include "score/band_spectrum.h"

#include <atomic>
#include <cmath>

namespace karvona {

// Splits the microphone signal into bands with recursive filters and turns each band's energy into
// a display byte. The constructor fixes the coefficients, divided by a0 so that Push needs no
// division. Push carries filter memory and energy across calls, so blocks may have any size, and
// hands over to Publish after each full period. Reset clears the signal state and the levels but
// keeps the coefficients.
BandSpectrum::BandSpectrum() {
    const double rate = 44100;
    for (int b = 0; b < kBands; ++b) {
        // 80 Hz to 12.7 kHz, nearly an octave apart (ratio 1.88), each about as wide.
        double centre = 80 * std::pow(1.88, b);
        double w = 2 * M_PI * centre / rate;
        double q = 1.4;
        double alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        m_bands[b].b0 = static_cast<float>(alpha / a0);
        m_bands[b].b2 = static_cast<float>(-alpha / a0);
        m_bands[b].a1 = static_cast<float>(-2 * std::cos(w) / a0);
        m_bands[b].a2 = static_cast<float>((1 - alpha) / a0);
    }
}

void BandSpectrum::Reset() {
    for (Biquad& band : m_bands) band.x1 = band.x2 = band.y1 = band.y2 = 0;
    for (double& e : m_energy) e = 0;
    m_frames = 0;
    // Other threads may be reading these bytes, hence the atomic stores.
    for (unsigned char& level : m_levels) std::atomic_ref<unsigned char>(level).store(0, std::memory_order_relaxed);
}

void BandSpectrum::Push(const int16_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        float x = samples[i] / 32768.0f;
        for (int b = 0; b < kBands; ++b) {
            Biquad& f = m_bands[b];
            float y = f.b0 * x + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
            f.x2 = f.x1;
            f.x1 = x;
            f.y2 = f.y1;
            f.y1 = y;
            m_energy[b] += static_cast<double>(y) * y;
        }
        // A period is 882 samples, counted across calls, so one call may publish several times or
        // not at all.
        if (++m_frames == kRefreshFrames) Publish();
    }
}

void BandSpectrum::Publish() {
    for (int b = 0; b < kBands; ++b) {
        double rms = std::sqrt(m_energy[b] / m_frames);
        // Full scale is 0 dB; 60 dB below it and quieter shows nothing.
        double db = rms > 0 ? 20 * std::log10(rms) : -120;
        // An RMS of 0.1 is -20 dB and gives 40 * 255 / 60 = 170. Silence enters as -120, avoiding
        // the logarithm of zero, and clamps to 0.
        double level = std::fmin(255, std::fmax(0, (db + 60) * 255 / 60));
        std::atomic_ref<unsigned char>(m_levels[b]).store(static_cast<unsigned char>(std::lround(level)), std::memory_order_relaxed);
        m_energy[b] = 0;
    }
    m_frames = 0;
}

}  // namespace karvona
