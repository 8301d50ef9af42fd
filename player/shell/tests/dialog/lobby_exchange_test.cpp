// The lobby's copy-data codes at the real main dialog with the player's lobby link: every
// code with a good, a short, an odd and an unterminated payload, and what follows in the
// dialog, the application and the windows it tells. Windows of the test stand for the
// lobby, the recharge dialog, the audition and the charge confirmation.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "karvo/copydata_protocol.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "neighbour_doubles.h"
#include "player/audio_device_config.h"
#include "player/engine_play_state.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/login_windows_impl.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/modal_window.h"
#include "player/player_lobby_link.h"
#include "support/kvwin_test_support.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace {

namespace copydata = karvo::copydata;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

// The play queue's current entry as the test sets it.
struct Entry {
    // Stays empty until a test sets it, which is how the view reports that there is no kind to
    // give.
    std::optional<int> kind;
    HWND audition = nullptr;
    HWND charge = nullptr;
};
// The view is installed once for the whole suite and reads this object at each question, so a test
// changes the answers by assigning here. SetUp resets it, so no window handle of an earlier test
// is left behind.
Entry g_entry;

class EntryView : public player::CurrentEntryView {
public:
    std::optional<int> Kind() override { return g_entry.kind; }
    HWND AuditionWindow() override { return g_entry.audition; }
    HWND ChargeDialogWindow() override { return g_entry.charge; }
};

// The recharge dialog while it runs: a test window.
class RechargeWindow : public player::ModalWindow {
public:
    explicit RechargeWindow(HWND window) : m_window(window) {}
    // Returns at once: the tests need only an object whose window can be told something, not a
    // running modal loop.
    INT_PTR DoModal() override { return IDCANCEL; }
    HWND GetSafeHwnd() const override { return m_window; }

private:
    HWND m_window;
};

// The dialog, with the quit and the pause kept as messages: a real quit would end the
// test's own loops.
class LinkedDialog : public CKarvonaPlayerDlg {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // These two are logged with their wParam and never reach the base class. The tests tell
        // the sources of a quit apart by that wParam: 0 after the lobby's codes, 1 after a
        // cancelled login.
        if (message == UM_QUIT_PLAYER || message == UM_PAUSE_RESUME) {
            m_kept.emplace_back(message, wParam);
            return 0;
        }
        return CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, WPARAM>> m_kept;
};

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }
std::string Int32(int32_t value) { return Bytes(&value, sizeof(value)); }
std::string Utf16(const std::wstring& text) { return karvo::WideToUtf16Le(text); }

