// The callers' side of the microphone and the test sound: capture and monitor switches,
// the monitor gain and the room settings. Switches are atomics the device threads and
// the audio side follow.
#include <algorithm>

#include "engine/engine.h"
#include "io/path_text.h"

namespace karvona {

int Engine::MicInStart() {
    if (!IsOpen()) return 0;
    m_devices.micIn.store(true, std::memory_order_release);
    m_devices.Bump(m_devices.inputOpens);   // an explicit start: a lost input opens again
    return 0;
}

int Engine::MicInStop() {
    if (!IsOpen()) return 0;
    m_devices.micIn.store(false, std::memory_order_release);
    m_devices.Wake();
    return 0;
}

int Engine::MicOutPlay() {
    if (!IsOpen()) return 0;
    m_devices.micOut.store(true, std::memory_order_release);
    m_devices.Bump(m_devices.outputOpens);
    return 0;
}

int Engine::MicOutStop() {
    if (!IsOpen()) return 0;
    m_devices.micOut.store(false, std::memory_order_release);
    return 0;
}

int Engine::MicSetVolume(int volume) {
    if (!IsOpen()) return 0;
    volume = std::clamp(volume, 0, kMicVolumeMax);
    m_micVolume.store(volume, std::memory_order_relaxed);
    return volume;
}

int Engine::ChangeRoom(int (RoomSettings::*change)(int), int value) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    int inForce = (m_room.*change)(value);
    m_roomWord.store(m_room.Packed(), std::memory_order_relaxed);
    return inForce;
}

int Engine::MicSetRoomMode(int mode) { return ChangeRoom(&RoomSettings::SetMode, mode); }
int Engine::MicSetEchoLevel(int level) { return ChangeRoom(&RoomSettings::SetEchoLevel, level); }
int Engine::MicSetEchoDepth(int depth) { return ChangeRoom(&RoomSettings::SetEchoDepth, depth); }

int Engine::PlayWavDev(int waveIndex, const std::string& utf8Path, int flags) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed) || m_deviceFactory == nullptr) return 0;
    return m_testSound.Play(*m_deviceFactory, waveIndex, WithForwardSlashes(utf8Path), (flags & 1) == 0);
}

int Engine::StopWav() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    m_testSound.Stop();
    return 0;
}

}  // namespace karvona
