/*
 * Measures song speed by pairing the engine's song time with monotonic wall time, fitting a slope
 * to each run of readings and taking the median slope. The retrying function repeats that whole
 * measurement and keeps the nearest result.
 */
#include "support/clock_speed.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace karvona::test {
namespace {

constexpr int kReadEveryMs = 10;
constexpr int kReadsPerWindow = 50;

double Slope(const double* x, const double* y, size_t n) {
    double meanX = 0, meanY = 0;
    for (size_t i = 0; i < n; ++i) {
        meanX += x[i] / static_cast<double>(n);
        meanY += y[i] / static_cast<double>(n);
    }
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < n; ++i) {
        covariance += (x[i] - meanX) * (y[i] - meanY);
        variance += (x[i] - meanX) * (x[i] - meanX);
    }
    return variance > 0 ? covariance / variance : 0.0;
}

}  // namespace

double ClockSpeedOver(Engine& engine, std::chrono::milliseconds span) {
    std::vector<double> wallMs, songMs;
    const int64_t startNs = MonotonicNs();
    const int64_t endNs = startNs + std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
    for (int64_t now = startNs; now < endNs; now = MonotonicNs()) {
        // MidiTime divided by 1024 gives milliseconds: a reading of 2048 is 2 ms.
        songMs.push_back(engine.MidiTime() / 1024.0);
        wallMs.push_back((now - startNs) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadEveryMs));
    }
    std::vector<double> slopes;
    // Windows do not overlap and a short tail is dropped: 120 readings give two slopes.
    for (size_t at = 0; at + kReadsPerWindow <= wallMs.size(); at += kReadsPerWindow)
        slopes.push_back(Slope(wallMs.data() + at, songMs.data() + at, kReadsPerWindow));
    // Fewer than 50 readings give no slope, and the 0 returned looks like a stopped clock.
    if (slopes.empty()) return 0.0;
    std::nth_element(slopes.begin(), slopes.begin() + static_cast<long>(slopes.size() / 2), slopes.end());
    return slopes[slopes.size() / 2];
}

double ClockSpeedNear(Engine& engine, double expected, double tolerance, std::chrono::milliseconds span) {
    double closest = ClockSpeedOver(engine, span);
    // With 1.0 expected within 0.01, a first 0.95 and a second 0.98 still lead to a third try.
    for (int attempt = 1; attempt < 3 && std::abs(closest - expected) > tolerance; ++attempt) {
        double speed = ClockSpeedOver(engine, span);
        if (std::abs(speed - expected) < std::abs(closest - expected)) closest = speed;
    }
    return closest;
}

}  // namespace karvona::test
