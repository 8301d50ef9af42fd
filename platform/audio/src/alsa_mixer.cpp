/*
 * Lists the sound cards and reads or sets the volume, decibel level and switch of their controls
 * through ALSA's simple mixer interface. AlsaMixer::Open attaches a mixer to one device, loads its
 * controls and records the active ones in m_elements, the list that Find searches. The reading and
 * setting methods go past that list: they look the element up in the loaded mixer on every call,
 * then pick the playback or capture variant. Reads take one channel while writes set all of them.
 * A missing element or an ALSA error comes back as an empty optional or false.
 */
#include "karvo/audio/alsa_mixer.h"

#include <alsa/asoundlib.h>

namespace karvo::audio {

namespace {

// ALSA gives the mono channel the same number as front left, so this one constant reads mono
// controls too.
constexpr snd_mixer_selem_channel_id_t kFirstChannel = SND_MIXER_SCHN_FRONT_LEFT;

std::string CardNameOf(snd_mixer_t* mixer, const std::string& device) {
    snd_hctl_t* hctl = nullptr;
    // The hctl handle belongs to the mixer, so it is used here but not closed. Each failure falls
    // back to the device string, so the caller gets some name in any case.
    if (snd_mixer_get_hctl(mixer, device.c_str(), &hctl) < 0 || !hctl) return device;
    snd_ctl_card_info_t* info = nullptr;
    if (snd_ctl_card_info_malloc(&info) < 0) return device;
    std::string name = device;
    if (snd_ctl_card_info(snd_hctl_ctl(hctl), info) >= 0 && snd_ctl_card_info_get_name(info)[0] != '\0')
        name = snd_ctl_card_info_get_name(info);
    snd_ctl_card_info_free(info);
    return name;
}

}  // namespace

struct AlsaMixer::Handle {
    // Nested, not in the file's unnamed namespace: the handle has external linkage.
    struct MixerCloser {
        void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
    };
    // Closing the mixer also frees its elements, so a pointer from Element must not outlive this
    // handle.
    std::unique_ptr<snd_mixer_t, MixerCloser> mixer;

    snd_mixer_elem_t* Element(const MixerElementId& id) const {
        snd_mixer_selem_id_t* selem = nullptr;
        // The id lives on this function's stack frame and serves only for the search. The element
        // found belongs to the mixer; null means that no control has this name and index.
        snd_mixer_selem_id_alloca(&selem);
        snd_mixer_selem_id_set_name(selem, id.name.c_str());
        snd_mixer_selem_id_set_index(selem, id.index);
        return snd_mixer_find_selem(mixer.get(), selem);
    }
};

std::vector<std::string> AlsaCardMixers() {
    std::vector<std::string> devices;
    // Starting from -1 makes snd_card_next give the first card, and it sets -1 again after the
    // last. With cards 0 and 2 the values are 0, 2, -1, and two names come back.
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) {
        // The card's id stays when other cards come and go; its number may not.
        snd_ctl_t* ctl = nullptr;
        std::string numbered = "hw:" + std::to_string(card);
        // The numbered name, such as "hw:0", stays in use when the card can't be opened or reports
        // no id, so the card is listed all the same.
        std::string device = numbered;
        if (snd_ctl_open(&ctl, numbered.c_str(), 0) >= 0) {
            snd_ctl_card_info_t* info = nullptr;
            if (snd_ctl_card_info_malloc(&info) >= 0) {
                if (snd_ctl_card_info(ctl, info) >= 0 && snd_ctl_card_info_get_id(info)[0] != '\0')
                    device = std::string("hw:CARD=") + snd_ctl_card_info_get_id(info);
                snd_ctl_card_info_free(info);
            }
            snd_ctl_close(ctl);
        }
        devices.push_back(device);
    }
    return devices;
}

AlsaMixer::AlsaMixer(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

// Defaulted here because the unique_ptr needs the complete Handle type to delete it.
AlsaMixer::~AlsaMixer() = default;

std::unique_ptr<AlsaMixer> AlsaMixer::Open(const std::string& device) {
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return nullptr;
    auto handle = std::make_unique<Handle>();
    // The handle takes the mixer over before the next steps, so each early return below closes it.
    // Attach, register and load must run in this order, since loading builds the elements from
    // what was attached and registered.
    handle->mixer.reset(raw);
    if (snd_mixer_attach(raw, device.c_str()) < 0) return nullptr;
    if (snd_mixer_selem_register(raw, nullptr, nullptr) < 0) return nullptr;
    if (snd_mixer_load(raw) < 0) return nullptr;

    std::unique_ptr<AlsaMixer> mixer(new AlsaMixer(std::move(handle)));
    mixer->m_cardName = CardNameOf(raw, device);
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(raw); element; element = snd_mixer_elem_next(element)) {
        if (!snd_mixer_selem_is_active(element)) continue;
        MixerElementInfo info;
        info.id.name = snd_mixer_selem_get_name(element);
        info.id.index = snd_mixer_selem_get_index(element);
        // A common control serves both directions at once; it is counted with playback here.
        info.playbackVolume = snd_mixer_selem_has_playback_volume(element) || snd_mixer_selem_has_common_volume(element);
        info.playbackSwitch = snd_mixer_selem_has_playback_switch(element) || snd_mixer_selem_has_common_switch(element);
        info.captureVolume = snd_mixer_selem_has_capture_volume(element);
        info.captureSwitch = snd_mixer_selem_has_capture_switch(element);
        mixer->m_elements.push_back(std::move(info));
    }
    return mixer;
}

