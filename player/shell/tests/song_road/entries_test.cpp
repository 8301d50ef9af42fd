// The three kinds of entry on the real road: what each does around its song with the
// background, the lyrics, the pitch curve, the score window, and a recording's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "player/main_dialog_messages.h"
#include "player/play_queue_entries.h"
#include "player/song_data_cache.h"
#include "song_road_fixture.h"
#include "support/kvwin_test_support.h"

namespace playertest {
namespace {

// Keeps the calls that begin with one of the prefixes, in their logged order, and cuts each at its
// first space: "video.OpenCamera 0" becomes "video.OpenCamera". The break stops a call that
// matches two prefixes from being kept twice.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::set<std::string>& prefixes) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        for (const std::string& prefix : prefixes) {
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call.substr(0, call.find(' ')));
                break;
            }
        }
    }
    return kept;
}

// What a sung entry does with the lyric window and the background from its start to the
// next song, by background mode.
TEST_F(SongRoadTest, ASungEntrysBackgroundAndLyricsFollowItsMode) {
    struct Case {
        int mode;
        std::vector<std::string> calls;   // lyric and video calls from the start on
        int photos;                       // pictures handed to the slide show (-1: none)
    };
    // These four calls come in this order in every mode; the cases differ only in what surrounds
    // them.
    const std::vector<std::string> lyricsStart = {"lyrics.StopThread", "lyrics.Reset", "lyrics.LoadFromEngine",
                                                  "lyrics.StartThread"};
    // Builds an expected list as before, then the lyric start, then after. The first vector is
    // taken by value because it is extended and returned.
    auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
        before.insert(before.end(), lyricsStart.begin(), lyricsStart.end());
        before.insert(before.end(), after.begin(), after.end());
        return before;
    };
    // The camera and the photo show are opened after the start and ahead of the lyrics. The music
    // video has no open call here because its file is opened before the start, and it alone stops
    // the lyric thread a second time. Without a background no graph is run, stopped or closed.
    const Case cases[] = {
        {kBackgroundNone, with({}, {}), -1},
        {kBackgroundCamera, with({"video.OpenCamera"}, {"graph.Run", "graph.StopWhenReady", "video.CloseGraph"}), -1},
        {kBackgroundPhotoShow, with({"video.OpenPhotoShow"}, {"graph.Run", "graph.StopWhenReady", "video.CloseGraph"}), 0},
        {kBackgroundMusicVideo,
         with({}, {"graph.Run", "lyrics.StopThread", "graph.StopWhenReady", "video.CloseGraph"}), -1},
    };
    m_songs->Serve(L"m", HeldNoteSong(2));
    int sung = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Clears the call log, so the wait for one ShowMainMenu below means this case's own ending
        // and not an earlier one.
        ResetFakes();
        m_app->m_nBackgroundMode = c.mode;
        Queue(kMissonSing, L"m");
        ++sung;
        ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
        // The dialog's road is not cleared by ResetFakes, so the count of ended songs grows by one
        // with each case.
        EXPECT_EQ(CountInRoad("end m"), sung);
        EXPECT_EQ(Dialog().road.back(), "next") << "the entry's end asks for the next song";
        const auto& all = Fakes().calls;
        // Calls logged before the start belong to the entry's preparation and are left out. If the
        // start was never logged the range is empty, which fails every case since each expects at
        // least the lyric calls.
        const auto started = std::find(all.begin(), all.end(), "road.StartSong");
        EXPECT_EQ(Only({started, all.end()}, {"lyrics.", "video.Open", "video.Close", "graph."}), c.calls);
        EXPECT_EQ(Fakes().photoCount, c.photos);
        // This looks at the whole log, preparation included, unlike the list compared above. The
        // trailing space ends the call's name, so only OpenFile with a path matches.
        EXPECT_EQ(Fakes().Saw("video.OpenFile "), c.mode == kBackgroundMusicVideo) << "chosen as the entry is prepared";
    }
}

