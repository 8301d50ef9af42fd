// An ALSA control plug-in that plays a sound card's mixer for tests, since the machines
// that run them have no sound card. Its controls (names, channels, ranges, decibel
// scales) come from the ALSA configuration, as a layout named by the device:
//
//   karvo_fake_layout.hda [ { name "Mic Playback Volume" channels 2 max 31 value 8
//                             db_min -3450 db_step 150 } ... ]
//   ctl.name { type karvo_fake card_name "..." layout "karvo_fake_layout.hda" }
//
// Values live for the whole process and are shared by every opening of one device name,
// as a card's are, until karvo_fake_card_reset().
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The flag of a decibel scale whose lowest step is silence (the kernel's TLV layout).
constexpr unsigned kDbScaleMuteFlag = 0x10000;

// One mixer element. Its position in the card's list is the key ALSA passes to the callbacks, so
// the list must not be reordered while a card is open. After ReadControl, values holds one entry
// per channel.
struct FakeControl {
    std::string name;
    bool boolean = false;
    unsigned channels = 1;
    long min = 0;
    long max = 1;
    std::vector<long> values;
    // Set when the layout gives db_min or db_step; only then does the control offer a decibel
    // scale.
    bool hasDb = false;
    long dbMin = 0;     // hundredths of a dB at min
    long dbStep = 0;    // hundredths of a dB per step
    bool dbMute = false;
};

struct FakeCard {
    std::string cardName;
    std::vector<FakeControl> controls;
};

std::mutex g_cardsLock;
// Shared ownership lets an open handle keep its card after a reset has emptied the map.
std::map<std::string, std::shared_ptr<FakeCard>> g_cards;   // guarded by g_cardsLock, as are the cards' values

// Accepts a number written as an integer or as a string. Text without digits reads as 0, not as
// the fallback.
long ConfigInteger(snd_config_t* node, long fallback) {
    long value = fallback;
    if (snd_config_get_integer(node, &value) >= 0) return value;
    const char* text = nullptr;
    if (snd_config_get_string(node, &text) >= 0 && text) return std::strtol(text, nullptr, 10);
    return fallback;
}

// Fills a control from one layout entry. Unknown keys are ignored, a missing name is an error, and
// the keys may come in any order because the value is applied only after all are read.
int ReadControl(snd_config_t* conf, FakeControl& control) {
    snd_config_iterator_t it, next;
    bool hasValue = false;
    long value = 0;
    snd_config_for_each(it, next, conf) {
        snd_config_t* node = snd_config_iterator_entry(it);
        const char* key = nullptr;
        if (snd_config_get_id(node, &key) < 0) continue;
        std::string id = key;
        if (id == "name") {
            const char* text = nullptr;
            if (snd_config_get_string(node, &text) < 0) return -EINVAL;
            control.name = text;
        } else if (id == "boolean") {
            control.boolean = snd_config_get_bool(node) > 0;
        } else if (id == "channels") {
            // Kept within 1 to 8, so 12 becomes 8 and 0 becomes 1.
            control.channels = static_cast<unsigned>(std::clamp(ConfigInteger(node, 1), 1L, 8L));
        } else if (id == "min") {
            control.min = ConfigInteger(node, 0);
        } else if (id == "max") {
            control.max = ConfigInteger(node, 1);
        } else if (id == "value") {
            value = ConfigInteger(node, 0);
            hasValue = true;
        } else if (id == "db_min") {
            control.hasDb = true;
            control.dbMin = ConfigInteger(node, 0);
        } else if (id == "db_step") {
            control.hasDb = true;
            control.dbStep = ConfigInteger(node, 0);
        } else if (id == "db_mute") {
            control.dbMute = snd_config_get_bool(node) > 0;
        }
    }
    if (control.name.empty()) return -EINVAL;
    // A switch has the range 0 to 1 whatever the layout says.
    if (control.boolean) {
        control.min = 0;
        control.max = 1;
    }
    // All channels start alike, with the value forced into range: 40 with a maximum of 31 starts
    // at 31. Without a value they start at the minimum.
    control.values.assign(control.channels, std::clamp(hasValue ? value : control.min, control.min, control.max));
    return 0;
}

// Builds a card from its device entry. A layout that is not found, or one faulty control in it,
// fails the whole card, so a typing error shows up when the device is opened.
int ReadCard(snd_config_t* root, snd_config_t* conf, FakeCard& card) {
    snd_config_iterator_t it, next;
    snd_config_for_each(it, next, conf) {
        snd_config_t* node = snd_config_iterator_entry(it);
        const char* key = nullptr;
        const char* text = nullptr;
        // Entries that are not strings are passed over; the two keys used here are both strings.
        if (snd_config_get_id(node, &key) < 0 || snd_config_get_string(node, &text) < 0) continue;
        std::string id = key;
        if (id == "card_name") card.cardName = text;
        if (id != "layout") continue;
        snd_config_t* layout = nullptr;
        // The entry holds only the layout's name; the layout itself sits at the top level of the
        // configuration, where several devices can share it.
        if (snd_config_search(root, text, &layout) < 0) return -ENOENT;
        snd_config_iterator_t ci, cnext;
        snd_config_for_each(ci, cnext, layout) {
            FakeControl control;
            int rc = ReadControl(snd_config_iterator_entry(ci), control);
            if (rc < 0) return rc;
            card.controls.push_back(std::move(control));
        }
    }
    return 0;
}

// One per open handle. ALSA uses ext in place, so this must live as long as the handle; OnClose
// deletes it.
struct Opened {
    snd_ctl_ext_t ext{};
    std::shared_ptr<FakeCard> card;
};

FakeCard& CardOf(snd_ctl_ext_t* ext) { return *static_cast<Opened*>(ext->private_data)->card; }

void OnClose(snd_ctl_ext_t* ext) {
    auto* opened = static_cast<Opened*>(ext->private_data);
    // The descriptor is closed first, since ext is part of the object deleted next.
    if (ext->poll_fd >= 0) close(ext->poll_fd);
    delete opened;
}

int OnCount(snd_ctl_ext_t* ext) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    return static_cast<int>(CardOf(ext).controls.size());
}