// Keeps one real dialog per test between the lobby window and the three windows it may tell. A
// test sends bytes with Send, then reads the effect from the dialog's and application's fields,
// from the windows' logs through Told, or from m_lobbyCodes and m_notices. The neighbours and the
// engine are set up once for the suite; windows and dialog are made anew for each test.
class LobbyExchange : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dialogtest::InstallDoubles();
        // The link and the login windows under test are the player's own; only the view of the
        // current entry behind the link belongs to the test.
        player::Neighbours link;
        link.lobbyLink = player::NewPlayerLobbyLink(std::make_unique<EntryView>());
        link.loginWindows = player::NewPlayerLoginWindows();
        player::InstallNeighbours(std::move(link));
        ::setenv("KARVONA_AUDIO", "null", 1);
        ASSERT_GE(KarvoOpenW(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/Halvern-Lite.dat").c_str()), 0);
    }

    // The skin and the lobby window come before the dialog, so both are there while it starts. The
    // codes are cleared as the last step, so whatever the dialog tells the lobby during its start
    // isn't counted in a test.
    void SetUp() override {
        g_entry = {};
        ASSERT_TRUE(dialogtest::PrepareSkin(m_app));
        ASSERT_TRUE(dialogtest::OpenLobbyWindow(m_lobby, m_lobbyCodes));
        for (RecordingWnd* window : {&m_audition, &m_recharge, &m_charge})
            ASSERT_TRUE(window->CreateEx(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr));
        // The confirmation reads the order text during the send, as the real one does.
        m_charge.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
            // The text is copied into a string at once, because the pointer in lParam need not
            // stay valid after the send returns.
            if (message == UM_CHARGE_NOTICE)
                m_notices.emplace_back(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
            return false;
        });
        m_dialog = std::make_unique<LinkedDialog>();
        ASSERT_TRUE(m_dialog->Create(kMainDialogTemplate, nullptr));
        // Waits for the dialog to become enabled before a test sends it anything.
        ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsWindowEnabled(); }));
        PumpFor(20);
        m_lobbyCodes.clear();
    }

    // The dialog goes first, while the lobby window still exists. Stopping the engine takes a
    // while to show in its state, so the loop is pumped until it no longer plays and the next test
    // doesn't start over a running song.
    void TearDown() override {
        m_dialog.reset();
        m_lobby.DestroyWindow();
        KarvoStop();
        PumpUntil([] { return KarvoGetPlayState() != player::kEnginePlaying; });
        PumpFor(20);
    }

    // The code as the lobby sends it; cbData is the bytes' size, and no data is a null pointer.
    LRESULT Send(ULONG_PTR code, const std::string& bytes) {
        // The structure wants a pointer to non-const data, hence the cast. SendMessage returns
        // only after the dialog has handled the code, so the bytes outlive their use.
        COPYDATASTRUCT data{code, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : const_cast<char*>(bytes.data())};
        const LRESULT result = m_dialog->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        // Messages the dialog posted while handling the code are delivered here, so the caller can
        // check their effects right away.
        PumpFor(20);
        return result;
    }

    // Gives the application's own messages, those from WM_USER up, and leaves out system messages.
    // The log is emptied with it, so a second call reports only what came in between.
    std::vector<kvwin::test::Seen> Told(RecordingWnd& window) {
        std::vector<kvwin::test::Seen> seen;
        for (const kvwin::test::Seen& each : window.Log())
            if (each.message >= WM_USER) seen.push_back(each);
        window.Log().clear();
        return seen;
    }

    CKarvonaPlayerApp m_app;
    RecordingWnd m_lobby;
    // Codes the dialog sends to the lobby window, in order.
    std::vector<ULONG_PTR> m_lobbyCodes;
    RecordingWnd m_audition;
    RecordingWnd m_recharge;
    RecordingWnd m_charge;
    // The number and the order text of each charge notice the confirmation window got.
    std::vector<std::pair<int, std::wstring>> m_notices;
    std::unique_ptr<LinkedDialog> m_dialog;
};