// Started again (the song replayed), a scored entry keeps one pitch curve.
TEST_F(SongRoadTest, AScoredEntryStartedTwiceKeepsOnePitchCurve) {
    m_songs->Serve(L"g", HeldNoteSong(2));
    // Holding the song's end keeps the entry current, so the test itself can call Start and Stop
    // on it.
    Dialog().holdSongEnds = true;
    Queue(kMissonSingGrading, L"g");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start g") == 1; }));
    EXPECT_EQ(Fakes().livePitchCurves, 1);
    // The second Start must take down the first curve before it keeps a new one. The live count
    // comes from the fake's constructor and destructor, so a leaked curve would show as 2.
    PlayQueue().GetCurrentMisson()->Start();
    EXPECT_EQ(Fakes().livePitchCurves, 1);
    EXPECT_EQ(Fakes().CountOf("curve.TakeDown"), 1);
    EXPECT_EQ(Fakes().CountOf("curve.Start"), 2);
    // Stopping releases the curve and shows the score window; the count of 1 also shows that the
    // restart did not open one.
    PlayQueue().GetCurrentMisson()->Stop();
    EXPECT_EQ(Fakes().livePitchCurves, 0);
    EXPECT_EQ(Fakes().CountOf("score.Run"), 1);
}

TEST_F(SongRoadTest, ARecordingWithoutABackgroundIsPassedOverAndTheQueueMovesOn) {
    m_songs->Serve(L"r", HeldNoteSong(2));
    m_songs->Serve(L"s", HeldNoteSong(2));
    // The fake chooser writes this mode into the app when the recording asks for its background,
    // so kBackgroundNone stands for a member who chose nothing.
    Fakes().chosenBackground = kBackgroundNone;
    Queue(kMissonRec, L"r");
    Queue(kMissonSing, L"s");
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
    // The first "next" takes r, which never starts; the second takes s, which is sung; the third
    // follows the end of s and finds the queue empty.
    const std::vector<std::string> road = {"next", "next", "start s", "end s", "next"};
    EXPECT_EQ(Dialog().road, road);
    EXPECT_EQ(Fakes().CountOf("backgroundChooser"), 1);
    EXPECT_FALSE(Fakes().Saw("menus.NewSingMenu"));
    // The song fetched for it is free to go.
    ASSERT_TRUE(PumpUntil([&] { return Dialog().m_songCache->FindCached(L"r") != nullptr; }));
    // A use count above 0 would mean the entry that was passed over still holds the song's data.
    EXPECT_EQ(Dialog().m_songCache->FindCached(L"r")->m_nUseCount, 0);
}

// Song ids name a recording's files, which a discard deletes: an id that is not a plain
// name part makes no file anywhere, and the entry is passed over.
TEST_F(SongRoadTest, ARecordingOfAHostileSongIdWritesNothing) {
    // The ids cover a parent path, both kinds of slash, the two dot names, a control character and
    // a name of 65 characters. The literal with \x01 is split in two because a hex escape takes
    // every hex digit after it, and "\x01b" would be one character.
    const std::wstring ids[] = {L"../x", L"a/b", L"..", L".", L"a\\b", L"a\x01" L"b", std::wstring(65, L'x')};
    Fakes().chosenBackground = kBackgroundMusicVideo;
    for (const std::wstring& id : ids) {
        m_songs->Serve(id, DemoSong("tigers"));
        Queue(kMissonRec, id);
    }
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") == 1; }));
    // Each of the seven ids is asked for and passed over, and one more "next" finds the queue
    // empty, which makes 8.
    EXPECT_EQ(CountInRoad("next"), static_cast<int>(std::size(ids)) + 1);
    // The chooser runs for every id, so the refusal comes after the background is chosen but, as
    // the next check shows, before a video file is opened.
    EXPECT_EQ(Fakes().CountOf("backgroundChooser"), static_cast<int>(std::size(ids)));
    EXPECT_FALSE(Fakes().Saw("video.OpenFile"));
    // Lists every file and folder below the test folder, so a stray file fails the test wherever
    // it lands in there.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
        made.push_back(std::filesystem::relative(entry.path(), m_folder.Path()).string());
    // Directory iteration has no fixed order, so the names are sorted; upper case sorts first,
    // which puts "Temp" ahead of "config.ini".
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Temp", "config.ini"}));
}

