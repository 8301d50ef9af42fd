// The main window and the player: the player's start, its copy-data messages, its charges
// and the upload of a voice key result.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "karvo/audio/wave_devices.h"
#include "karvo/copydata_protocol.h"
#include "karvonet/main_interface.h"
#include "kvwin/messages.h"
#include "kvwin/window_api.h"
#include "lobby/charging.h"
#include "lobby/getter_classes.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/player_link.h"
#include "lobby/text_numbers.h"
#include "lobbykit/comm_messagebox.h"
#include "karvo/text_codec.h"
#include "uikit/kit_utilities.h"
#include "small_file.h"
#include "window_helpers.h"

namespace lobby {
namespace {

namespace protocol = karvo::copydata;

// A voice key sample is seconds of MP3; a larger file is not one.
constexpr std::size_t kToneFileCap = 4 * 1024 * 1024;
constexpr const wchar_t* kToneFile = L"\\Temp\\tone.mp3";
// The song started notice's option.
constexpr int kSongStartedOption = 5;

}  // namespace

// Gathers the values from two places: the lobby's data, which needs the lock, and the device
// indexes, which belong to this window and are read after the lock is gone.
std::string CKarvoMobileDlg::BuildLaunchParams() const {
    LaunchValues values;
    {
        LockedLobby lobby = LockLobby();
        values.sessionId = lobby->session.sessionId;
        values.userId = lobby->session.userId;
        values.secretKey = lobby->account.secretKey;
        values.toneLevel = lobby->tone.level;
        values.toneSex = lobby->tone.sex;
    }
    values.outputIndex = m_devices.m_currentOutputIndex;
    values.inputIndex = m_devices.m_currentInputIndex;
    // The name is looked up from the current index, so index and name passed to the player agree
    // with the present device list.
    values.outputName = m_devices.GetOutputDeviceName(m_devices.m_currentOutputIndex);
    values.inputName = m_devices.GetInputDeviceName(m_devices.m_currentInputIndex);
    values.camera = m_devices.m_cameraIndex;
    // The namespace is spelled out because the plain name would find this method, which takes no
    // arguments.
    return lobby::BuildLaunchParams(values);
}

// Starts the player only when its program file exists and there is at least one input and one
// output. The launch text is built last, so it carries the values of that moment.
void CKarvoMobileDlg::StartPlayer() {
    const std::wstring path = ProgramPath(kPlayerProgram);
    std::error_code error;
    // With an error code passed in, a path that can't be examined counts as not found instead of
    // throwing.
    if (!std::filesystem::is_regular_file(karvo::WideToUtf8(path), error)) {
        detail::ShowPromptBox(this, L"未找到相应程序");
        return;
    }
    // Asks the system afresh and does not use m_devices, so a card pulled out since the last
    // recheck is noticed.
    if (karvo::audio::ListWaveDevices(karvo::audio::WaveDirection::Input).empty() ||
        karvo::audio::ListWaveDevices(karvo::audio::WaveDirection::Output).empty()) {
        detail::ShowPromptBox(this, L"未检测到声卡设备，请确认后重新启动。");
        return;
    }
    StartPlayerProgram(path, BuildLaunchParams());
}

// Text is decoded once up front, and isText guards the cases that need it. A case that breaks
// hands the message to the base class; returning TRUE marks it as handled.
BOOL CKarvoMobileDlg::OnCopyData(HWND from, COPYDATASTRUCT* data) {
    if (data == nullptr) return CLobbyPage::OnCopyData(from, data);
    std::wstring text;
    const bool isText = protocol::DecodeText(*data, text);
    switch (data->dwData) {
    case protocol::COPYDATA_CHARGE_SONG:
        if (isText && OnChargeSong(text)) return TRUE;
        break;
    case protocol::COPYDATA_CHARGE_RECORDING:
        if (isText && OnChargeRecording(text)) return TRUE;
        break;
    case protocol::COPYDATA_SONG_STARTED: {
        const std::vector<std::wstring> fields = isText ? ChargeFields(text) : std::vector<std::wstring>{};
        // Anything but exactly two fields goes on to the base class. A well formed notice is
        // answered TRUE even when there is no service to report it to.
        if (fields.size() != 2) break;
        if (m_app != nullptr && m_app->Services().main != nullptr) {
            m_app->Services().main->KtvOperateUpload(fields[0], fields[1], kSongStartedOption);
        }
        return TRUE;
    }
    case protocol::COPYDATA_NET_LOST:
        // Posted, so the sender, which waits inside its SendMessage for the answer, is released
        // before the shutdown begins.
        PostMessage(UM_LOBBY_SHUTDOWN);
        return TRUE;
    case protocol::COPYDATA_CLOSE_ALL:
        // The close is sent and so handled by the player before this window hides and its message
        // loop is told to end.
        if (const HWND player = ::FindWindow(nullptr, protocol::kPlayerWindowTitle)) ::SendMessage(player, WM_CLOSE, 0, 0);
        ShowWindow(SW_HIDE);
        ::PostQuitMessage(0);
        return TRUE;
    case protocol::COPYDATA_PLAYER_READY: {
        protocol::AccountStateRecord record;
        std::wstring addresses;
        {
            LockedLobby lobby = LockLobby();
            // Record and address list are taken under one lock, and the list is also stored in the
            // session. Both are then sent from local copies, the record first.
            record = lobby->stateRecord;
            lobby->session.joinedAddresses = lobby->addresses.PlayerListText();
            addresses = lobby->session.joinedAddresses;
        }
        const COPYDATASTRUCT state{protocol::COPYDATA_STATE_RECORD, sizeof record, &record};
        SendToPlayer(state);
        // The encoded bytes need a name of their own: the message holds just a pointer to them,
        // and they must live until SendToPlayer returns.
        std::string bytes = protocol::EncodeText(addresses);
        const COPYDATASTRUCT list{protocol::COPYDATA_SERVER_LIST, DWORD(bytes.size()), bytes.data()};
        SendToPlayer(list);
        return TRUE;
    }
    case protocol::COPYDATA_STATE_FLAGS:
        if (m_app != nullptr && m_app->Services().main != nullptr) m_app->Services().main->GetUserRight(1);
        return TRUE;
    case protocol::COPYDATA_TONE_RESULT: {
        const std::vector<std::wstring> fields = isText ? ChargeFields(text) : std::vector<std::wstring>{};
        // Unlike the cases above, a wrong field count is refused here with FALSE and does not
        // reach the base class.
        if (fields.size() != 4) return FALSE;
        {
            LockedLobby lobby = LockLobby();
            lobby->tone.treble = WideToInt(fields[0]);
            lobby->tone.sex = WideToInt(fields[1]);
            lobby->tone.level = WideToInt(fields[2]);
            lobby->tone.hertz = WideToInt(fields[3]);
            // Set in the same lock as the figures, so a reader that sees the tone as known also
            // sees the complete set.
            lobby->tone.known = 1;
        }
        // Reading the sound file and uploading it wait for a posted message, so the sender gets
        // its answer first.
        PostMessage(UM_LOBBY_TONE_UPLOAD);
        return TRUE;
    }
    default: break;
    }
    return CLobbyPage::OnCopyData(from, data);
}

// LowerShownFigures returns the id of the string whose figure went down, or 0 for none. The
// repaint follows after the lock is released.
void CKarvoMobileDlg::LowerShownFiguresFor(int optType) {
    int changed;
    {
        LockedLobby lobby = LockLobby();
        changed = LowerShownFigures(lobby->account, optType);
    }
    if (changed != 0) RepaintString(changed);
}

BOOL CKarvoMobileDlg::OnChargeSong(const std::wstring& text) {
    {
        LockedLobby lobby = LockLobby();
        lobby->session.lastMessageText = text;
    }
    const std::vector<std::wstring> fields = ChargeFields(text);
    // The text is remembered even when it is malformed. FALSE makes OnCopyData pass the message to
    // the base class.
    if (fields.size() != 2) return FALSE;
    ChargeFeeinParam request;
    request.m_optType = kChargeSong;
    request.m_songId = fields[0];
    request.m_songName = fields[1];
    // The charge waits for an order number, while the figures on the panel go down at once.
    QueueCharge(request);
    LowerShownFiguresFor(kChargeSong);
    return TRUE;
}

BOOL CKarvoMobileDlg::OnChargeRecording(const std::wstring& text) {
    {
        LockedLobby lobby = LockLobby();
        lobby->session.lastMessageText = text;
    }
    const std::vector<std::wstring> fields = ChargeFields(text);
    if (fields.size() < 2) return FALSE;
    // Two fields, or three with an empty last one, have no order number and join the queue. Three
    // with a filled last one are charged straight away. With four or more the extra fields are
    // ignored and the request is queued.
    const std::wstring order = fields.size() == 3 ? fields[2] : std::wstring();
    ChargeFeeinParam request;
    request.m_optType = kChargeRecording;
    request.m_songId = fields[0];
    request.m_songName = fields[1];
    CMainInterface* main = m_app != nullptr ? m_app->Services().main : nullptr;
    if (order.empty()) {
        QueueCharge(request);
    } else {
        // With its own number the request bypasses the queue, so it can't upset the pairing of
        // questions and answers there.
        request.m_orderNo = order;
        {
            LockedLobby lobby = LockLobby();
            lobby->pendingOrderText = order;
        }
        if (main != nullptr) main->KPSChargeOperateUpload(&request);
    }
    LowerShownFiguresFor(kChargeRecording);
    return TRUE;
}

void CKarvoMobileDlg::AskOrderNumber() {
    if (m_app != nullptr && m_app->Services().main != nullptr) m_app->Services().main->KPSGetChargeOrderNo();
}

// One order number is asked at a time, for the oldest request: an answer carries nothing
// that names its request, so numbers asked side by side could pay for each other's songs.
void CKarvoMobileDlg::QueueCharge(const ChargeFeeinParam& request) {
    // The queue length shows whether a question is open. For songs A, B and C in a row, A asks and
    // the others wait; the answer for A then asks for B, and so on. Adding to the queue by another
    // way would break this.
    m_chargeQueue.push_back(request);
    if (m_chargeQueue.size() == 1) AskOrderNumber();
}

// Takes the answer for the oldest request. An answer that finds the queue empty belongs to nothing
// and is dropped.
LRESULT CKarvoMobileDlg::OnChargeOrder(WPARAM wParam, LPARAM) {
    if (m_chargeQueue.empty()) return 0;
    // Copied before the erase, which would leave a reference to the front invalid. The next number
    // is asked for before the null check, so a failed answer doesn't stall the requests behind it.
    ChargeFeeinParam oldest = m_chargeQueue.front();
    m_chargeQueue.erase(m_chargeQueue.begin());
    if (!m_chargeQueue.empty()) AskOrderNumber();
    const auto* orderNo = reinterpret_cast<const std::wstring*>(wParam);
    // No number: its requests all failed, and the oldest request leaves uncharged.
    if (orderNo == nullptr) return 0;
    oldest.m_orderNo = *orderNo;
    // As in OnChargeRecording, only recordings leave their number in the lobby's data. The lock
    // ends with this block, before the service is called.
    if (oldest.m_optType == kChargeRecording) {
        LockedLobby lobby = LockLobby();
        lobby->pendingOrderText = *orderNo;
    }
    if (m_app != nullptr && m_app->Services().main != nullptr) m_app->Services().main->KPSChargeOperateUpload(&oldest);
    return 0;
}

// The links and an open personal page are updated first, whether or not the upload below can take
// place.
LRESULT CKarvoMobileDlg::OnToneUpload(WPARAM, LPARAM) {
    ShowString(kToneLinkString, 1);
    ShowString(kToneTestString, 1);
    if (m_personalPage && m_personalPage->GetSafeHwnd() != nullptr) {
        m_personalPage->ShowString(1053, 0);
        m_personalPage->ShowString(1055, 0);
        m_personalPage->ShowString(1054, 1);
    }
    RedrawRect(nullptr);
    const std::optional<std::string> sound = detail::ReadSmallFile(karvo::WideToUtf8(ProgramPath(kToneFile)), kToneFileCap);
    // Without the sound file or the service the result stays on this machine: the window shows it,
    // and nothing is uploaded.
    if (!sound || m_app == nullptr || m_app->Services().main == nullptr) return 0;
    ToneState tone;
    {
        LockedLobby lobby = LockLobby();
        tone = lobby->tone;
    }
    const std::wstring hertz = std::to_wstring(tone.hertz);
    // The service gets the level counted from the other end: 5, the highest name in LevelName,
    // becomes 1, and 1 becomes 5. The level came from the player's text and may be any int, so the
    // sum is done in long long and capped; the lowest int would give 2147483654, which doesn't
    // fit.
    const int fromTop = static_cast<int>(std::min<long long>(std::llabs(6LL - tone.level), INT_MAX));
    m_app->Services().main->SaveUserTone(fromTop, hertz.c_str(), tone.sex, sound->data(),
                                         static_cast<int>(sound->size()), tone.treble);
    return 0;
}

}  // namespace lobby