// Searches only what Open recorded, so a control that was inactive then is not found. The pointer
// leads into m_elements and ends with this object.
const MixerElementInfo* AlsaMixer::Find(const MixerElementId& id) const {
    for (const MixerElementInfo& info : m_elements)
        if (info.id == id) return &info;
    return nullptr;
}

std::optional<MixerRange> AlsaMixer::VolumeRange(const MixerElementId& id, MixerDirection direction) const {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return std::nullopt;
    MixerRange range;
    int rc = direction == MixerDirection::Playback
                 ? snd_mixer_selem_get_playback_volume_range(element, &range.min, &range.max)
                 : snd_mixer_selem_get_capture_volume_range(element, &range.min, &range.max);
    // A range without any width offers nothing to set, so 0 to 0 counts as no range, while 0 to 87
    // is returned.
    if (rc < 0 || range.max <= range.min) return std::nullopt;
    return range;
}

// Both ends are in hundredths of a decibel: a range of -6525 to 0 means -65.25 dB to 0 dB.
std::optional<MixerRange> AlsaMixer::DbRange(const MixerElementId& id, MixerDirection direction) const {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return std::nullopt;
    MixerRange range;
    int rc = direction == MixerDirection::Playback
                 ? snd_mixer_selem_get_playback_dB_range(element, &range.min, &range.max)
                 : snd_mixer_selem_get_capture_dB_range(element, &range.min, &range.max);
    if (rc < 0 || range.max <= range.min) return std::nullopt;
    return range;
}

// Gives the raw hardware step of the first channel only: with left at 40 and right at 60 the
// answer is 40.
std::optional<long> AlsaMixer::Volume(const MixerElementId& id, MixerDirection direction) const {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return std::nullopt;
    long value = 0;
    int rc = direction == MixerDirection::Playback ? snd_mixer_selem_get_playback_volume(element, kFirstChannel, &value)
                                                   : snd_mixer_selem_get_capture_volume(element, kFirstChannel, &value);
    if (rc < 0) return std::nullopt;
    return value;
}

// Every channel gets the same raw step, which evens out a difference between left and right. The
// value is passed on without a check against VolumeRange.
bool AlsaMixer::SetVolume(const MixerElementId& id, MixerDirection direction, long value) {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return false;
    int rc = direction == MixerDirection::Playback ? snd_mixer_selem_set_playback_volume_all(element, value)
                                                   : snd_mixer_selem_set_capture_volume_all(element, value);
    return rc >= 0;
}

std::optional<long> AlsaMixer::VolumeDb(const MixerElementId& id, MixerDirection direction) const {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return std::nullopt;
    long value = 0;
    int rc = direction == MixerDirection::Playback ? snd_mixer_selem_get_playback_dB(element, kFirstChannel, &value)
                                                   : snd_mixer_selem_get_capture_dB(element, kFirstChannel, &value);
    if (rc < 0) return std::nullopt;
    return value;
}

// Hardware moves in steps, so a level between two of them has to go to one; roundDirection tells
// ALSA which, with 1 for the step above and -1 for the one below.
bool AlsaMixer::SetVolumeDb(const MixerElementId& id, MixerDirection direction, long hundredthsDb, int roundDirection) {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return false;
    int rc = direction == MixerDirection::Playback
                 ? snd_mixer_selem_set_playback_dB_all(element, hundredthsDb, roundDirection)
                 : snd_mixer_selem_set_capture_dB_all(element, hundredthsDb, roundDirection);
    return rc >= 0;
}

std::optional<bool> AlsaMixer::Switch(const MixerElementId& id, MixerDirection direction) const {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return std::nullopt;
    int value = 0;
    int rc = direction == MixerDirection::Playback ? snd_mixer_selem_get_playback_switch(element, kFirstChannel, &value)
                                                   : snd_mixer_selem_get_capture_switch(element, kFirstChannel, &value);
    if (rc < 0) return std::nullopt;
    // ALSA reports 1 for a control that lets sound through, so a muted one reads as false.
    return value != 0;
}

bool AlsaMixer::SetSwitch(const MixerElementId& id, MixerDirection direction, bool on) {
    snd_mixer_elem_t* element = m_handle->Element(id);
    if (!element) return false;
    int rc = direction == MixerDirection::Playback ? snd_mixer_selem_set_playback_switch_all(element, on ? 1 : 0)
                                                   : snd_mixer_selem_set_capture_switch_all(element, on ? 1 : 0);
    return rc >= 0;
}

}  // namespace karvo::audio