// Lists the controls by position, in layout order, which matches the numbering OnFind expects.
int OnList(snd_ctl_ext_t* ext, unsigned offset, snd_ctl_elem_id_t* id) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    if (offset >= card.controls.size()) return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, card.controls[offset].name.c_str());
    return 0;
}

snd_ctl_ext_key_t OnFind(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    unsigned numid = snd_ctl_elem_id_get_numid(id);
    // ALSA's numeric ids start at 1 and keys at 0, so numid 3 is key 2. An id of 0 means none was
    // given, and the name decides.
    if (numid > 0 && numid <= card.controls.size()) return numid - 1;
    const char* name = snd_ctl_elem_id_get_name(id);
    for (size_t i = 0; i < card.controls.size(); ++i)
        if (card.controls[i].name == name) return i;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

int OnAttribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned* access, unsigned* count) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    if (key >= card.controls.size()) return -EINVAL;
    const FakeControl& control = card.controls[key];
    *type = control.boolean ? SND_CTL_ELEM_TYPE_BOOLEAN : SND_CTL_ELEM_TYPE_INTEGER;
    *access = SND_CTL_EXT_ACCESS_READWRITE;
    // The callback flag makes ALSA ask OnTlv for the scale instead of reading a fixed table.
    if (control.hasDb) *access |= SND_CTL_EXT_ACCESS_TLV_READ | SND_CTL_EXT_ACCESS_TLV_CALLBACK;
    *count = control.channels;
    return 0;
}

int OnIntegerInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* min, long* max, long* step) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    if (key >= card.controls.size()) return -EINVAL;
    *min = card.controls[key].min;
    *max = card.controls[key].max;
    *step = 0;
    return 0;
}

int OnRead(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* values) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    if (key >= card.controls.size()) return -EINVAL;
    const FakeControl& control = card.controls[key];
    // Writes one long per channel, so the caller's array must have room for the count OnAttribute
    // reported.
    std::copy(control.values.begin(), control.values.end(), values);
    return 0;
}

// Returns 1 if a value changed, 0 if not, and a negative error for a value out of range. Writing 8
// and 8 over 8 and 8 gives 0; writing 8 and 9 gives 1.
int OnWrite(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* values) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    if (key >= card.controls.size()) return -EINVAL;
    FakeControl& control = card.controls[key];
    bool changed = false;
    for (unsigned i = 0; i < control.channels; ++i) {
        if (values[i] < control.min || values[i] > control.max) return -EINVAL;
        changed = changed || control.values[i] != values[i];
        control.values[i] = values[i];
    }
    return changed ? 1 : 0;
}

