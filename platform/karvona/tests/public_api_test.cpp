// The shared library as the programs see it: exactly the header's entry points are
// exported, and the calls behave through the C interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "karvona/karvona.h"
#include "temp_folder.h"

namespace {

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

    // No audio loop runs yet: a stop still completes, so an exit that polls for it ends.
    char junk[60] = {};
    EXPECT_LT(KarvoPlayFromBuffer(junk, sizeof junk), 0);
    EXPECT_EQ(KarvoGetPlayState(), 3);
    EXPECT_EQ(KarvoSetCBFun(nullptr), 0);
    EXPECT_EQ(KarvoStop(), 0);
    EXPECT_EQ(KarvoGetPlayState(), 3);
}

}  // namespace
