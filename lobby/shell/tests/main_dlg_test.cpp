// The main window offscreen: the member panel a gold and a plain member see, the
// signature label, the player's copy-data messages, and the device changes it reports.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog_templates.h"
#include "karvo/audio/wave_devices.h"
#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "kvwin/devices.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/posted_texts.h"
#include "support/lobby_window_fixture.h"
#include "support/pixels.h"

namespace {

namespace protocol = karvo::copydata;
using lobby::CKarvoMobileDlg;
using lobby::LockLobby;
using lobby::test::LobbyWindowTest;
using uikit::test::PixelAt;
using uikit::test::Settle;

// The colours the panel draws its figures in.
constexpr unsigned kFigureColor = 0xFF3E799E;
constexpr unsigned kMoneyColor = 0xFFFF5400;

// Holds the window in a pointer so that a test can close it and open another; anything the window
// should find in the lobby state is set before it opens.
class MainWindowTest : public LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        lobby::RegisterLobbyTemplates();
    }
    void TearDown() override {
        // The window goes before the base fixture takes down what it stands on.
        m_main.reset();
        LobbyWindowTest::TearDown();
    }

    void OpenMainWindow() {
        m_main = std::make_unique<CKarvoMobileDlg>();
        ASSERT_TRUE(m_main->Create(lobby::IDD_KARVOMOBILE_DIALOG, nullptr));
        m_main->ShowWindow(SW_SHOW);
        Settle(100);
    }
    // Reads the picture the window draws into, not the screen. The pointer belongs to the window
    // and ends with m_main.
    const QImage* Panel() const { return m_main->MemoryImage().GetImage(); }
    // Where the panel draws a figure: beside its label, moved right.
    QRect Beside(int resId, int dx, int width = 60) const {
        // The rectangle is taken from the label's own place in the window definition, so it
        // follows a moved label. With dx 45, a label at left 100 gives the strip from 145, 60 wide
        // and 18 high.
        const UIStringDef* label = m_main->FindString(resId);
        // EXPECT and not ASSERT, since ASSERT can be used only in functions that return nothing;
        // the empty rectangle below ends the search instead.
        EXPECT_NE(label, nullptr) << resId;
        if (label == nullptr) return QRect();
        return QRect(label->rect.left + dx, label->rect.top, width, 18);
    }
    LRESULT CopyData(ULONG_PTR code, const std::string& bytes) {
        // An empty string becomes a null pointer with size 0, the form of a message without data.
        // SendMessage returns after the handling, so the record and the bytes need to live only
        // for this call.
        COPYDATASTRUCT data{code, DWORD(bytes.size()), bytes.empty() ? nullptr : const_cast<char*>(bytes.data())};
        return m_main->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    std::unique_ptr<CKarvoMobileDlg> m_main;
};

// Both kinds of member get the same figures, so one missing from the panel is due to goldMic and
// not to an empty field.
lobby::LobbyAccount Account(bool gold) {
    lobby::LobbyAccount account;
    account.goldMic = gold ? 1 : 0;
    account.nickname.text = L"小明";
    account.level = 7;
    account.experience = 340;
    account.uploadedVideoCount = 4;
    account.reviewCount = 9;
    account.freeSongsLeft = 3;
    account.freeRecordingsLeft = 1;
    account.periodText = L"2012.03.01-2012.03.31";
    account.balance = L"12.5";
    account.dueDate = L"2013-03-01";
    account.payType = L"null";
    return account;
}