// Describes the decibel scale in four words: type, payload size in bytes, level at the minimum,
// and step with the mute flag. With db_min -3450 and db_step 150 the last two are -3450 and 150,
// so value 31 stands for -3450 + 31 * 150 = 1200, or +12 dB.
int OnTlv(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int opFlag, unsigned, unsigned* tlv, unsigned tlvSize) {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    FakeCard& card = CardOf(ext);
    // Flag 0 is a read; writes and commands are refused, as are controls without a scale.
    if (opFlag != 0 || key >= card.controls.size() || !card.controls[key].hasDb) return -ENXIO;
    if (tlvSize < 4 * sizeof(unsigned)) return -ENOMEM;
    const FakeControl& control = card.controls[key];
    tlv[0] = SND_CTL_TLVT_DB_SCALE;
    tlv[1] = 2 * sizeof(unsigned);
    tlv[2] = static_cast<unsigned>(control.dbMin);
    // The step takes the low 16 bits and the flag the bit above: a step of 150 with db_mute gives
    // 0x10096.
    tlv[3] = static_cast<unsigned>(control.dbStep & 0xffff) | (control.dbMute ? kDbScaleMuteFlag : 0);
    return 0;
}

// Reports that no event is waiting, so a program watching the mixer is not told of changes and has
// to read values again.
int OnReadEvent(snd_ctl_ext_t*, snd_ctl_elem_id_t*, unsigned*) { return -EAGAIN; }

// Callbacks not set here stay null. There are none for enumerated or 64-bit controls, since
// OnAttribute reports only booleans and integers.
const snd_ctl_ext_callback_t kCallbacks = [] {
    snd_ctl_ext_callback_t callbacks{};
    callbacks.close = OnClose;
    callbacks.elem_count = OnCount;
    callbacks.elem_list = OnList;
    callbacks.find_elem = OnFind;
    callbacks.get_attribute = OnAttribute;
    callbacks.get_integer_info = OnIntegerInfo;
    callbacks.read_integer = OnRead;
    callbacks.write_integer = OnWrite;
    callbacks.read_event = OnReadEvent;
    return callbacks;
}();

}  // namespace

extern "C" {

// Forgets all cards, so the next opening of each device reads its configuration afresh. Handles
// already open keep their old card and values. C linkage keeps the name plain for a lookup with
// dlsym.
void karvo_fake_card_reset() {
    std::lock_guard<std::mutex> lock(g_cardsLock);
    g_cards.clear();
}

// The function ALSA calls to open a device of this type; the macro supplies handlep, name, root,
// conf and mode. The first opening of a name reads the layout, and later ones share that card and
// its current values.
SND_CTL_PLUGIN_DEFINE_FUNC(karvo_fake) {
    std::shared_ptr<FakeCard> card;
    {
        std::lock_guard<std::mutex> lock(g_cardsLock);
        auto found = g_cards.find(name ? name : "");
        if (found != g_cards.end()) card = found->second;
    }
    if (!card) {
        auto fresh = std::make_shared<FakeCard>();
        int rc = ReadCard(root, conf, *fresh);
        if (rc < 0) return rc;
        std::lock_guard<std::mutex> lock(g_cardsLock);
        // The configuration was read without the lock, so another thread may have added the card
        // meanwhile. In that case emplace keeps the earlier one, and both openings share it.
        card = g_cards.emplace(name ? name : "", fresh).first->second;
    }

    auto* opened = new Opened;
    opened->card = card;
    snd_ctl_ext_t& ext = opened->ext;
    ext.version = SND_CTL_EXT_VERSION;
    ext.card_idx = 0;
    // Copies one byte less than the field holds; ext was zeroed on creation, so the text always
    // ends with a null.
    std::strncpy(ext.id, "KarvoFake", sizeof ext.id - 1);
    std::strncpy(ext.driver, "KarvoFake", sizeof ext.driver - 1);
    std::strncpy(ext.name, card->cardName.c_str(), sizeof ext.name - 1);
    std::strncpy(ext.longname, card->cardName.c_str(), sizeof ext.longname - 1);
    std::strncpy(ext.mixername, "Karvo Fake Mixer", sizeof ext.mixername - 1);
    // Gives pollers a valid descriptor. Nothing here writes to it, so it never becomes readable.
    ext.poll_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ext.callback = &kCallbacks;
    ext.private_data = opened;
    ext.tlv.c = OnTlv;
    int rc = snd_ctl_ext_create(&ext, name, mode);
    // Without a handle OnClose will not run, so its clean-up is done here.
    if (rc < 0) {
        if (ext.poll_fd >= 0) close(ext.poll_fd);
        delete opened;
        return rc;
    }
    *handlep = ext.handle;
    return 0;
}

// Exports the versioned symbol ALSA checks when it loads the plug-in.
SND_CTL_PLUGIN_SYMBOL(karvo_fake);

}  // extern "C"
