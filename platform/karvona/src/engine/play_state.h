// The play state as one atomic word: a song serial above the 1/2/3 state. Callers
// change it with compare-and-swap, and the audio side moves a song to "stopped" only
// while the word still names that song, so a song that ends in the same instant as a
// new one starts can neither stop the new one nor report an end for it.
#pragma once

#include <atomic>
#include <cstdint>

namespace karvona {

enum PlayState : int { kPlaying = 1, kPaused = 2, kStopped = 3 };

struct PlayWord {
    uint32_t serial;
    int state;
};

inline constexpr uint32_t PackPlayWord(uint32_t serial, int state) { return (serial << 2) | static_cast<uint32_t>(state); }
inline constexpr PlayWord UnpackPlayWord(uint32_t word) { return {word >> 2, static_cast<int>(word & 3u)}; }

class PlayStateWord {
public:
    PlayWord Load() const { return UnpackPlayWord(m_word.load(std::memory_order_acquire)); }
    void Store(uint32_t serial, int state) { m_word.store(PackPlayWord(serial, state), std::memory_order_release); }

    // Moves from `from` to `to` while the word still names `serial` in state `from`.
    bool Move(uint32_t serial, int from, int to) {
        uint32_t expected = PackPlayWord(serial, from);
        return m_word.compare_exchange_strong(expected, PackPlayWord(serial, to), std::memory_order_acq_rel);
    }

private:
    std::atomic<uint32_t> m_word{PackPlayWord(0, kStopped)};
};

}  // namespace karvona
