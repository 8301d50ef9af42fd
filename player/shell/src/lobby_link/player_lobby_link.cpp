// What the main dialog does with the lobby's copy-data codes. Every payload is checked
// against the layout its code promises before a byte of it is read: the lobby is another
// program, and a short or odd record is dropped, never read past its end.
#include "player/player_lobby_link.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/startup_message.h"
#include "karvo/components/vol_control.h"
#include "karvona/karvona.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"
#include "player/engine_play_state.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/charge_dialogs.h"
#include "player/neighbours/modal_window.h"
#include "player/neighbours/recording.h"
#include "player/play_queue_entries.h"
#include "player/player_utilities.h"

namespace player {

namespace copydata = karvo::copydata;

namespace {

// OnServerList writes at most this many entries of m_serviceAddresses, however many the lobby
// sends.
constexpr std::size_t kServiceAddressCount = 13;
constexpr const wchar_t* kNetworkLostText = L"网络连接中断，请重新登录";
constexpr const wchar_t* kNoAddressesText = L"获取网络地址失败";

// The application's play queue: its current entry, and a recording entry's audition and
// charge dialog while its end runs them.
class PlayQueueEntry : public CurrentEntryView {
public:
    // Nothing is returned when there is no queue or no current entry, which callers can tell apart
    // from every real kind.
    std::optional<int> Kind() override {
        CBaseMisson* entry = Current();
        if (entry == nullptr) return std::nullopt;
        return entry->GetKind();
    }
    HWND AuditionWindow() override {
        CMissonRec* recording = CurrentRecording();
        return recording != nullptr && recording->GetAudition() != nullptr ? recording->GetAudition()->GetSafeHwnd()
                                                                            : nullptr;
    }
    HWND ChargeDialogWindow() override {
        CMissonRec* recording = CurrentRecording();
        return recording != nullptr && recording->GetChargeDialog() != nullptr
                   ? recording->GetChargeDialog()->GetSafeHwnd()
                   : nullptr;
    }

private:
    static CBaseMisson* Current() {
        CMissonManager* queue = CMissonManager::GetInstance();
        return queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    }
    // The kind is compared before the downcast: static_cast checks nothing at run time, and
    // another kind of entry must give null here.
    static CMissonRec* CurrentRecording() {
        CBaseMisson* entry = Current();
        return entry != nullptr && entry->GetKind() == kMissonRec ? static_cast<CMissonRec*>(entry) : nullptr;
    }
};

// The int32 at the offset, when the data holds all four of its bytes.
std::optional<std::int32_t> ReadInt32(const COPYDATASTRUCT& data, std::size_t offset) {
    // Both offset and size count in bytes: at offset 0 the data needs at least 4 bytes, at offset
    // 4 at least 8.
    if (data.lpData == nullptr || data.cbData < offset + sizeof(std::int32_t)) return std::nullopt;
    std::int32_t value = 0;
    // Copied rather than read through a cast pointer, since the payload need not be aligned for an
    // int32.
    std::memcpy(&value, static_cast<const char*>(data.lpData) + offset, sizeof(value));
    return value;
}

// Routes each copy-data code to its handler through a table. Handlers reach the dialog through
// their argument, the application through GetPlayerApp, and the entry being played through
// m_queue, which is asked afresh each time because the current entry can change between messages.
class PlayerLobbyLink : public LobbyLink {
public:
    // A caller may pass its own view of the queue; null selects the application's play queue, so
    // m_queue is never null afterwards.
    explicit PlayerLobbyLink(std::unique_ptr<CurrentEntryView> queue)
        : m_queue(queue ? std::move(queue) : std::make_unique<PlayQueueEntry>()) {}

    LRESULT OnCopyData(CKarvonaPlayerDlg& dialog, HWND, const COPYDATASTRUCT& data) override {
        struct Handler {
            ULONG_PTR code;
            void (PlayerLobbyLink::*handle)(CKarvonaPlayerDlg&, const COPYDATASTRUCT&);
        };
        // A new code needs a row here and a handler of the same signature. A code without a row is
        // ignored.
        static const Handler kHandlers[] = {
            {copydata::COPYDATA_VIDEO_DEVICE, &PlayerLobbyLink::OnVideoDevice},
            {copydata::COPYDATA_DEVICE_ERROR, &PlayerLobbyLink::OnDeviceError},
            {copydata::COPYDATA_DEVICE_OK, &PlayerLobbyLink::OnDeviceOk},
            {copydata::COPYDATA_NET_LOST, &PlayerLobbyLink::OnNetLost},
            {copydata::COPYDATA_CHARGE_RESULT, &PlayerLobbyLink::OnChargeResult},
            {copydata::COPYDATA_STATE_RECORD, &PlayerLobbyLink::OnStateRecord},
            {copydata::COPYDATA_STATE_FLAGS, &PlayerLobbyLink::OnStateFlags},
            {copydata::COPYDATA_SERVER_LIST, &PlayerLobbyLink::OnServerList},
            {copydata::COPYDATA_QUIT, &PlayerLobbyLink::OnQuit},
        };
        for (const Handler& handler : kHandlers) {
            if (handler.code == data.dwData) (this->*handler.handle)(dialog, data);
        }
        // A dialog's default answer to WM_COPYDATA, whatever was done with it (the lobby
        // does not read it).
        return 0;
    }