TEST_F(MainWindowTest, AGoldMemberSeesLevelExperienceAndMembershipAndAPlainMemberDoesNot) {
    for (const bool gold : {true, false}) {
        SCOPED_TRACE(gold ? "gold" : "plain");
        {
            // The lock is given back at the end of this block, before the window opens and reads
            // the same state.
            auto lobby = LockLobby();
            lobby->account = Account(gold);
            lobby->tone = lobby::ToneState{1, 1, 3, 220, 5};
        }
        OpenMainWindow();
        // Tells the window that the account changed, so the panel is drawn from the figures set
        // above.
        m_main->SendMessage(lobby::UM_LOBBY_USER_DATA);
        Settle(100);
        const QImage* panel = Panel();
        ASSERT_NE(panel, nullptr);
        // Figures every member sees.
        EXPECT_GT(kvgdi::test::CountNear(*panel, Beside(lobby::kVideoCountString, 45), kFigureColor), 0);
        EXPECT_GT(kvgdi::test::CountNear(*panel, Beside(lobby::kReviewCountString, 45), kFigureColor), 0);
        EXPECT_GT(kvgdi::test::CountNear(*panel, Beside(lobby::kFreeSongsString, 105), kFigureColor), 0);
        EXPECT_GT(kvgdi::test::CountNear(*panel, Beside(lobby::kFreeRecordingsString, 105), kFigureColor), 0);
        // The period and the tone are checked only for ink that differs from the panel's ground,
        // not for a given colour; the period's strip is wider because it holds two dates.
        EXPECT_GT(kvgdi::test::InkCount(*panel, Beside(lobby::kPeriodString, 58, 130), lobby::test::kPanelGround), 0);
        EXPECT_GT(kvgdi::test::CountNear(*panel, Beside(lobby::kBalanceString, 88), kMoneyColor), 0);
        EXPECT_GT(kvgdi::test::InkCount(*panel, QRect(40, 170, 120, 18), lobby::test::kPanelGround), 0);   // the tone
        // Figures of gold microphone members, and their labels.
        const int goldOnly[][2] = {{lobby::kLevelString, 45}, {lobby::kExperienceString, 45}, {lobby::kGoldMicString, 98},
                                   {lobby::kDueDateString, 65}, {lobby::kPayTypeString, 65}};
        for (const auto& [resId, dx] : goldOnly) {
            SCOPED_TRACE(resId);
            // Compares "has ink" with gold, so the test fails both when a gold member's figure is
            // absent and when a plain member's strip is not blank.
            EXPECT_EQ(kvgdi::test::InkCount(*panel, Beside(resId, dx), lobby::test::kPanelGround) > 0, gold);
            EXPECT_EQ(m_main->FindString(resId)->shown, gold ? 1 : 0);
        }
        // One pixel inside the microphone picture tells which of the two pictures was drawn.
        EXPECT_EQ(PixelAt(panel, 56, 210), gold ? lobby::test::kGoldMicColor : lobby::test::kPlainMicColor);
        // Closes this window before the next round builds its own; the assignment in
        // OpenMainWindow alone would make the new one while the old still existed.
        m_main.reset();
    }
}

TEST_F(MainWindowTest, ASignatureWiderThanItsLabelShowsItsBeginning) {
    OpenMainWindow();
    m_main->SetSignatureText(L"短");
    EXPECT_EQ(m_main->SignatureLabelText(), L"短");
    const std::wstring wide(60, L'唱');
    m_main->SetSignatureText(wide);
    const std::wstring shown = m_main->SignatureLabelText();
    // Needed before the lines below, where size() - 3 on a shorter text would wrap round to a huge
    // position.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    EXPECT_LT(shown.size(), wide.size());
    // What stands before the dots must be the unchanged beginning of the signature, however many
    // characters the font lets in.
    EXPECT_EQ(shown.substr(0, shown.size() - 3), wide.substr(0, shown.size() - 3));

    // A signature posted by the network handlers arrives through its copy.
    m_main->SendMessage(lobby::UM_LOBBY_SIGNATURE, lobby::DepositPostedText(L""));
    // An empty signature is shown as the standing text and not as a blank label.
    EXPECT_EQ(m_main->SignatureLabelText(), lobby::kNoSignature);
}

// The rows share one account and run in order, so each expected figure is the total after that
// row. Free songs go from 2 to 1 at the first row and stay, as every later song message is
// refused; the free recording goes only at the row with the trailing comma, whose empty last field
// does not count.
TEST_F(MainWindowTest, CopyDataIsTakenOnlyWithItsFieldsAndWholeTexts) {
    OpenMainWindow();
    {
        auto lobby = LockLobby();
        lobby->account.freeSongsLeft = 2;
        lobby->account.freeRecordingsLeft = 1;
        lobby->account.balance = L"1";
    }
    // Three two-byte units, "5,1", with no zero unit after them. An octal escape takes at most
    // three digits, so \0001 is a zero byte followed by the digit 1.
    const std::string unterminated("5\0,\0001\0", 6);
    const struct {
        const char* name;
        ULONG_PTR code;
        std::string bytes;
        // A refused message returns 0 and must leave the counts and the tone untouched.
        LRESULT handled;
        int freeSongs;
        int freeRecordings;
        int toneKnown;
    } cases[] = {
        {"song charge", protocol::COPYDATA_CHARGE_SONG, protocol::EncodeText(L"S1,song"), TRUE, 1, 1, 0},
        {"song charge with three fields", protocol::COPYDATA_CHARGE_SONG, protocol::EncodeText(L"S1,song,x"), 0, 1, 1, 0},
        {"song charge of odd size", protocol::COPYDATA_CHARGE_SONG, protocol::EncodeText(L"S1,song") + "x", 0, 1, 1, 0},
        {"recording of one field", protocol::COPYDATA_CHARGE_RECORDING, protocol::EncodeText(L"R1"), 0, 1, 1, 0},
        {"recording ending in a comma", protocol::COPYDATA_CHARGE_RECORDING, protocol::EncodeText(L"R1,rec,"), TRUE, 1, 0, 0},
        {"tone of three fields", protocol::COPYDATA_TONE_RESULT, protocol::EncodeText(L"5,1,3"), 0, 1, 0, 0},
        {"tone unterminated", protocol::COPYDATA_TONE_RESULT, unterminated, 0, 1, 0, 0},
        {"tone", protocol::COPYDATA_TONE_RESULT, protocol::EncodeText(L"5,1,3,220"), TRUE, 1, 0, 1},
        {"no data", protocol::COPYDATA_CHARGE_SONG, "", 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopyData(c.code, c.bytes), c.handled);
        // Locked only after the message has been handled, since the handler works on the same
        // state, and released at the end of each round.
        auto lobby = LockLobby();
        EXPECT_EQ(lobby->account.freeSongsLeft, c.freeSongs);
        EXPECT_EQ(lobby->account.freeRecordingsLeft, c.freeRecordings);
        EXPECT_EQ(lobby->tone.known, c.toneKnown);
    }
    auto lobby = LockLobby();
    // The fields of "5,1,3,220" arrive in the order treble, sex, level, hertz.
    EXPECT_EQ(lobby->tone.treble, 5);
    EXPECT_EQ(lobby->tone.sex, 1);
    EXPECT_EQ(lobby->tone.level, 3);
    EXPECT_EQ(lobby->tone.hertz, 220);
    // The refused tone messages, the good one and the empty song charge all came after this text,
    // and none of them replaced it.
    EXPECT_EQ(lobby->session.lastMessageText, L"R1,rec,");   // a charge text is kept, whatever its fields
}

