// The shared library as the programs see it: exactly the header's entry points are
// exported, and the calls behave through the C interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "karvona/karvona.h"
#include "karvo/testing/temp_folder.h"
#include "support/wait_until.h"

namespace {

using karvona::test::WaitUntil;

std::set<std::string> HeaderEntryPoints() {
    std::ifstream header(KARVONA_HEADER);
    std::stringstream text;
    text << header.rdbuf();
    std::set<std::string> names;
    std::regex declaration(R"((?:^|\n)(?:const )?[a-z]+(?: char)?\*? ?\*?([A-Za-z_0-9]+)\()");
    std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), declaration), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

std::set<std::string> ExportedSymbols() {
    std::set<std::string> names;
    FILE* nm = popen("nm -D --defined-only " KARVONA_LIBRARY, "r");
    if (nm == nullptr) return names;
    char line[512];
    while (fgets(line, sizeof line, nm) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) names.insert(name);
    }
    pclose(nm);
    return names;
}

TEST(KarvonaLibrary, ExportsExactlyTheHeadersEntryPoints) {
    std::set<std::string> declared = HeaderEntryPoints();
    EXPECT_EQ(declared.size(), 67u);
    EXPECT_EQ(ExportedSymbols(), declared);
}

TEST(KarvonaLibrary, AnswersThroughTheCInterface) {
    // Before opening: neutral values, nothing happens.
    EXPECT_EQ(KarvoGetPlayState(), 3);
    EXPECT_EQ(KarvoGetMidiTime(), 0);
    EXPECT_EQ(GetMidiTopNote(1), 72);
    EXPECT_EQ(GetMidiTopNote(-1), 48);
    EXPECT_EQ(KarvoMicCheckSumTestFromBuffer(nullptr, 10), -1);
    EXPECT_EQ(KarvoMicCheckSumTestFromBuffer("KVS0", 4), -2);
    EXPECT_EQ(KarvoOpenW(L"/nonexistent/Data/Halvern-Lite.dat"), -1);

    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Data");
    std::ofstream(folder.File("Data/Halvern-Lite.dat")) << "KarvonaData 1\nsoundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\n";
    std::string folderPath = folder.Path().string() + "/";
    EXPECT_EQ(KarvoOpenW(std::wstring(folderPath.begin(), folderPath.end()).c_str()), 0);
    EXPECT_EQ(KarvoOpenW(L"anything"), 1);

    const void* records = nullptr;
    int count = -1;
    EXPECT_EQ(sGetMidiLyrics(&records, &count, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(records, nullptr);
    EXPECT_EQ(GetMelodyType1(), 0);
    EXPECT_EQ(KarvoSetTempo(300), 200);
    EXPECT_EQ(KarvoSetKey(-20), -12);
    EXPECT_EQ(MidiSetMelodyVolume(64), 64);
    EXPECT_EQ(iKeyGetHKFreqz(25), 392);
    EXPECT_EQ(KarvoGetSingerLevel(25, 1, 0), 3);
    ASSERT_NE(iKeyGetSpectrum(), nullptr);
    int summary[7] = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(KarvoGetScoreRecords(&records, summary), 0);
    EXPECT_EQ(summary[6], 0);

    // A song that cannot start: stopped at once, so an exit that polls for it ends.
    char junk[60] = {};
    EXPECT_LT(KarvoPlayFromBuffer(junk, sizeof junk), 0);
    EXPECT_EQ(KarvoGetPlayState(), 3);
    EXPECT_EQ(KarvoSetCBFun(nullptr), 0);
    EXPECT_EQ(KarvoStop(), 0);
    EXPECT_EQ(KarvoGetPlayState(), 3);
}

std::atomic<int> g_lastEvent{0};
std::atomic<int> g_events{0};
void OnEngineEvent(int event, int) {
    g_lastEvent = event;
    ++g_events;
}

// The graded song road, the audition of its take and the exit, as the player makes them.
// The null device and a forty-fold clock (set for this test program) sing the 37 s demo
// song in about a second.
TEST(KarvonaLibrary, SingsRecordsSavesAndAuditionsASongThroughTheCInterface) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Data");
    std::ofstream(folder.File("Data/Halvern-Lite.dat")) << "KarvonaData 1\nsoundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\n";
    std::string folderPath = folder.Path().string() + "/";
    ASSERT_EQ(KarvoOpenW(std::wstring(folderPath.begin(), folderPath.end()).c_str()), 0);
    KarvoSetCBFun(OnEngineEvent);
    std::string song = FileText(KARVONA_DEMO_SONG);
    ASSERT_FALSE(song.empty());
    ASSERT_EQ(KarvoMicCheckSumTestFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    ASSERT_EQ(KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size())), 0);

    MicIn_Start();
    MicOut_Play();
    SetRecOutDir(folder.Path().string().c_str());
    KarvoSetEvaluating(1);
    EXPECT_EQ(StartRecording(), 0);
    ASSERT_EQ(KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
    EXPECT_EQ(KarvoGetPlayState(), 1);
    EXPECT_TRUE(WaitUntil([] { return KarvoGetMidiTime() > 0; }));
    ASSERT_TRUE(WaitUntil([] { return g_events.load() == 1; }));
    EXPECT_EQ(g_lastEvent.load(), 1) << "the song ran out";
    EXPECT_EQ(KarvoGetPlayState(), 3);
    EXPECT_EQ(StopRecording(), 0);
    KarvoSetEvaluating(0);
    MicOut_Stop();
    MicIn_Stop();
    int seconds = GetRecMixPlayTotalTime();
    EXPECT_EQ(seconds, 37);   // 35.9 s of notes and the 1.5 s the last ones ring out

    std::string wav = folder.File("take.wav");
    ASSERT_EQ(RecMixSave(wav.c_str()), 0);
    EXPECT_NE(GetRecMixState(), 0);
    ASSERT_TRUE(WaitUntil([] { return GetRecMixState() == 0; }));
    std::string bytes = FileText(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, bytes.data() + 40, 4);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    EXPECT_EQ(dataBytes / 4 / 44100, static_cast<uint32_t>(seconds));

    // The audition: the mix plays and loops, seeks, and stops.
    EXPECT_EQ(RecMixPlay(), seconds);
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime100() >= 300; }));
    MixPlayGoToTime(300);   // 30 s, from the next block on
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime() >= 30; }));
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime() < 5; })) << "the replay goes round";
    RecMixStop();
    EXPECT_TRUE(WaitUntil([] { return GetRecMixPlayTime100() == 0; }));

    // The exit.
    KarvoSetCBFun(nullptr);
    KarvoStop();
    EXPECT_TRUE(WaitUntil([] { return KarvoGetPlayState() == 3; }));
}

}  // namespace
