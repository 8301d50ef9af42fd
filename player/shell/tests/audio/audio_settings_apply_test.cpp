/*
 * Checks which calls ApplyAudioSettings makes on the engine and on the mixer, and in what order.
 * RecordingVolume writes its calls into the same list the engine calls go to, so one comparison
 * covers both sides. Registry builds the device table and two settings objects that differ in KEY,
 * which shows in the recorded calls which of them was used. The list is shared by the whole
 * process and has to be cleared before each run.
 */
#include "player/audio_settings_apply.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "engine_stand_in.h"
#include "karvo/components/vol_control.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"
#include "support/shell_temp_dir.h"

namespace {

// A volume object that records what it is told; the boost interface only when asked for.
class RecordingVolume final : public IVolControl, public IMicBoostCtrl {
public:
    // With boost false the object denies the boost interface, as a device without microphone boost
    // would.
    explicit RecordingVolume(bool boost) : m_boost(boost) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Two bases derive from IUnknown, so the cast picks which one is handed out; IUnknown
        // itself is answered through IVolControl.
        if (iid == IID_IVolControl || iid == IID_IUnknown) *object = static_cast<IVolControl*>(this);
        else if (iid == IID_IMicBoostCtrl && m_boost) *object = static_cast<IMicBoostCtrl*>(this);
        else return *object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // The counts are fixed numbers because the object lives on the test's stack and must not
    // delete itself on Release.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetMixerVol(ULONG*) override { return E_NOTIMPL; }
    HRESULT SetMixerVol(ULONG v) override { return Record("SetMixerVol", v); }
    HRESULT GetMixerVolumeMute(LONG*) override { return E_NOTIMPL; }
    HRESULT SetMixerVolumeMute(LONG v) override { return Record("SetMixerVolumeMute", v); }
    HRESULT GetRecMicVol(ULONG*) override { return E_NOTIMPL; }
    HRESULT SetRecMicVol(ULONG v) override { return Record("SetRecMicVol", v); }
    HRESULT GetRecMicMute(LONG*) override { return E_NOTIMPL; }
    HRESULT SetRecMicMute(LONG v) override { return Record("SetRecMicMute", v); }
    HRESULT SetPlayMicVol(ULONG v) override { return Record("SetPlayMicVol", v); }
    HRESULT GetPlayMicVol(ULONG*) override { return E_NOTIMPL; }
    HRESULT SetPlayMicMute(LONG v) override { return Record("SetPlayMicMute", v); }
    HRESULT GetPlayMicMute(LONG*) override { return E_NOTIMPL; }
    HRESULT IsSupportRecMicBoost(LONG*) override { return E_NOTIMPL; }
    // Reports the boost as on and is recorded itself, so the expected calls show the read followed
    // by a write of the same 1.
    HRESULT GetRecMicBoost(LONG* on) override {
        *on = 1;
        return Record("GetRecMicBoost", 1);
    }
    HRESULT SetRecMicBoost(LONG v) override { return Record("SetRecMicBoost", v); }
    HRESULT IsSupportPlayMicBoost(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPlayMicBoost(LONG*) override { return E_NOTIMPL; }
    HRESULT SetPlayMicBoost(LONG) override { return E_NOTIMPL; }

private:
    // Takes a long long so that both ULONG and LONG arguments are written with their own value and
    // sign.
    HRESULT Record(const char* name, long long value) {
        engine_stand_in::Calls().push_back(std::string(name) + "(" + std::to_string(value) + ")");
        return S_OK;
    }
    bool m_boost;
};

// Settings without the items a file may lack once the built-in set is gone.
class TrimmedConfig : public AudioConfig {
public:
    TrimmedConfig() : AudioConfig(L"unused.xml") {}
    // Removes a built-in item, which loading a file cannot do, since items missing from the file
    // keep their built-in values.
    void Drop(const wchar_t* name) { MutableItems().erase(name); }
};

// The registry as the start builds it: device choices read from their file, with a
// settings object for each of their entries.
struct Registry {
    CAppSets sets;
    // Both pointers look into objects that sets owns, so they are good as long as the registry
    // lives.
    TrimmedConfig* board = nullptr;
    TrimmedConfig* usb = nullptr;