// Being ready brings two messages, the record first and then the addresses; a change of the
// account brings the record alone.
TEST_F(MainWindowTest, ThePlayerHearsItsRecordAndTheAddressesWhenReadyAndTheRecordWithEveryAccount) {
    // The player's window is opened first, so that there is one to receive what the main window
    // sends.
    OpenPlayerWindow();
    OpenMainWindow();
    {
        auto lobby = LockLobby();
        lobby->stateRecord.level = 4;
        protocol::PutTextField(lobby->stateRecord.balance, 26, L"8.8");
    }
    EXPECT_EQ(CopyData(protocol::COPYDATA_PLAYER_READY, ""), TRUE);
    ASSERT_EQ(PlayerMessages().size(), 2u);
    EXPECT_EQ(PlayerMessages()[0].code, protocol::COPYDATA_STATE_RECORD);
    ASSERT_EQ(PlayerMessages()[0].bytes.size(), 88u);
    // The level is a four-byte number at offset 4, low byte first.
    EXPECT_EQ(PlayerMessages()[0].bytes.substr(4, 4), std::string("\4\0\0\0", 4));
    // The balance starts at offset 32 in two-byte units: "8.8" and its zero unit make 8 bytes.
    EXPECT_EQ(PlayerMessages()[0].bytes.substr(32, 8), std::string("8\0.\0" "8\0\0\0", 8));
    EXPECT_EQ(PlayerMessages()[1].code, protocol::COPYDATA_SERVER_LIST);
    m_main->SendMessage(lobby::UM_LOBBY_USER_DATA);
    ASSERT_EQ(PlayerMessages().size(), 3u);
    EXPECT_EQ(PlayerMessages()[2].code, protocol::COPYDATA_STATE_RECORD);
}

// Compares the record byte for byte, so the order and width of its fields are fixed here; the
// player reads the same bytes.
TEST_F(MainWindowTest, TheDeviceRecordCutsLongNamesWithoutSplittingACharacter) {
    OpenPlayerWindow();
    OpenMainWindow();
    // SendDeviceChoice sends only while a change is pending, so one is marked by hand here.
    m_main->Devices().m_arrivalPending = true;
    const std::wstring longName = std::wstring(126, L'x') + L"\U0001F3A4";   // the pair would need units 127 and 128
    // The long name is 128 units, and its field of 128 must keep one for the terminator. A cut at
    // 127 would leave half of the pair, so the whole character is dropped and 126 units remain.
    m_main->SendDeviceChoice(2, longName, 1, L"麦克风\U0001F3A4");
    ASSERT_EQ(PlayerMessages().size(), 1u);
    EXPECT_EQ(PlayerMessages()[0].code, protocol::COPYDATA_DEVICE_OK);
    const std::string bytes = PlayerMessages()[0].bytes;
    ASSERT_EQ(bytes.size(), 528u);
    // Numbers stand at 0 and 4, the output name at 8, numbers again at 264 and 268, and the input
    // name at 272. Each name takes 128 units or 256 bytes: 8 + 256 = 264 and 272 + 256 = 528.
    std::string expected(528, '\0');
    expected[4] = 2;
    // Sets the low bytes only; the high bytes, the terminator and the unused rest must be zero, as
    // the string was filled.
    for (int i = 0; i < 126; ++i) expected[8 + 2 * i] = 'x';
    expected[264] = 1;
    expected[268] = 1;
    const std::string input = karvo::WideToUtf16Le(L"麦克风\U0001F3A4");
    // Three characters and one pair are 5 units or 10 bytes; this name fits, so its pair stays
    // whole.
    std::memcpy(expected.data() + 272, input.data(), input.size());
    EXPECT_EQ(bytes, expected);
    // The devices sent are the ones in use now.
    EXPECT_EQ(m_main->Devices().m_currentOutputIndex, 2);
    EXPECT_EQ(m_main->Devices().m_currentInputName, L"麦克风\U0001F3A4");
    // Nothing pending: nothing is sent.
    m_main->SendDeviceChoice(0, L"a", 0, L"b");
    EXPECT_EQ(PlayerMessages().size(), 1u);
}

