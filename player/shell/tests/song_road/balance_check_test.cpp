// The balance check a minute into a song, fired as its timer fires, and the member's key
// applied at a song's start.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <set>

#include "karvo/copydata_protocol.h"
#include "karvona/karvona.h"
#include "player/audio_config.h"
#include "player/main_dialog_messages.h"
#include "song_road_fixture.h"

namespace playertest {
namespace {

// These match the engine's play states as the table uses them. The first two are compared with
// KarvoGetPlayState; kStoppedState is not, and only sends a case to WaitStopped.
constexpr int kPlaying = 1;
constexpr int kPaused = 2;
constexpr int kStoppedState = 3;

// One row of the decision table: the account flags, the dialog answers and the pause state go in,
// and the charge, play state and questions are expected out.
struct BalanceCase {
    const char* name;
    int vod;
    int vodCoins;
    int ask;
    // Both answers are planted in every case, also where no question is due. In the first row both
    // are IDCANCEL, so a question asked by mistake shows up in the dialogs and could also stop the
    // song.
    INT_PTR tip;
    INT_PTR recharge;
    bool paused;
    // Expected:
    bool charged;
    int state;
    const char* dialogs;   // the questions shown, in order
};

const BalanceCase kBalanceCases[] = {
    {"VOD charges at once", 1, 0, 1, IDCANCEL, IDCANCEL, false, true, kPlaying, ""},
    {"VOD leaves a paused song paused", 1, 1, 1, IDOK, IDOK, true, true, kPaused, ""},
    {"coins without the tip charge at once", 0, 1, 0, IDCANCEL, IDCANCEL, false, true, kPlaying, ""},
    {"no coins without the tip: recharged", 0, 0, 0, IDCANCEL, IDOK, false, true, kPlaying, "recharge"},
    {"no coins without the tip: not recharged", 0, 0, 0, IDOK, IDCANCEL, false, false, kStoppedState, "recharge"},
    {"tip confirmed with coins", 0, 1, 1, IDOK, IDCANCEL, false, true, kPlaying, "chargeTips"},
    {"tip confirmed, recharged", 0, 0, 1, IDOK, IDOK, false, true, kPlaying, "chargeTips recharge"},
    {"tip confirmed, not recharged", 0, 0, 1, IDOK, IDCANCEL, false, false, kStoppedState, "chargeTips recharge"},
    {"tip refused", 0, 1, 1, IDCANCEL, IDOK, false, false, kStoppedState, "chargeTips"},
    {"tip on a paused song, confirmed", 0, 1, 1, IDOK, IDOK, true, true, kPaused, "chargeTips"},
    {"recharge on a paused song", 0, 0, 0, IDOK, IDOK, true, true, kPaused, "recharge"},
    {"tip on a paused song, refused", 0, 0, 1, IDCANCEL, IDOK, true, false, kStoppedState, "chargeTips"},
};

// Filters the fakes' call log down to the two money questions and joins them with spaces in the
// order asked, so "chargeTips recharge" checks the order as well as the number. No question gives
// an empty string.
std::string Questions() {
    std::string shown;
    for (const std::string& call : Fakes().calls) {
        if (call != "chargeTips" && call != "recharge") continue;
        if (!shown.empty()) shown += ' ';
        shown += call;
    }
    return shown;
}

TEST_F(SongRoadTest, TheBalanceCheckChargesAsksOrStopsByTheAccountFlags) {
    m_songs->Serve(L"88", DemoSong("jasmine"));
    // Each case plays a long note afresh, so no song runs out during a case.
    const std::string song = HeldNoteSong(300);
    KarvoSetTempo(50);
    Dialog().holdSongEnds = true;   // the entry stays current across the cases
    Queue(kMissonSing, L"88", L"茉莉花");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start 88") == 1; }));

    for (const BalanceCase& c : kBalanceCases) {
        SCOPED_TRACE(c.name);
        ResetFakes();
        Fakes().chargeTipsAnswer = c.tip;
        Fakes().rechargeAnswer = c.recharge;
        // The first flag is the VOD flag and the third the coins; the other two stay 0 in every
        // case.
        Dialog().m_accountFlags = {c.vod, 0, c.vodCoins, 0};
        Dialog().m_bAskCharge = c.ask;
        m_lobby->received.clear();
        // A refused case leaves the engine stopped, so each case loads and plays the song again
        // instead of relying on the state the last one left.
        ASSERT_EQ(KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        if (c.paused) KarvoPauseStop();

        // SendMessage returns only when the handler is done, modal questions included, so the
        // results can be read at once without waiting a minute for the timer.
        Dialog().SendMessage(WM_TIMER, TIMER_BALANCE_CHECK, 0);

        // The whole list is compared, so a second charge for one check fails as surely as a
        // missing one. The text is the id and title given to Queue, joined by a comma.
        const std::vector<std::string> charges = m_lobby->Texts(karvo::copydata::COPYDATA_CHARGE_SONG);
        EXPECT_EQ(charges, c.charged ? std::vector<std::string>{Utf16Text(L"88,茉莉花")} : std::vector<std::string>{});
        EXPECT_EQ(Questions(), c.dialogs);
        if (c.state == kStoppedState) {
            EXPECT_TRUE(WaitStopped());
        } else {
            EXPECT_EQ(KarvoGetPlayState(), c.state);
        }
        EXPECT_EQ(Dialog().m_pRechargeDlg, nullptr);
        const bool recharged = std::string(c.dialogs).find("recharge") != std::string::npos;
        EXPECT_EQ(Fakes().rechargeSawItself, recharged) << "the dialog is the main dialog's while it runs";
        // KillTimer answers FALSE for a timer that is not set, so this shows that nothing is left
        // armed.
        EXPECT_FALSE(Dialog().KillTimer(TIMER_BALANCE_CHECK)) << "the check runs once";
    }
}

TEST_F(SongRoadTest, ASongsEndDisarmsItsBalanceCheck) {
    m_songs->Serve(L"5", HeldNoteSong(2));
    Queue(kMissonSing, L"5");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start 5") == 1; }));
    // Armed for the song while it plays...
    EXPECT_TRUE(Dialog().KillTimer(TIMER_BALANCE_CHECK));
    // The probe above removed the timer, so it is armed again; otherwise the last check would pass
    // even if the song's end left the timer alone. The two-second song ends long before the delay
    // runs out.
    Dialog().SetTimer(TIMER_BALANCE_CHECK, kBalanceCheckDelayMs);
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
    // ...and gone with it, so it charges no later entry.
    EXPECT_FALSE(Dialog().KillTimer(TIMER_BALANCE_CHECK));
}

// Fills the %d of a notice with a count of semitones. The text must fit 64 wide characters with
// its terminator.
std::wstring Shift(const wchar_t* format, int semitones) {
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, semitones);
    return text;
}

// The member's key from the voice key's level and sex, against the song the engine holds.
TEST_F(SongRoadTest, ApplyUserKeyTellsAndKeepsTheKeyShift) {
    Item* key = m_app->GetDefaultAudioConfig()->FindItem(L"KEY");
    ASSERT_NE(key, nullptr);
    std::set<int> signs;
    for (const char* name : {"twinkle", "jasmine", "tigers"}) {
        const std::string song = DemoSong(name);
        ASSERT_EQ(KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        for (int level = 1; level <= 5; ++level) {
            for (int sex : {1, 2}) {
                // The engine's own answer is the yardstick: ApplyUserKey must report and store the
                // same shift for this song, level and sex.
                const int shift = KarvoSetSingerLevel(level, sex);
                signs.insert(shift < 0 ? -1 : (shift > 0 ? 1 : 0));
                // The direction is in the wording, so the number is shown without a sign: a shift
                // of -2 reads as lowered by 2.
                const std::wstring expected = shift < 0    ? Shift(L"系统已帮你降了%d个调", -shift)
                                              : shift == 0 ? std::wstring(L"这首歌正适合您唱！")
                                                           : Shift(L"系统已帮您升了%d个调", shift);
                // 99 is planted so that a key item left untouched cannot pass for a stored shift.
                key->Cur = 99;
                Dialog().ApplyUserKey(1, level, sex);
                SCOPED_TRACE(testing::Message() << name << " level " << level << " sex " << sex << " shift " << shift);
                ASSERT_FALSE(Fakes().notices.empty());
                EXPECT_EQ(Fakes().notices.back(), expected);
                EXPECT_EQ(key->Cur, shift);
            }
        }
    }
    // Without this, songs that all shifted one way would leave some of the three notices untested.
    EXPECT_EQ(signs, (std::set<int>{-1, 0, 1})) << "the songs give every kind of shift";

    // With 0 as the first argument the level and sex no longer matter: the key goes from 3 back to
    // 0 and the notice says the song plays in its original key.
    key->Cur = 3;
    Dialog().ApplyUserKey(0, 5, 1);
    EXPECT_EQ(Fakes().notices.back(), L"这首歌使用原调播放！");
    EXPECT_EQ(key->Cur, 0);
}

}  // namespace
}  // namespace playertest
