// Short sounds such as spoken prompts, played one at a time on the default output in the
// background: what PlaySoundW does for the programs. A new sound ends the one that plays,
// and so do stopping and purging. One worker thread per player opens the device and
// plays; it ends with the player, so no prompt outlives its owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace karvo::prompt {

// PlaySoundW's flags as the programs pass them. Every sound plays in the background
// (SND_ASYNC), and there is no default sound to fall back to (SND_NODEFAULT): both are
// accepted and change nothing.
inline constexpr uint32_t SND_ASYNC = 0x0001;
inline constexpr uint32_t SND_NODEFAULT = 0x0002;
inline constexpr uint32_t SND_PURGE = 0x0040;

// A sound file may bring at most this much sample data; the rest is not played. Prompts
// last seconds: this is a minute and a half of 44.1 kHz 16-bit stereo.
inline constexpr size_t kPromptDataCap = size_t{16} << 20;

class PromptPlayer {
public:
    PromptPlayer();
    // Ends the sound; returns once the worker thread and the device are gone.
    ~PromptPlayer();
    PromptPlayer(const PromptPlayer&) = delete;
    PromptPlayer& operator=(const PromptPlayer&) = delete;

    // PlaySoundW (sound, null, flags). With SND_PURGE or a null sound: ends what plays, true.
    // Otherwise `sound` is a file path ('\\' or '/' between its parts) played as Play does.
    bool PlaySound(const wchar_t* sound, uint32_t flags);

    // Reads the PCM wave file here and plays it in place of what plays. False, and the old
    // sound ended all the same, when the file cannot be read or is no PCM wave.
    bool Play(const std::filesystem::path& file);

    // Ends what plays, and a sound asked for that has not begun yet. Returns at once; the
    // device falls silent within moments.
    void Stop();

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace karvo::prompt