// A recording whose member discards it: its video and lyric files go, nothing else does.
TEST_F(SongRoadTest, DiscardingARecordingDeletesExactlyItsVideoAndLyrics) {
    m_songs->Serve(L"d", HeldNoteSong(2));
    Fakes().chosenBackground = kBackgroundMusicVideo;
    // The audition's result decides the recording's fate: 0 discards it here, and the saving test
    // uses 1.
    Fakes().auditionResult = 0;
    // The entry must stay current while its paths are read and the files below are planted; the
    // hold is lifted before the song is stopped.
    Dialog().holdSongEnds = true;
    Queue(kMissonRec, L"d");
    ASSERT_TRUE(PumpUntil([&] { return CountInRoad("start d") == 1; }));
    auto* recording = dynamic_cast<CMissonRec*>(PlayQueue().GetCurrentMisson());
    ASSERT_NE(recording, nullptr);
    const std::string stem = karvo::WideToUtf8(RecordFolder() + L"/" + recording->NameStem());
    // Only the first of these may be deleted. The others are near misses: the same stem with
    // another extension, the stem with something added, and a stranger in the same folder. The
    // .lyr file is not planted because the fake lyric window writes it when the lyrics are saved.
    for (const std::string& kept : {stem + ".wmv", stem + ".wav", stem + "End.wmv", stem + "x.lyr",
                                    m_folder.File("Temp/other.wmv")})
        std::ofstream(kept) << "take";
    EXPECT_EQ(karvo::WideToUtf8(recording->VideoPath()), stem + ".wmv");
    EXPECT_EQ(karvo::WideToUtf8(recording->LyricPath()), stem + ".lyr");

    // The hold has to go before KarvoStop, so that the song's end reaches the entry and leads on
    // to the audition.
    Dialog().holdSongEnds = false;
    KarvoStop();
    // A recording is waited for until the main menu has been shown twice, where a sung entry is
    // done after one.
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") >= 2; }));
    EXPECT_TRUE(Fakes().Saw("lyrics.Save " + stem + ".lyr")) << "the lyrics were saved before the question";
    EXPECT_FALSE(std::filesystem::exists(stem + ".wmv"));
    EXPECT_FALSE(std::filesystem::exists(stem + ".lyr"));
    for (const std::string& kept : {stem + ".wav", stem + "End.wmv", stem + "x.lyr", m_folder.File("Temp/other.wmv")})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(Fakes().savedRecordings.empty());
}

// A held note of 94 seconds rings out into a take of 95: the background video is cut there,
// in 100 ns units.
TEST_F(SongRoadTest, ARecordingCutsItsBackgroundVideoAtItsLength) {
    // The lengths are checked in seconds, so the tempo is set explicitly and not left to whatever
    // an earlier test chose.
    KarvoSetTempo(100);
    m_songs->Serve(L"long", HeldNoteSong(94));
    Fakes().chosenBackground = kBackgroundMusicVideo;
    Queue(kMissonRec, L"long");
    ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") >= 2; }));
    // The recording is over by now, so it is reached through the dialog's last entry and not
    // through the queue's current one.
    auto* recording = dynamic_cast<CMissonRec*>(m_dialog->m_pLastMisson);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->TotalSeconds(), 95);
    // 95 seconds at 10,000,000 units of 100 ns each make 950,000,000. Comparing the whole list
    // also shows that there was one cut only.
    EXPECT_EQ(Fakes().cuts, std::vector<long long>{950'000'000});
    EXPECT_TRUE(Fakes().Saw("cut " + karvo::WideToUtf8(recording->BackgroundVideo()) + " " +
                            karvo::WideToUtf8(recording->VideoPath())));
}