// The cases run in order on one dialog, so a refused record shows as the value of the case before:
// the camera stays 3 and the level 12 once they were set.
TEST_F(LobbyExchange, FixedRecordsAreTakenOnlyWhole) {
    struct Case {
        const char* what;
        ULONG_PTR code;
        std::string bytes;
        int camera;
        int32_t level;   // the account record's level afterwards
    };
    copydata::AccountStateRecord account{};
    account.level = 12;
    copydata::PutTextField(account.balance, std::size(account.balance), L"12.50");
    const std::string record = Bytes(&account, sizeof(account));
    // The camera number takes its first four bytes and ignores more, so 3 followed by "xyz" gives
    // 3. The account record must have its exact size: one byte more and the level stays 0.
    const Case cases[] = {
        {"camera", copydata::COPYDATA_VIDEO_DEVICE, Int32(2), 2, 0},
        {"camera with more bytes", copydata::COPYDATA_VIDEO_DEVICE, Int32(3) + "xyz", 3, 0},
        {"camera short", copydata::COPYDATA_VIDEO_DEVICE, "\x07\x00\x00", 3, 0},
        {"camera without data", copydata::COPYDATA_VIDEO_DEVICE, "", 3, 0},
        {"account short", copydata::COPYDATA_STATE_RECORD, record.substr(0, 87), 3, 0},
        {"account long", copydata::COPYDATA_STATE_RECORD, record + "x", 3, 0},
        {"account", copydata::COPYDATA_STATE_RECORD, record, 3, 12},
        {"account without data", copydata::COPYDATA_STATE_RECORD, "", 3, 12},
        {"a code nobody sends", 12345, record, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is 0 for taken, refused and unknown codes alike, so only the fields show what
        // was accepted.
        EXPECT_EQ(Send(c.code, c.bytes), 0);
        EXPECT_EQ(m_dialog->m_nCameraIndex, c.camera);
        EXPECT_EQ(m_app.m_accountState.level, c.level);
    }
    // The balance is still there after the null and unknown payloads that followed the good
    // record.
    EXPECT_EQ(copydata::GetTextField(m_app.m_accountState.balance, 26), L"12.50");
    EXPECT_TRUE(m_lobbyCodes.empty());
}

// Covers who hears of new flags. With the player paused and the recharge dialog open, that dialog
// is told; otherwise a pending charge request sends the answer to the audition window. With
// neither, the flags are only stored.
TEST_F(LobbyExchange, TheAccountFlagsGoToTheDialogThatAskedForThem) {
    std::ifstream file(PLAYER_DEMO_SONG, std::ios::binary);
    const std::string song((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(song.empty());
    RechargeWindow recharge(m_recharge.GetSafeHwnd());
    g_entry.audition = m_audition.GetSafeHwnd();
    // Packs four numbers in the record's order; the 15 bytes the short case keeps of them are too
    // few and change nothing.
    auto flags = [](int32_t vod, int32_t upload, int32_t vodCoins, int32_t uploadCoins) {
        const copydata::StateFlagsRecord record{vod, upload, vodCoins, uploadCoins};
        return Bytes(&record, sizeof(record));
    };
    // One payload with the state it meets and what must follow. A message of 0 means that window
    // is told nothing, and requestAfter is the charge request left when the code has been handled.
    struct Case {
        const char* what;
        std::string bytes;
        bool paused;
        bool rechargeOpen;
        int chargeRequest;
        std::array<int, 4> flags;
        UINT toRecharge;       // message with its wParam, 0 none
        WPARAM rechargeWParam;
        UINT toAudition;
        WPARAM auditionWParam;
        int requestAfter;
    };
    // Stored flags become 0 or 1, so 5 and 7 both count as 1. The recharge dialog gets the third
    // flag; the audition gets the fourth for request 1 and the second for request 2. So flags 0,
    // 1, 0, 0 with request 2 send it a 1. Telling the audition clears the request, while telling
    // the recharge dialog leaves it as it was.
    const Case cases[] = {
        {"flags only", flags(0, 5, 0, 0), false, false, 0, {0, 1, 0, 0}, 0, 0, 0, 0, 0},
        {"short", flags(1, 1, 1, 1).substr(0, 15), false, false, 1, {0, 1, 0, 0}, 0, 0, 0, 0, 1},
        {"the recording's first question", flags(0, 0, 0, 7), false, false, 1, {0, 0, 0, 1}, 0, 0,
         UM_RECORD_BALANCE_STATE, 1, 0},
        {"its second question, nothing to charge", flags(1, 0, 1, 0), false, false, 2, {1, 0, 1, 0}, 0, 0,
         UM_RECORD_BALANCE_STATE2, 0, 0},
        {"paused with the recharge open", flags(0, 0, 1, 0) + "more", true, true, 1, {0, 0, 1, 0}, UM_RECHARGE_STATE, 1,
         0, 0, 1},
        {"paused, no coins", flags(1, 1, 0, 1), true, true, 0, {1, 1, 0, 1}, UM_RECHARGE_STATE, 0, 0, 0, 0},
        {"paused without the recharge", flags(0, 1, 0, 0), true, false, 2, {0, 1, 0, 0}, 0, 0, UM_RECORD_BALANCE_STATE2,
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The engine keeps its state from one case to the next, so it is moved only when the case
        // needs another one. Both pausing and stopping are waited for, since the dialog's choice
        // of window depends on the state it finds.
        if (c.paused && KarvoGetPlayState() != player::kEnginePaused) {
            KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size()));
            KarvoPauseStop();
            ASSERT_TRUE(PumpUntil([] { return KarvoGetPlayState() == player::kEnginePaused; }));
        }
        if (!c.paused && KarvoGetPlayState() != player::kEngineStopped) {
            KarvoStop();
            ASSERT_TRUE(PumpUntil([] { return KarvoGetPlayState() == player::kEngineStopped; }));
        }
        m_dialog->m_pRechargeDlg = c.rechargeOpen ? &recharge : nullptr;
        m_dialog->m_nChargeRequest = c.chargeRequest;
        Send(copydata::COPYDATA_STATE_FLAGS, c.bytes);
        EXPECT_EQ(m_dialog->m_accountFlags, c.flags);
        // Both logs are read once and kept, because reading empties them.
        const auto toRecharge = Told(m_recharge);
        const auto toAudition = Told(m_audition);
        ASSERT_EQ(toRecharge.size(), c.toRecharge != 0 ? 1u : 0u);
        if (c.toRecharge != 0) {
            EXPECT_EQ(toRecharge[0].message, c.toRecharge);
            EXPECT_EQ(toRecharge[0].wParam, c.rechargeWParam);
        }
        ASSERT_EQ(toAudition.size(), c.toAudition != 0 ? 1u : 0u);
        if (c.toAudition != 0) {
            EXPECT_EQ(toAudition[0].message, c.toAudition);
            EXPECT_EQ(toAudition[0].wParam, c.auditionWParam);
        }
        EXPECT_EQ(m_dialog->m_nChargeRequest, c.requestAfter);
    }
    // The recharge object is local to this test, so the dialog must let go of its address before
    // the test ends.
    m_dialog->m_pRechargeDlg = nullptr;
}

TEST_F(LobbyExchange, TextsAreReadWithinTheirDataWhetherEndedOrNot) {
    // Answers the message boxes with this caption; without it the send would stay in the box.
    // Texts gives only what came since the last call, so the two empty cases expect one text each.
    dialogtest::BoxAnswerer boxes(L"KarvonaPlayer");
    std::wstring thirteen;
    for (int i = 1; i <= 14; ++i) thirteen += L"http://a" + std::to_wstring(i) + (i < 14 ? L"," : L"");
    struct Case {
        const char* what;
        std::string bytes;
        LRESULT result;
        std::array<const wchar_t*, 4> first;   // addresses 1 to 3 and 13 afterwards
        std::vector<std::wstring> boxes;
    };
    // The cases build on each other, since a shorter list replaces only as many addresses as it
    // brings: after x1,x2,x3 the list u1,u2 leaves x3 in third place, and a13 from the first case
    // stays to the end. A zero or a lone surrogate ends the text, so z2 and s3 never arrive. An
    // empty or missing text changes no address and shows a box instead.
    const Case cases[] = {
        {"fourteen addresses", copydata::EncodeText(thirteen), 0, {L"http://a1", L"http://a2", L"http://a3", L"http://a13"}, {}},
        {"three", copydata::EncodeText(L"x1,x2,x3"), 0, {L"x1", L"x2", L"x3", L"http://a13"}, {}},
        {"without the ending zero", Utf16(L"u1,u2"), 0, {L"u1", L"u2", L"x3", L"http://a13"}, {}},
        {"an odd last byte", Utf16(L"o1") + "\x41", 0, {L"o1", L"u2", L"x3", L"http://a13"}, {}},
        {"a zero inside", Utf16(L"z1") + std::string(2, '\0') + Utf16(L"z2,z3"), 0, {L"z1", L"u2", L"x3", L"http://a13"}, {}},
        {"a lone surrogate ends it", Utf16(L"s1,s2") + std::string("\x00\xD8", 2) + Utf16(L",s3"), 0, {L"s1", L"s2", L"x3", L"http://a13"}, {}},
        {"empty", copydata::EncodeText(L""), 0, {L"s1", L"s2", L"x3", L"http://a13"}, {L"获取网络地址失败"}},
        {"no data", "", 0, {L"s1", L"s2", L"x3", L"http://a13"}, {L"获取网络地址失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(copydata::COPYDATA_SERVER_LIST, c.bytes), c.result);
        EXPECT_EQ(m_app.m_serviceAddresses[0], c.first[0]);
        EXPECT_EQ(m_app.m_serviceAddresses[1], c.first[1]);
        EXPECT_EQ(m_app.m_serviceAddresses[2], c.first[2]);
        EXPECT_EQ(m_app.m_serviceAddresses[12], c.first[3]);
        EXPECT_EQ(boxes.Texts(), c.boxes);
    }

    // From here on the current entry has a confirmation window, so charge results have somebody to
    // go to.
    g_entry.charge = m_charge.GetSafeHwnd();
    struct Notice {
        const char* what;
        std::string bytes;
        std::vector<std::pair<int, std::wstring>> notices;
    };
    // The payload is a four-byte number and then the order text, which may be absent: four bytes
    // alone give an empty order. A field of 14 keeps 13 characters and the ending zero, so
    // A-123456789012345 arrives as A-12345678901. An odd byte at the end is dropped, and three
    // bytes are too few for the number, so no notice follows.
    const Notice notices[] = {
        {"an order", Int32(3) + copydata::EncodeText(L"ORDER-77"), {{3, L"ORDER-77"}}},
        {"as the lobby fills it", [] {
             copydata::ChargeResultRecord record{-6, {}};
             copydata::PutTextField(record.order, 14, L"A-123456789012345");
             return Bytes(&record, sizeof(record));
         }(), {{-6, L"A-12345678901"}}},
        {"charged", Int32(0), {{0, L""}}},
        {"without the ending zero", Int32(5) + Utf16(L"ABCDE"), {{5, L"ABCDE"}}},
        {"an odd last byte", Int32(5) + Utf16(L"A") + "B", {{5, L"A"}}},
        {"short", "\x01\x02\x03", {}},
    };
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.what);
        m_notices.clear();
        Send(copydata::COPYDATA_CHARGE_RESULT, n.bytes);
        EXPECT_EQ(m_notices, n.notices);
    }
    g_entry.charge = nullptr;
    m_notices.clear();
    Send(copydata::COPYDATA_CHARGE_RESULT, Int32(3) + copydata::EncodeText(L"ORDER-77"));
    EXPECT_TRUE(m_notices.empty()) << "no entry with a confirmation: nobody to tell";
}

TEST_F(LobbyExchange, ADeviceChoiceSelectsTheRecordingDevicesSettings) {
    TempFolder folder;
    // The settings' paths are relative, so the test works from its own folder. The current folder
    // belongs to the whole process and is put back at the end.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::filesystem::create_directories("Data/AppSets");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the choices are registered below.
    std::ofstream("Data/AppSets/AudioDeviceConfig.xml")
        << "<?xml version='1.0' encoding='UTF-8'?>\n<element CurSel=\"AudioDefConfig\" Def=\"AudioDefConfig\">"
           "<Item Name=\"AudioDefConfig\" Path=\".\\Data\\AppSets\\AudioDefConfig.xml\"/>"
           "<Item Name=\"Line In\" Path=\".\\Data\\AppSets\\LineIn.xml\"/>"
           "<Item Name=\"USB Mic\" Path=\".\\Data\\AppSets\\UsbMic.xml\"/></element>\n";
    RegisterAudioChoices(m_app.m_sets);
    AudioDeviceConfig* choices = m_app.GetAudioDeviceConfig();
    ASSERT_NE(choices, nullptr);
    // Only the recording device differs between the cases; the playing device keeps a name that
    // matches none of the settings.
    auto record = [](const std::wstring& input) {
        copydata::DeviceChoiceRecord devices{};
        devices.recMark = 1;
        copydata::PutTextField(devices.playName, 128, L"Karvo Test Speakers");
        copydata::PutTextField(devices.recName, 128, input);
        return Bytes(&devices, sizeof(devices));
    };
    struct Case {
        const char* what;
        ULONG_PTR code;
        std::string bytes;
        const wchar_t* selected;
    };
    // Both codes select in the same way. A name counts when it contains the name of a setting, so
    // "线路输入 Line In 2" selects "Line In". The whole record has 528 bytes; with 527, or without
    // data, the selection stays. A whole record with an unknown device falls back to the file's
    // Def entry.
    const Case cases[] = {
        {"the device's own settings", copydata::COPYDATA_DEVICE_OK, record(L"USB Mic"), L"USB Mic"},
        {"settings named in the device's name", copydata::COPYDATA_DEVICE_ERROR, record(L"线路输入 Line In 2"), L"Line In"},
        {"a record one byte short", copydata::COPYDATA_DEVICE_OK, record(L"USB Mic").substr(0, 527), L"Line In"},
        {"no data", copydata::COPYDATA_DEVICE_ERROR, "", L"Line In"},
        {"no settings of its own", copydata::COPYDATA_DEVICE_OK, record(L"Bluetooth Headset"), L"AudioDefConfig"},
    };
    g_entry.kind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(c.code, c.bytes), 0);
        EXPECT_EQ(choices->CurSel(), c.selected);
    }
    // Choosing a device neither pauses nor quits the player, even with a current entry.
    EXPECT_TRUE(m_dialog->m_kept.empty());
    std::filesystem::current_path(old);
}