    // Makes the lobby's device choice the player's own. The two indexes are set even when there is
    // no application object; the device names and the settings belonging to them need one. The
    // order matters: the settings in use are saved before another set is selected, and the
    // selected set is applied last.
    void ApplyDeviceRecord(const copydata::DeviceChoiceRecord& record) override {
        KarvoSetAudioID(record.playIndex);
        KarvoSetAudioInID(record.recIndex);
        CKarvonaPlayerApp* app = GetPlayerApp();
        if (app == nullptr) return;
        AudioDeviceConfig* choices = app->GetAudioDeviceConfig();
        if (choices == nullptr) return;
        const std::wstring playName = copydata::GetTextField(record.playName, std::size(record.playName));
        const std::wstring recName = copydata::GetTextField(record.recName, std::size(record.recName));
        // A successful QueryInterface hands over a reference, which the Release below gives back.
        // Without the interface the device selection is skipped, but the settings are still
        // switched.
        IDeviceSel* devices = nullptr;
        if (app->m_pVolControl != nullptr &&
            SUCCEEDED(app->m_pVolControl->QueryInterface(IID_IDeviceSel, reinterpret_cast<void**>(&devices))) &&
            devices != nullptr) {
            devices->SelectPlayDevice(playName.c_str());
            devices->SelectRecDevice(recName.c_str());
            devices->Release();
        }
        // The settings of the device left keep what the member changed on it.
        if (AudioConfig* inUse = AudioConfigInUse(app->m_sets)) inUse->Save();
        // Each step runs only if the one before returned 0: first Select with the recording
        // device's name, then SelectForDevice with the same name, and at last the default.
        if (choices->Select(recName) == 0 && choices->SelectForDevice(recName) == 0) choices->SelectDefault();
        app->ApplyAudioSettings();
    }

private:
    void OnVideoDevice(CKarvonaPlayerDlg& dialog, const COPYDATASTRUCT& data) {
        // A payload shorter than four bytes leaves the camera as it is.
        if (std::optional<std::int32_t> index = ReadInt32(data, 0)) dialog.SetCameraIndex(*index);
    }

    void OnDeviceError(CKarvonaPlayerDlg&, const COPYDATASTRUCT& data) { OnDeviceChoice(data, 1); }
    void OnDeviceOk(CKarvonaPlayerDlg&, const COPYDATASTRUCT& data) { OnDeviceChoice(data, 0); }

    // Shared by the error and OK codes, which differ only in the flag they set. The flag is set
    // and the audio restarted even when the payload is no valid device record; only the change of
    // devices depends on the record.
    void OnDeviceChoice(const COPYDATASTRUCT& data, int lost) {
        KarvoSetDeviceError(lost);
        copydata::DeviceChoiceRecord record{};
        if (copydata::ReadRecord(data, record)) ApplyDeviceRecord(record);
        RestartEntryAudio();
    }

    // The microphone path of the current entry starts again on the devices now chosen.
    void RestartEntryAudio() {
        const std::optional<int> kind = m_queue->Kind();
        // With no current entry there is no audio to restart, and playback is left alone.
        if (!kind) return;
        KarvoPausePlay();
        MicIn_Start();
        MicOut_Play();
        // Only recording and graded singing entries start recording again; other kinds get just
        // the microphone path back.
        if (*kind == kMissonRec || *kind == kMissonSingGrading) {
            KarvoSetRecording(0);
            StartRecording();
        }
    }

    void OnNetLost(CKarvonaPlayerDlg& dialog, const COPYDATASTRUCT&) {
        // The lobby is answered once: a second notice while the first is on screen would
        // open a second box and answer twice.
        if (m_netLostDialog == dialog.GetSafeHwnd()) return;
        // Set before the message box opens, because the box handles messages while it is up and a
        // second notice can arrive during that time. It is not reset afterwards, so this dialog's
        // window answers once.
        m_netLostDialog = dialog.GetSafeHwnd();
        if (KarvoGetPlayState() != kEnginePaused) dialog.SendMessage(UM_PAUSE_RESUME);
        ::MessageBox(dialog.GetSafeHwnd(), kNetworkLostText, kStartupBoxTitle, MB_OK);
        // Posted, not sent, so that quitting waits in the queue instead of running inside this
        // handler.
        dialog.PostMessage(UM_QUIT_PLAYER, 0);
        SendCodeToLobby(copydata::COPYDATA_NET_LOST);
    }

