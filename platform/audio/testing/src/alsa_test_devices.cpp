/*
 * Points ALSA at test configuration files, resets the fake cards' values, and reads and writes
 * single mixer controls through ALSA's control interface. The configuration path goes into the
 * environment, so it has to be set before ALSA loads its configuration. Each read or write opens
 * the device anew and closes it on return.
 */
#include "karvo/audio/testing/alsa_test_devices.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstdlib>

namespace karvo::audio::testing {

void UseTestAlsaDevices(bool fakeCards) {
    // ALSA reads the colon-separated files in order, so the system's own definitions come first
    // and the test files add to them.
    std::string path = std::string(snd_config_topdir()) + "/alsa.conf:" + KARVO_TEST_ALSA_CONFIG;
    if (fakeCards) path += std::string(":") + KARVO_TEST_ALSA_HARDWARE;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

void ResetFakeCards() {
    // The plug-in is loaded by ALSA at the first opening; until then there is nothing to reset.
    void* plugin = dlopen(KARVO_FAKE_CARD_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!plugin) return;
    // Found by name at run time, so this code does not link against the plug-in. RTLD_NOLOAD still
    // takes a reference, which dlclose gives back.
    if (auto reset = reinterpret_cast<void (*)()>(dlsym(plugin, "karvo_fake_card_reset"))) reset();
    dlclose(plugin);
}

namespace {

// An open device with one of its controls; the destructor frees whatever Open got before it
// failed.
struct Control {
    snd_ctl_t* ctl = nullptr;
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_info_t* info = nullptr;
    ~Control() {
        if (value) snd_ctl_elem_value_free(value);
        if (info) snd_ctl_elem_info_free(info);
        if (ctl) snd_ctl_close(ctl);
    }
    bool Open(const std::string& device, const std::string& name) {
        if (snd_ctl_open(&ctl, device.c_str(), 0) < 0) return false;
        snd_ctl_elem_value_malloc(&value);
        snd_ctl_elem_info_malloc(&info);
        snd_ctl_elem_id_t* id = nullptr;
        snd_ctl_elem_id_alloca(&id);
        snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_id_set_name(id, name.c_str());
        snd_ctl_elem_info_set_id(info, id);
        // Looks the control up by name and fills in its type and channel count, which the callers
        // rely on.
        if (snd_ctl_elem_info(ctl, info) < 0) return false;
        // The read needs to know which control it is for.
        snd_ctl_elem_value_set_id(value, id);
        return snd_ctl_elem_read(ctl, value) >= 0;
    }
};

}  // namespace

std::optional<long> ReadCardControl(const std::string& device, const std::string& control, unsigned channel) {
    Control c;
    if (!c.Open(device, control)) return std::nullopt;
    // A channel the control lacks gives no value; a one-channel control accepts only channel 0.
    if (channel >= snd_ctl_elem_info_get_count(c.info)) return std::nullopt;
    if (snd_ctl_elem_info_get_type(c.info) == SND_CTL_ELEM_TYPE_BOOLEAN)
        return snd_ctl_elem_value_get_boolean(c.value, channel);
    return snd_ctl_elem_value_get_integer(c.value, channel);
}

bool WriteCardControl(const std::string& device, const std::string& control, long value) {
    Control c;
    if (!c.Open(device, control)) return false;
    // Every channel gets the same value, so a stereo control stays balanced.
    unsigned count = snd_ctl_elem_info_get_count(c.info);
    bool boolean = snd_ctl_elem_info_get_type(c.info) == SND_CTL_ELEM_TYPE_BOOLEAN;
    for (unsigned i = 0; i < count; ++i) {
        if (boolean) snd_ctl_elem_value_set_boolean(c.value, i, value);
        else snd_ctl_elem_value_set_integer(c.value, i, value);
    }
    return snd_ctl_elem_write(c.ctl, c.value) >= 0;
}

}  // namespace karvo::audio::testing
