// The preset table and the rules of the echo values.
#include "mic/room_presets.h"

#include <algorithm>

namespace karvona {
namespace {

constexpr RoomPreset kRoomPresets[] = {
    {0, 0, {0.0f, 0.0f, 0.0f}},       // 0 dry
    {0, 0, {0.35f, 0.6f, 0.12f}},     // 1 recording studio
    {20, 30, {0.45f, 0.55f, 0.14f}},  // 2 room
    {20, 30, {0.75f, 0.45f, 0.22f}},  // 3 hall
    {20, 30, {0.6f, 0.25f, 0.18f}},   // 4 plate: bright, a middle-sized tail
    {40, 50, {0.85f, 0.35f, 0.28f}},  // 5 concert
    {64, 76, {0.6f, 0.5f, 0.20f}},    // 6 KTV
    {63, 76, {0.6f, 0.5f, 0.20f}},    // 7 user: its echo values are the member's own
};
constexpr int kRoomModeCount = static_cast<int>(sizeof(kRoomPresets) / sizeof(kRoomPresets[0]));

bool KnownRoomMode(int mode) { return mode >= 0 && mode < kRoomModeCount; }

int EchoValue(int requested, int inForce) {
    if (requested == kEchoKeep) return inForce;
    return std::clamp(requested, 0, 127);
}

}  // namespace

const RoomPreset& RoomPresetOf(int mode) { return kRoomPresets[KnownRoomMode(mode) ? mode : kRoomModeDry]; }

int RoomSettings::SetMode(int mode) {
    m_mode = KnownRoomMode(mode) ? mode : kRoomModeDry;
    if (m_mode == kRoomModeUser) {
        m_level = m_userLevel;
        m_depth = m_userDepth;
    } else {
        m_level = kRoomPresets[m_mode].echoLevel;
        m_depth = kRoomPresets[m_mode].echoDepth;
    }
    return m_mode;
}

int RoomSettings::SetEchoLevel(int level) {
    m_level = EchoValue(level, m_level);
    if (m_mode == kRoomModeUser) m_userLevel = m_level;
    return m_level;
}

int RoomSettings::SetEchoDepth(int depth) {
    m_depth = EchoValue(depth, m_depth);
    if (m_mode == kRoomModeUser) m_userDepth = m_depth;
    return m_depth;
}

}  // namespace karvona
