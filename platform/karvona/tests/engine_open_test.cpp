// Opening the engine from a data file or a program folder, and the calls that must be
// harmless before it is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data_file.h"
#include "engine/engine.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

// Checks what opening reports for a data file that is absent, malformed, oversized or good,
// through a stepped engine, OpenDataPath and ParseDataFile. WriteFile makes the parent folders,
// replaces any earlier file and returns its path, so a test can put one data file after another in
// the same place. A path to the folder and a path to the file are judged differently: an
// unreadable soundfont is accepted for the first and an error for the second. The last test makes
// its calls on an engine that is not open yet, then opens it twice.
std::string WriteFile(const TempFolder& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories((folder.Path() / name).parent_path());
    std::ofstream(folder.File(name)) << text;
    return folder.File(name);
}

TEST(EngineOpen, ResultsFollowTheDataFile) {
    TempFolder folder;
    // Lies beside the Data folder, not in it, so "../small.sf2" in the last case is found only
    // when taken relative to the data file.
    std::filesystem::copy_file(test::kTestSoundFont, folder.File("small.sf2"));
    struct Case {
        const char* name;
        std::string text;   // empty: no file
        int expected;
    };
    // One bad line or value refuses the whole file, while a comment or an unknown key is passed
    // over. A file that parses but names no readable soundfont has a result of its own.
    const Case cases[] = {
        {"missing file", "", kDataFileMissing},
        {"no header line", "soundfont=small.sf2\n", kDataFileMalformed},
        {"line without '='", "KarvonaData 1\nsoundfont\n", kDataFileMalformed},
        {"polyphony out of range", "KarvonaData 1\npolyphony=1000\n", kDataFileMalformed},
        {"aec neither on nor off", "KarvonaData 1\naec=maybe\n", kDataFileMalformed},
        {"no readable soundfont", "KarvonaData 1\nsoundfont=/nonexistent.sf2\n", kNoSoundFont},
        {"relative soundfont, comments, later keys", "KarvonaData 1\n# ours\nsoundfont=../small.sf2\nfuture-key=1\n", kOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case wrote, or the path of a case without text would still lead
        // to a file. Removing a file that does not exist is no error.
        std::filesystem::remove(folder.File("Data/Halvern-Lite.dat"));
        std::string path = c.text.empty() ? folder.File("Data/Halvern-Lite.dat") : WriteFile(folder, "Data/Halvern-Lite.dat", c.text);
        Engine engine(EngineMode::Stepped);
        EXPECT_EQ(engine.Open(path), c.expected);
        EXPECT_EQ(engine.IsOpen(), c.expected == kOpened);
    }
}

TEST(EngineOpen, AProgramFolderReadsItsDataFileWhenPresent) {
    TempFolder folder;
    // The lobby passes its folder with a backslash at the end.
    std::string lobbyPath = folder.Path().string() + "\\";
    // Without a data file the folder still opens, on default settings.
    OpenedData noFile = OpenDataPath(lobbyPath);
    EXPECT_EQ(noFile.result, kOpened);
    EXPECT_EQ(noFile.config.polyphony, 128);

    // Both values differ from the defaults of 128 and 256, so they can only have come from the
    // file.
    test::WriteDataFile(folder, "polyphony=64\nblock-frames=128\n");
    OpenedData withFile = OpenDataPath(lobbyPath);
    EXPECT_EQ(withFile.result, kOpened);
    EXPECT_EQ(withFile.config.polyphony, 64);
    EXPECT_EQ(withFile.config.blockFrames, 128);
    EXPECT_EQ(withFile.soundFont, test::kTestSoundFont);

    WriteFile(folder, "Data/Halvern-Lite.dat", "KarvonaData 1\nsoundfont=/nonexistent.sf2\n");
    // The same folder without the closing backslash is accepted as well.
    OpenedData deviceOnly = OpenDataPath(folder.Path().string());
    EXPECT_EQ(deviceOnly.result, kOpened) << "the lobby needs no soundfont";
    EXPECT_TRUE(deviceOnly.soundFont.empty());

    // The player's backslash path to the data file itself.
    std::string playerPath = folder.Path().string() + "\\Data\\Halvern-Lite.dat";
    // Relies on the file written above, with its unreadable soundfont, still being in place.
    EXPECT_EQ(OpenDataPath(playerPath).result, kNoSoundFont);
}

// Bytes this process has read through system calls so far.
long long BytesReadByThisProcess() {
    // Linux lists "name: number" pairs here. The rchar count includes reads served from the page
    // cache, so a cached file cannot hide a read. The result is -1 if the entry is not found.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST(EngineOpen, ADataFileOverItsCapIsRefusedUnread) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Data");
    const std::string path = folder.File("Data/Halvern-Lite.dat");
    std::ofstream(path) << "KarvonaData 1\n";
    // Grows the file with zeros to 67108864 bytes. Those would make it malformed even if it were
    // read, so the result alone proves little and the bytes read are measured too. The limit of
    // 1048576 leaves room for small reads, such as those of the counter itself.
    std::filesystem::resize_file(path, 64 << 20);   // sparse: costs no disk
    long long before = BytesReadByThisProcess();
    ASSERT_GE(before, 0);
    EXPECT_EQ(OpenDataPath(path).result, kDataFileMalformed);
    EXPECT_LT(BytesReadByThisProcess() - before, 1 << 20);
}

TEST(EngineOpen, TheShippedDataFileParses) {
    std::ifstream in(KARVONA_DATA_FILE);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto config = ParseDataFile(text, "/");
    ASSERT_TRUE(config);
    // Ties the shipped file to the built-in list: a change to one needs the same change to the
    // other.
    EXPECT_EQ(config->soundFonts, DefaultSoundFonts());
    EXPECT_EQ(config->polyphony, 128);
    EXPECT_EQ(config->blockFrames, 256);
}

TEST(EngineOpen, CallsBeforeOpeningChangeNothing) {
    Engine engine(EngineMode::Stepped);
    // The event list lives outside the engine, so events left by an earlier test would break the
    // check for emptiness below.
    test::RecordedEvents().clear();
    engine.SetCallback(test::RecordEvent);
    const char junk[64] = {};
    EXPECT_LT(engine.PlayFromBuffer(junk, sizeof junk), 0);
    EXPECT_EQ(engine.OpenLyricsFromBuffer(junk, sizeof junk), 0);
    EXPECT_EQ(engine.PlayState(), kStopped);
    EXPECT_EQ(engine.PauseStop(), kStopped);
    EXPECT_EQ(engine.PausePlay(), kStopped);
    EXPECT_EQ(engine.Stop(), 0);
    EXPECT_EQ(engine.MidiTime(), 0);
    EXPECT_EQ(engine.SetKey(3), 0);
    EXPECT_EQ(engine.SetTempo(150), 0);
    // Start values the call must replace: even without a song it gives a usable pointer and a
    // count of 0.
    const void* records = nullptr;
    int count = -1;
    EXPECT_EQ(engine.LyricTable(0, TableKind::Lines, &records, &count, 1), 0);
    EXPECT_NE(records, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(engine.TopNote(1), 72);
    EXPECT_EQ(engine.MelodyType(0), 0);
    engine.Step(1024);
    EXPECT_TRUE(test::RecordedEvents().empty());

    TempFolder folder;
    // The early calls have not spoiled the engine for opening, and a second open is refused with a
    // result of its own.
    EXPECT_EQ(engine.Open(test::WriteDataFile(folder)), kOpened);
    EXPECT_EQ(engine.Open(test::WriteDataFile(folder)), kAlreadyOpen);
}

}  // namespace
}  // namespace karvona