    Registry(const shelltest::TempFolder& folder, const wchar_t* current) {
        std::filesystem::create_directories(std::filesystem::path(folder.Path("Data/AppSets")));
        folder.Write("Data/AppSets/AudioDeviceConfig.xml",
                     "<element CurSel=\"" + karvo::WideToUtf8(current) +
                         "\" Def=\"Board\"><Item Name=\"Board\" Path=\"b.xml\"/><Item Name=\"USB\" Path=\"u.xml\"/></element>");
        const std::filesystem::path previous = std::filesystem::current_path();
        // The table loads from a path relative to the working folder, so the process moves there
        // just for the Load and goes back right after it.
        std::filesystem::current_path(std::filesystem::path(folder.Path()));
        auto choices = std::make_unique<AudioDeviceConfig>();
        choices->Load();
        std::filesystem::current_path(previous);
        auto boardConfig = std::make_unique<TrimmedConfig>();
        auto usbConfig = std::make_unique<TrimmedConfig>();
        // Taken before the unique_ptrs are moved into sets, after which they are null.
        board = boardConfig.get();
        usb = usbConfig.get();
        // The keys 2 and -4 differ from each other and from the built-in 0, so KarvoSetKey in the
        // call list names the settings used.
        board->FindItem(kItemKey)->Cur = 2;
        usb->FindItem(kItemKey)->Cur = -4;
        // Registered under the names the table's entries use, because the settings are looked up
        // by entry name.
        sets.Register(L"Board", std::move(boardConfig));
        sets.Register(L"USB", std::move(usbConfig));
        sets.Register(kAudioDeviceConfigName, std::move(choices));
    }
};

TEST(ApplyAudioSettings, PushesTheSettingsInUseToTheEngineAndTheMixer) {
    struct Case {
        const char* what;
        const wchar_t* current;
        void (*prepare)(Registry&);
        bool volume;
        bool boost;
        std::vector<std::string> calls;
    };
    // The calls shared by the cases with untouched items, up to the key. MICRC goes out twice, as
    // 10000 to the mixer and scaled to the engine: 10000 * 128 / 65535 is 19.53, and the fraction
    // is dropped.
    const std::vector<std::string> builtIn = {
        "KarvoSetVolume(60)", "SetPlayMicVol(65500)", "SetRecMicVol(10000)", "MicSetVolume(19)",
        "MidiSetMelodyVolume(62)", "KarvoSetTempo(100)"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> calls = builtIn;
        calls.insert(calls.end(), tail.begin(), tail.end());
        return calls;
    };
    // A preset whose Depth and ECHO are -1 sends just its room mode; USER also sends 76 and 63.
    // "Gone" has no settings, so the Board key 2 appears. Without MICRC both the mixer's recording
    // volume and the engine's microphone level are left out. Without a volume object the engine
    // settings are skipped as well, and the delay is the one call that remains.
    const Case cases[] = {
        {"the current device's settings", L"USB", [](Registry&) {}, true, true,
         with({"KarvoSetKey(-4)", "MicSetRoomMode(6)", "GetRecMicBoost(1)", "SetRecMicBoost(1)", "SetMixMicDelay(-35)"})},
        {"the default's when the current entry has none", L"Gone", [](Registry&) {}, true, true,
         with({"KarvoSetKey(2)", "MicSetRoomMode(6)", "GetRecMicBoost(1)", "SetRecMicBoost(1)", "SetMixMicDelay(-35)"})},
        {"a user preset brings its own echo", L"USB", [](Registry& r) { r.usb->SelectPreset(7); }, true, false,
         with({"KarvoSetKey(-4)", "MicSetRoomMode(7)", "MicSetEchoDeep(76)", "MicSetEchoLevel(63)", "SetMixMicDelay(-35)"})},
        {"without MICRC and TEMPO", L"USB",
         [](Registry& r) {
             r.usb->Drop(kItemMicRecord);
             r.usb->Drop(kItemTempo);
         },
         true, false,
         {"KarvoSetVolume(60)", "SetPlayMicVol(65500)", "MidiSetMelodyVolume(62)", "KarvoSetKey(-4)", "MicSetRoomMode(6)",
          "SetMixMicDelay(-35)"}},
        {"the widest recording volume", L"USB",
         [](Registry& r) {
             // The range is widened before Cur, so INT_MAX is a value the item allows. Its level
             // 4194367 shows that the scaling by 128 must not be done in 32 bits, where the
             // product would overflow.
             Item* record = r.usb->FindItem(kItemMicRecord);
             record->Min = INT_MIN;
             record->Max = INT_MAX;
             record->Cur = INT_MAX;
         },
         true, false,
         {"KarvoSetVolume(60)", "SetPlayMicVol(65500)", "SetRecMicVol(2147483647)", "MicSetVolume(4194367)",
          "MidiSetMelodyVolume(62)", "KarvoSetTempo(100)", "KarvoSetKey(-4)", "MicSetRoomMode(6)", "SetMixMicDelay(-35)"}},
        {"no volume object", L"USB", [](Registry&) {}, false, false, {"SetMixMicDelay(-35)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shelltest::TempFolder folder;
        Registry registry(folder, c.current);
        // Makes sure the table was really read from the temporary folder; the built-in one would
        // have another CurSel.
        ASSERT_EQ(FindAudioDeviceConfig(registry.sets)->CurSel(), c.current);
        c.prepare(registry);
        // Cleared after the preparation, so that the list holds just the calls of the run below.
        engine_stand_in::Calls().clear();
        RecordingVolume volume(c.boost);
        ApplyAudioSettings(AudioConfigInUse(registry.sets), c.volume ? &volume : nullptr, -35);
        EXPECT_EQ(engine_stand_in::Calls(), c.calls);
    }
}

TEST(ApplyAudioSettings, TheEngineMicLevelFollowsTheRecordingVolume) {
    EXPECT_EQ(EngineMicLevel(0), 0);
    EXPECT_EQ(EngineMicLevel(65535), 128);
    // One step below the top the result is 127.998, and cutting the fraction gives 127 where
    // rounding would give 128.
    EXPECT_EQ(EngineMicLevel(65534), 127);
    EXPECT_EQ(EngineMicLevel(-65535), -128);
}

}  // namespace