    // The payload is an int32 code followed by the order text from byte 4. Without a complete
    // code, or without an open charge dialog, the result is dropped. The text pointer lives only
    // as long as the local string, so the notice must be sent synchronously; posting it would
    // leave the dialog a dangling pointer.
    void OnChargeResult(CKarvonaPlayerDlg&, const COPYDATASTRUCT& data) {
        const std::optional<std::int32_t> code = ReadInt32(data, 0);
        if (!code) return;
        const std::wstring order = ReadLobbyText(data, sizeof(std::int32_t));
        if (HWND charge = m_queue->ChargeDialogWindow())
            ::SendMessage(charge, UM_CHARGE_NOTICE, static_cast<WPARAM>(*code), reinterpret_cast<LPARAM>(order.c_str()));
    }

    void OnStateRecord(CKarvonaPlayerDlg&, const COPYDATASTRUCT& data) {
        // The record goes straight into the application's account state; with no application
        // object it is dropped.
        if (CKarvonaPlayerApp* app = GetPlayerApp()) copydata::ReadRecord(data, app->m_accountState);
    }

    // Stores the new account flags in the dialog, then answers whoever waits for them. A paused
    // engine with a recharge window open gets the vodCoins state there; otherwise a pending charge
    // request of 1 or 2 is answered to the audition window. For example, upload 0, uploadCoins 1
    // and request 2 post UM_RECORD_BALANCE_STATE2 with 1.
    void OnStateFlags(CKarvonaPlayerDlg& dialog, const COPYDATASTRUCT& data) {
        // A longer payload is accepted and only its leading record is read; a shorter one changes
        // nothing.
        if (data.lpData == nullptr || data.cbData < sizeof(copydata::StateFlagsRecord)) return;
        copydata::StateFlagsRecord flags{};
        std::memcpy(&flags, data.lpData, sizeof(flags));
        const bool vodCoins = flags.vodCoins != 0;
        const bool mayChargeRecording = flags.upload != 0 || flags.uploadCoins != 0;
        dialog.SetAccountFlags(flags);
        const HWND recharge = dialog.m_pRechargeDlg != nullptr ? dialog.m_pRechargeDlg->GetSafeHwnd() : nullptr;
        if (KarvoGetPlayState() == kEnginePaused && recharge != nullptr) {
            ::PostMessage(recharge, UM_RECHARGE_STATE, vodCoins ? 1 : 0, 0);
            // Returning here leaves m_nChargeRequest pending for a later flags message.
            return;
        }
        const int request = dialog.m_nChargeRequest;
        if (request != 1 && request != 2) return;
        if (HWND audition = m_queue->AuditionWindow())
            ::PostMessage(audition, request == 1 ? UM_RECORD_BALANCE_STATE : UM_RECORD_BALANCE_STATE2,
                          mayChargeRecording ? 1 : 0, 0);
        // Cleared even when no audition window was there to receive the answer, so a request is
        // used up by one flags message.
        dialog.m_nChargeRequest = 0;
    }

    // The text is a comma list whose position decides the slot: the first part goes to
    // m_serviceAddresses[0]. Parts past the thirteenth are ignored, and a shorter list leaves the
    // remaining slots with their earlier values.
    void OnServerList(CKarvonaPlayerDlg& dialog, const COPYDATASTRUCT& data) {
        const std::wstring text = ReadLobbyText(data);
        if (text.empty()) {
            ::MessageBox(dialog.GetSafeHwnd(), kNoAddressesText, kStartupBoxTitle, MB_OK);
            return;
        }
        CKarvonaPlayerApp* app = GetPlayerApp();
        if (app == nullptr) return;
        std::vector<std::wstring> parts;
        SplitCommaList(text, parts);
        for (std::size_t i = 0; i < parts.size() && i < kServiceAddressCount; ++i) app->m_serviceAddresses[i] = parts[i];
    }

    // Posted so that this handler returns to the lobby's send before the dialog acts on it.
    void OnQuit(CKarvonaPlayerDlg& dialog, const COPYDATASTRUCT&) { dialog.PostMessage(UM_QUIT_PLAYER, 0); }

    std::unique_ptr<CurrentEntryView> m_queue;
    HWND m_netLostDialog = nullptr;   // the dialog that answered a lost network; window thread only
};

}  // namespace

std::unique_ptr<LobbyLink> NewPlayerLobbyLink(std::unique_ptr<CurrentEntryView> queue) {
    return std::make_unique<PlayerLobbyLink>(std::move(queue));
}

// Reads the UTF-16 text from a byte offset to the end of the payload, or nothing when the offset
// is at or past the end. Division drops an odd last byte: 11 bytes with offset 4 leave 7, hence 3
// units. The unit count goes along to GetTextField, so the text needs no terminator of its own.
std::wstring ReadLobbyText(const COPYDATASTRUCT& data, std::size_t offset) {
    if (data.lpData == nullptr || data.cbData <= offset) return {};
    const std::size_t units = (data.cbData - offset) / sizeof(char16_t);
    std::vector<char16_t> field(units);
    // The copy gives the units proper alignment, which the payload at an arbitrary offset may
    // lack.
    std::memcpy(field.data(), static_cast<const char*>(data.lpData) + offset, units * sizeof(char16_t));
    return copydata::GetTextField(field.data(), units);
}

}  // namespace player