TEST_F(LobbyExchange, TheQuitIsPostedWhateverItsText) {
    EXPECT_EQ(Send(copydata::COPYDATA_QUIT, copydata::EncodeText(L"ClosePlayer")), 0);
    EXPECT_EQ(Send(copydata::COPYDATA_QUIT, ""), 0);
    EXPECT_EQ(m_dialog->m_kept, (std::vector<std::pair<UINT, WPARAM>>{{UM_QUIT_PLAYER, 0}, {UM_QUIT_PLAYER, 0}}));
    EXPECT_TRUE(m_lobbyCodes.empty());
}

TEST_F(LobbyExchange, ALostNetworkIsToldPausesQuitsAndAnswersTheLobbyOnce) {
    dialogtest::BoxAnswerer boxes(L"KarvonaPlayer");
    EXPECT_EQ(Send(copydata::COPYDATA_NET_LOST, ""), 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"网络连接中断，请重新登录"});
    // The pause comes before the quit, and both come from the one code.
    EXPECT_EQ(m_dialog->m_kept, (std::vector<std::pair<UINT, WPARAM>>{{UM_PAUSE_RESUME, 0}, {UM_QUIT_PLAYER, 0}}));
    // The lobby gets the same code back as its answer.
    EXPECT_EQ(m_lobbyCodes, std::vector<ULONG_PTR>{copydata::COPYDATA_NET_LOST});

    // A second notice of the same loss shows no box and sends no further answer.
    Send(copydata::COPYDATA_NET_LOST, "");
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(m_lobbyCodes.size(), 1u);
}