// The fields that make it a sound card notice are the device type and the audio class; the rest
// stays zero.
DEV_BROADCAST_DEVICEINTERFACE SoundCardNotice() {
    DEV_BROADCAST_DEVICEINTERFACE notice{};
    notice.dbcc_size = sizeof notice;
    notice.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    notice.dbcc_classguid = KSCATEGORY_AUDIO;
    return notice;
}

TEST_F(MainWindowTest, SoundCardsThatComeAndGoAreReportedOnceTheListsSettle) {
    OpenPlayerWindow();
    OpenMainWindow();
    // Taken before the extra device is loaded, to compare with the name reported afterwards.
    const std::wstring speakers = m_main->GetOutputDeviceName(0);
    ASSERT_FALSE(speakers.empty());
    DEV_BROADCAST_DEVICEINTERFACE notice = SoundCardNotice();
    // Takes the notice by reference, so the class changed near the end of the test is what the
    // last call sends.
    auto notify = [&](WPARAM change) { m_main->SendMessage(WM_DEVICECHANGE, change, reinterpret_cast<LPARAM>(&notice)); };
    auto waitForMessages = [&](std::size_t count) {
        // The report comes some time after the notice, so messages are pumped until enough have
        // arrived, for at most five seconds.
        return kvwin::test::PumpUntil([&] { return PlayerMessages().size() >= count; }, 5000);
    };

    // The device is there before the notice is sent, since the window reads the device list afresh
    // when it looks.
    const std::optional<uint32_t> module = Sound().LoadNullDevice({karvo::audio::testing::NullDevice::Kind::Sink,
                                                                  "karvo_extra", "Extra Speakers", ""});
    ASSERT_TRUE(module.has_value());
    notify(DBT_DEVICEARRIVAL);
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(PlayerMessages()[0].code, protocol::COPYDATA_DEVICE_OK);
    protocol::DeviceChoiceRecord record{};
    std::memcpy(&record, PlayerMessages()[0].bytes.data(), sizeof record);
    // A new card does not take over: the report still names output 0 and the speakers that were
    // first before.
    EXPECT_EQ(record.playIndex, 0);
    EXPECT_EQ(protocol::GetTextField(record.playName, 128), speakers);
    EXPECT_EQ(m_main->Devices().m_outputMap.size(), 3u);

    // The device is gone from the system before the removal is announced, in the same order as
    // above.
    ASSERT_TRUE(Sound().UnloadModule(*module));
    notify(DBT_DEVICEREMOVECOMPLETE);
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(PlayerMessages()[1].code, protocol::COPYDATA_DEVICE_ERROR);

    // A removal and an arrival within a second: one look, which tells of the arrival; the
    // removal stays pending for the next look.
    notify(DBT_DEVICEREMOVECOMPLETE);
    notify(DBT_DEVICEARRIVAL);
    ASSERT_TRUE(waitForMessages(3));
    // Waits well past the one-second settling time to show that the two notices bring no fourth
    // message of their own.
    kvwin::test::PumpFor(1500);
    ASSERT_EQ(PlayerMessages().size(), 3u);
    EXPECT_EQ(PlayerMessages()[2].code, protocol::COPYDATA_DEVICE_OK);
    // Sends the timer's message directly, which makes the window look at once; the answer is there
    // when the call returns, so no waiting is needed. This look finds the removal still pending.
    m_main->SendMessage(WM_TIMER, lobby::TIMER_DEVICE_RECHECK);
    ASSERT_EQ(PlayerMessages().size(), 4u);
    EXPECT_EQ(PlayerMessages()[3].code, protocol::COPYDATA_DEVICE_ERROR);

    // Notices of other kinds of device change nothing.
    notice.dbcc_classguid = DeviceClassId{1, 2, 3, {4}};
    // An arrival again, but of another device class; the wait is long enough for a look to have
    // reported, and the count must stay at 4.
    notify(DBT_DEVICEARRIVAL);
    kvwin::test::PumpFor(1500);
    EXPECT_EQ(PlayerMessages().size(), 4u);
}

}  // namespace
