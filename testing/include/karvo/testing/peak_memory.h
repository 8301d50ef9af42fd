// The peak of the process's resident memory since a starting point, as the kernel counts
// it: what a test checks when a peer or a file must not make the process hold more than
// it received (a length believed before the bytes arrive, a bomb inflated past its cap).
#pragma once

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

class PeakMemory {
public:
    // Resets the kernel's high-water mark to the memory resident now.
    PeakMemory() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        m_reset = clear.good();
        m_start = StatusBytes("VmRSS:");
    }

    // False when the kernel did not let the mark be reset; a check must then be skipped.
    bool Available() const { return m_reset && m_start.has_value(); }

    // How far the peak rose above the memory resident at the start.
    size_t GrowthBytes() const {
        const std::optional<size_t> peak = StatusBytes("VmHWM:");
        return peak && m_start && *peak > *m_start ? *peak - *m_start : 0;
    }

private:
    static std::optional<size_t> StatusBytes(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word) {
            if (word != key) continue;
            size_t kibibytes = 0;
            if (status >> kibibytes) return kibibytes * 1024;
            return std::nullopt;
        }
        return std::nullopt;
    }

    bool m_reset = false;
    std::optional<size_t> m_start;
};