// Nothing of the player posts these two; the main dialog answers them with the login dialog.
TEST_F(LobbyExchange, TheLoginMessagesOpenThePlayersOwnLogin) {
    // Fills the login fields so that their clearing can be seen.
    m_app.m_bLoggedIn = 1;
    m_app.m_strLoginUser = L"member7";
    m_app.m_strLoginPassword = L"secret";
    m_app.m_strLoginTicket = L"T-1";
    m_dialog->SendMessage(UM_RESET_LOGIN);
    EXPECT_EQ(m_app.m_bLoggedIn, 0);
    EXPECT_TRUE(m_app.m_strLoginUser.empty() && m_app.m_strLoginPassword.empty() && m_app.m_strLoginTicket.empty());
    // The page is held through a base pointer; the cast proves that it is the login dialog.
    auto* kept = dynamic_cast<CLoginDlg*>(m_dialog->m_pPopupPage.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsWindowVisible());
    // Hidden first, so that the second message has something to show again and the same object can
    // be told from a new one.
    kept->ShowWindow(SW_HIDE);
    m_dialog->SendMessage(UM_RESET_LOGIN);
    EXPECT_EQ(m_dialog->m_pPopupPage.get(), kept) << "the dialog kept is shown again";
    EXPECT_TRUE(kept->IsWindowVisible());
    m_dialog->m_pPopupPage.reset();

    // Run modally and cancelled: the player is asked to quit.
    QTimer cancel;
    // UM_SHOW_LOGIN doesn't return until the login is closed, so the cancel has to come from a
    // timer running inside its loop. The login is found as the parent of the focused control;
    // until the focus has moved there, a tick does nothing.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        const HWND focus = ::GetFocus();
        const HWND login = focus != nullptr ? ::GetParent(focus) : nullptr;
        if (login != nullptr && login != m_dialog->GetSafeHwnd())
            ::PostMessage(login, WM_COMMAND, MAKEWPARAM(kLoginCancel, BN_CLICKED), 0);
    });
    cancel.start(20);
    m_dialog->SendMessage(UM_SHOW_LOGIN);
    cancel.stop();
    PumpFor(30);
    // The quit carries 1 here, unlike the 0 of the lobby's quit.
    EXPECT_EQ(m_dialog->m_kept, (std::vector<std::pair<UINT, WPARAM>>{{UM_QUIT_PLAYER, 1}}));
}

}  // namespace
