// The ALSA mixer of one control device (a sound card, or a plug-in device), in the simple
// element form: named elements with playback and capture volumes and switches. Each
// object is one open mixer; callers open it for a piece of work and close it, so cards
// that come and go are seen at the next opening.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace karvo::audio {

// The control devices of the sound cards in card order, as "hw:CARD=<id>".
std::vector<std::string> AlsaCardMixers();

enum class MixerDirection { Playback, Capture };

struct MixerElementId {
    std::string name;   // UTF-8, as the driver names it ("Master", "Mic", "Mic Boost")
    unsigned index = 0;
    bool operator==(const MixerElementId&) const = default;
};

struct MixerElementInfo {
    MixerElementId id;
    bool playbackVolume = false;   // a volume without a direction counts as playback
    bool playbackSwitch = false;
    bool captureVolume = false;
    bool captureSwitch = false;
};

struct MixerRange {
    long min = 0;
    long max = 0;
};

class AlsaMixer {
public:
    // Null when the device cannot be opened or its mixer not read.
    static std::unique_ptr<AlsaMixer> Open(const std::string& device);
    ~AlsaMixer();
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    // The card's short name ("HDA Intel PCH"); the device string when it has none.
    const std::string& CardName() const { return m_cardName; }

    // Every element, in the mixer's own order.
    const std::vector<MixerElementInfo>& Elements() const { return m_elements; }
    const MixerElementInfo* Find(const MixerElementId& id) const;

    std::optional<MixerRange> VolumeRange(const MixerElementId& id, MixerDirection direction) const;
    // In hundredths of a dB; empty when the element says nothing of decibels.
    std::optional<MixerRange> DbRange(const MixerElementId& id, MixerDirection direction) const;

    // Reads give the first channel; writes set every channel.
    std::optional<long> Volume(const MixerElementId& id, MixerDirection direction) const;
    bool SetVolume(const MixerElementId& id, MixerDirection direction, long value);
    std::optional<long> VolumeDb(const MixerElementId& id, MixerDirection direction) const;
    // roundDirection: -1 takes the step at or below, +1 the step at or above.
    bool SetVolumeDb(const MixerElementId& id, MixerDirection direction, long hundredthsDb, int roundDirection);
    // A switch that is on lets the sound through: on is "not muted".
    std::optional<bool> Switch(const MixerElementId& id, MixerDirection direction) const;
    bool SetSwitch(const MixerElementId& id, MixerDirection direction, bool on);

private:
    struct Handle;
    explicit AlsaMixer(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
    std::string m_cardName;
    std::vector<MixerElementInfo> m_elements;
};

}  // namespace karvo::audio