// Saving: the engine writes the mix at the wave path, the music video job is queued, the
// charge is confirmed and taken off the player's copy of the account, and the recording
// goes to the upload queue.
TEST_F(SongRoadTest, SavingARecordingMixesChargesAndQueuesItsUpload) {
    // The account before a recording, the member's answer to the deduction question, and the
    // account expected afterwards.
    struct Case {
        const char* name;
        int freeRecordings;
        const wchar_t* balance;
        INT_PTR confirmed;
        int freeAfter;
        const wchar_t* balanceAfter;
    };
    // A recording costs either one free recording or 1.00 of the balance, never both: 2 free
    // become 1 with 12.50 untouched, and with none free 12.50 becomes 11.50. The balance is text
    // and keeps its two decimals, so 12.00 becomes 11.00. A refused charge changes neither.
    const Case cases[] = {
        {"a free recording is used first", 2, L"12.50", IDOK, 1, L"12.50"},
        {"the balance pays", 0, L"12.50", IDOK, 0, L"11.50"},
        {"a whole balance", 0, L"12.00", IDOK, 0, L"11.00"},
        {"a charge not confirmed", 0, L"12.00", IDCANCEL, 0, L"12.00"},
    };
    KarvoSetTempo(100);
    m_songs->Serve(L"sv", HeldNoteSong(4));
    Fakes().chosenBackground = kBackgroundCamera;
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the reset and used only in the message of a failed wait.
        const int shown = Fakes().CountOf("menus.ShowMainMenu");
        ResetFakes();
        // The reset also cleared the background chosen before the loop, so it has to be set again
        // for each case.
        Fakes().chosenBackground = kBackgroundCamera;
        Fakes().auditionResult = 1;
        Fakes().deductionAnswer = c.confirmed;
        m_app->m_accountState.freeRecordingsLeft = c.freeRecordings;
        karvo::copydata::PutTextField(m_app->m_accountState.balance, std::size(m_app->m_accountState.balance), c.balance);
        // Taken before the entry is queued, so the recording's time must lie between this and the
        // time read at the check.
        const std::int64_t before = std::time(nullptr);
        Queue(kMissonRec, L"sv", L"Saved");
        ASSERT_TRUE(PumpUntil([&] { return Fakes().CountOf("menus.ShowMainMenu") >= 2; })) << shown;
        auto* recording = dynamic_cast<CMissonRec*>(m_dialog->m_pLastMisson);
        ASSERT_NE(recording, nullptr);

        // A RIFF mark in the first four bytes tells a real wave file written by the engine from an
        // empty or missing one.
        const std::string wave = FileText(karvo::WideToUtf8(recording->WavePath()));
        EXPECT_EQ(wave.substr(0, 4), "RIFF") << "the mix is written at the wave path";
        // The music video job is expected in every case, including the one whose charge is
        // refused; only the saving and upload depend on the answer.
        ASSERT_EQ(Fakes().mixJobs.size(), 1u);
        EXPECT_EQ(Fakes().mixJobs[0].video, recording->VideoPath());
        EXPECT_EQ(Fakes().mixJobs[0].audio, recording->WavePath());
        EXPECT_EQ(Fakes().mixJobs[0].lyrics, recording->LyricPath());
        EXPECT_EQ(Fakes().mixJobs[0].output, recording->MusicVideoPath());
        EXPECT_TRUE(Fakes().Saw("video.RecordCamera 0 " + karvo::WideToUtf8(recording->VideoPath())));
        EXPECT_EQ(m_app->m_accountState.freeRecordingsLeft, c.freeAfter);
        EXPECT_EQ(karvo::copydata::GetTextField(m_app->m_accountState.balance, std::size(m_app->m_accountState.balance)),
                  c.balanceAfter);

        // With the charge refused the recording must not be stored, and there is no info to look
        // at, so the rest of the case is skipped.
        if (c.confirmed == IDCANCEL) {
            EXPECT_TRUE(Fakes().savedRecordings.empty());
            continue;
        }
        ++saved;
        ASSERT_EQ(Fakes().savedRecordings.size(), 1u);
        const player::RecordingInfo& info = Fakes().savedRecordings[0];
        EXPECT_EQ(info.fileKey, recording->NameStem());
        // The file key ends in an underscore and the song id, here the last three characters
        // "_sv".
        EXPECT_EQ(info.fileKey.substr(info.fileKey.size() - 3), L"_sv");
        EXPECT_EQ(info.songName, L"Saved");
        EXPECT_EQ(info.songId, L"sv");
        EXPECT_EQ(info.pinyin, L"pysv");
        EXPECT_EQ(info.recMode, kBackgroundCamera);
        EXPECT_GE(info.recordTime, before);
        EXPECT_LE(info.recordTime, std::time(nullptr));
        EXPECT_EQ(info.totalSeconds, recording->TotalSeconds());
        // The held note of 4 seconds gives a take of 5, the same extra second by which 94 becomes
        // 95 in the test of the video cut.
        EXPECT_EQ(info.totalSeconds, 5);
        EXPECT_EQ(info.wavePath, recording->WavePath());
        EXPECT_EQ(info.videoPath, recording->VideoPath());
        EXPECT_EQ(info.lyricPath, recording->LyricPath());
        EXPECT_EQ(info.musicVideoPath, recording->MusicVideoPath());
        EXPECT_EQ(info.weightedScore, KarvoGetWeightedScore());
        EXPECT_EQ(Fakes().CountOf("uploads.Run"), 1);
    }
    // Three of the four cases confirm the charge; this guards against cases that leave the loop
    // early unnoticed.
    EXPECT_EQ(saved, 3);
}

}  // namespace
}  // namespace playertest
