// The room modes of the microphone path and of the mix: each mode's echo level and depth
// and its reverb. Callers change the mode and the echo values on their side; the audio
// side reads them as one packed word and reconfigures its effects when the word changes.
#pragma once

#include <cstdint>

namespace karvona {

struct ReverbParams {
    float room = 0.0f;   // 0..1: the tail's length
    float damp = 0.0f;   // 0..1: how fast the highs die away
    float wet = 0.0f;    // 0 is no reverb
};

struct RoomPreset {
    int echoLevel;   // 0..127
    int echoDepth;   // 0..127
    ReverbParams reverb;
};

inline constexpr int kRoomModeDry = 0;
inline constexpr int kRoomModeUser = 7;
inline constexpr int kEchoKeep = -1;   // an echo value that leaves the one in force

// The preset of a mode; an unknown mode is dry. The user mode's reverb is the KTV one.
const RoomPreset& RoomPresetOf(int mode);

// Mode, echo level and depth packed for the audio side: the mode in bits 0..7, the level
// in 8..15, the depth in 16..23.
inline constexpr uint32_t PackRoom(int mode, int level, int depth) {
    return static_cast<uint32_t>(mode & 0xFF) | static_cast<uint32_t>(level & 0xFF) << 8 | static_cast<uint32_t>(depth & 0xFF) << 16;
}
inline constexpr int RoomModeOf(uint32_t word) { return static_cast<int>(word & 0xFF); }
inline constexpr int EchoLevelOf(uint32_t word) { return static_cast<int>(word >> 8 & 0xFF); }
inline constexpr int EchoDepthOf(uint32_t word) { return static_cast<int>(word >> 16 & 0xFF); }

// The caller side's room settings. A mode loads its preset's echo values; the user mode
// loads the values last set while it was in force. An echo value of -1 keeps the one in
// force; others are held within 0..127.
class RoomSettings {
public:
    int SetMode(int mode);   // the mode in force
    int SetEchoLevel(int level);
    int SetEchoDepth(int depth);
    uint32_t Packed() const { return PackRoom(m_mode, m_level, m_depth); }

private:
    int m_mode = kRoomModeDry;
    int m_level = 0;
    int m_depth = 0;
    int m_userLevel = 63;
    int m_userDepth = 76;
};

}  // namespace karvona
