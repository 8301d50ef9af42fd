/*
 * Compares the installed, recorded and listed version of each component and follows what the
 * comparison leaves in the updater folder. CompareComponentVersion yields a result from 0 to 5 for
 * one component; CompareVersionList works through all.list, writes update.list and
 * version_check.list, deletes outdated programs and decides whether to download, prompt or finish.
 * The notifier is shared across a whole list, so that clients are not told again for each
 * component.
 */
#include "core/version_compare.h"

#include <gtest/gtest.h>

#include "core/version_record.h"
#include "support/updater_fixture.h"

namespace {

using namespace testing_support;
using updater::CompareOutcome;

// The fields are name, size in bytes, version and category.
constexpr const char* kPlayerLine = "player_setup.exe,1048576,105,sys";

// The notifier works on m_desktop itself, since a test sets window titles after both are made, so
// the desktop has to be declared first.
class VersionCompareTest : public UpdaterFolderTest {
protected:
    FakeDesktop m_desktop;
    updater::ClientNotifier m_notifier{m_desktop};
};

TEST_F(VersionCompareTest, GivesEveryResultFromTheInstalledRecordedAndListedVersions) {
    struct Case {
        const char* why;
        const char* ini;      // ini/player.ini; nullptr: none
        const char* record;   // version_check.list; nullptr: none
        int listed;
        // 0 means nothing to fetch. 1 and 2 are the listed version's lead over the recorded one,
        // and 3 is a larger lead or no record. 4 and 5 mean the listed version is already recorded
        // but unfinished, with state 0 or 2.
        int result;
        const char* recordAfter;   // version_check.list after CompareVersionList
        // Results 3 and 5, the ones recorded with state 2, are those that tell the clients.
        bool clientsTold;
    };
    // The lead is counted from the record and not from the ini file: installed 100, recorded 103
    // and listed 105 give 105 - 103 = 2. The ini file matters just for being current or not. Names
    // match in any case, and a rewritten line takes the list's spelling.
    const Case cases[] = {
        {"installed is current", "version:105#\r\n", "player_setup.exe,100,0\r\n", 105, 0, "player_setup.exe,100,0\r\n", false},
        {"installed is newer", "x\r\nversion:107#\r\n", nullptr, 105, 0, nullptr, false},
        {"fetched already", "version:104#", "player_setup.exe,105,1\r\n", 105, 0, "player_setup.exe,105,1\r\n", false},
        {"one ahead of the record", "version:104#", "PLAYER_SETUP.EXE,104,1\r\n", 105, 1, "player_setup.exe,105,0\r\n", false},
        {"two ahead of the record", "version:100#", "player_setup.exe,103,1\r\n", 105, 2, "player_setup.exe,105,0\r\n", false},
        {"no record", "version:104#", nullptr, 105, 3, "player_setup.exe,105,2\r\n", true},
        {"three ahead of the record", "version:100#", "player_setup.exe,102,1\r\n", 105, 3, "player_setup.exe,105,2\r\n", true},
        {"no ini file", nullptr, "player_setup.exe,104,1\r\n", 105, 1, "player_setup.exe,105,0\r\n", false},
        {"an ini without '#'", "version:104\r\n", "player_setup.exe,104,1\r\n", 105, 1, "player_setup.exe,105,0\r\n", false},
        {"unfinished, state 0", "version:104#", "player_setup.exe,105,0\r\n", 105, 4, "player_setup.exe,105,0\r\n", false},
        {"unfinished, state 2", "version:104#", "player_setup.exe,105,2\r\n", 105, 5, "player_setup.exe,105,2\r\n", true},
        {"the last line decides", "version:104#", "player_setup.exe,105,1\r\nplayer_setup.exe,105,0\r\n", 105, 4,
         "player_setup.exe,105,1\r\nplayer_setup.exe,105,0\r\n", false},
        {"other components stay", "version:104#", "other_x,1,1\r\nplayer_setup.exe,104,1\r\n", 105, 1,
         "other_x,1,1\r\nplayer_setup.exe,105,0\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts without ini files or a record, so none inherits the versions of the one
        // before.
        std::filesystem::remove_all(m_temp.Path() / "ini");
        std::filesystem::remove(m_paths.VersionCheckList());
        if (c.ini) WriteFile("ini/player.ini", c.ini);
        if (c.record) WriteFile("version_check.list", c.record);
        std::string line = "player_setup.exe,1048576," + std::to_string(c.listed) + ",sys";

        FakeDesktop desktop;
        updater::ClientNotifier notifier(desktop);
        auto component = updater::ParseComponentLine(line);
        ASSERT_TRUE(component);
        // Tried alone first, while the record is still as the case wrote it, because
        // CompareVersionList changes it.
        EXPECT_EQ(updater::CompareComponentVersion(m_paths, notifier, *component), c.result);

        WriteFile("all.list", line + "\r\n");
        updater::CompareVersionList(m_paths, notifier);
        EXPECT_EQ(ReadFile("update.list"), c.result == 0 ? "" : line + "\r\n");
        // A null record stands for no file, which reads as empty text.
        EXPECT_EQ(ReadFile("version_check.list"), c.recordAfter ? c.recordAfter : "");
        // The count covers both comparisons above, as they share this notifier.
        EXPECT_EQ(notifier.NotifiedCount() > 0, c.clientsTold);
        // A list left behind would be read by the next case, where a result of 0 expects it to be
        // empty.
        std::filesystem::remove(m_paths.UpdateList());
    }
}

TEST_F(VersionCompareTest, DeletesTheOldFileOnlyForANewVersionAndKeepsAPartialOne) {
    WriteFile("ini/player.ini", "version:104#");
    WriteFile("ini/flashpack.ini", "version:3#");
    WriteFile("ini/tones.ini", "version:6#");
    // Flashpack is recorded at the listed version 4 with state 0, which gives result 4. The player
    // and the tones have no record, so both give result 3 and lose their old file.
    WriteFile("version_check.list", "flashpack_a.exe,4,0\r\n");
    WriteFile("sys/player_setup.exe", "old version");
    WriteFile("flash/flashpack_a.exe", "partial");
    WriteFile("records/tones_pack.exe", "old tones");
    WriteFile("all.list", std::string(kPlayerLine) + "\r\nflashpack_a.exe,100,4,flash\r\ntones_pack.exe,5,7,record\r\n");

    EXPECT_EQ(updater::CompareVersionList(m_paths, m_notifier), CompareOutcome::LoadQueue);
    EXPECT_FALSE(Exists("sys/player_setup.exe"));
    EXPECT_EQ(ReadFile("flash/flashpack_a.exe"), "partial");   // result 4: the download resumes
    EXPECT_FALSE(Exists("records/tones_pack.exe"));             // category "record" lives in records
    // The full list is used up; the lines to be fetched live on in update.list, in their old
    // order.
    EXPECT_FALSE(Exists("all.list"));
    EXPECT_EQ(ReadFile("update.list"), std::string(kPlayerLine) +
                                           "\r\nflashpack_a.exe,100,4,flash\r\ntones_pack.exe,5,7,record\r\n");
}

TEST_F(VersionCompareTest, NeverTouchesAFileForALineItRefuses) {
    WriteFile("victim_file", "keep");
    WriteFile("sys/keep_me.exe", "keep");
    // The refused lines are a name that climbs out of its folder, one with a folder in it, one of
    // 66 characters and one whose version is not a number. The first and the last would otherwise
    // lead to the two files written above.
    WriteFile("all.list", "../victim_file,1,1,sys\r\nsys/keep_me.exe,1,1,sys\r\n" +
                              std::string(60, 'k') + "_x.exe,1,1,sys\r\nkeep_me.exe,1,x,sys\r\n");
    EXPECT_NE(updater::CompareVersionList(m_paths, m_notifier), CompareOutcome::LoadQueue);
    EXPECT_EQ(ReadFile("victim_file"), "keep");
    EXPECT_EQ(ReadFile("sys/keep_me.exe"), "keep");
    // Not even a record is started for a refused line.
    EXPECT_FALSE(Exists("version_check.list"));
}

TEST_F(VersionCompareTest, TellsTheClientsOnlyUntilTwoWindowsWereCounted) {
    m_desktop.windowTitles = {L"Karvona 2012", L"Karvona Player"};
    WriteFile("ini/clientnamelist.ini", "Karvona 2012\r\nKarvona Player\r\nNot there\r\n");
    // Three new components would each tell the clients, but the first already counts two windows,
    // so the other two add no requests.
    WriteFile("all.list", "a_1.exe,1,1,sys\r\nb_1.exe,1,1,sys\r\nc_1.exe,1,1,sys\r\n");
    updater::CompareVersionList(m_paths, m_notifier);
    EXPECT_EQ(m_notifier.NotifiedCount(), 2);
    // One round goes through the whole name list, including the title that has no window.
    EXPECT_EQ(m_desktop.CloseRequests(), (std::vector<std::wstring>{L"Karvona 2012", L"Karvona Player", L"Not there"}));
}

TEST_F(VersionCompareTest, DecidesWhatHappensWhenNothingIsToBeFetched) {
    struct Case {
        const char* why;
        std::vector<std::string> files;
        CompareOutcome outcome;
        bool foldersLeft;
    };
    // The extension counts in any case, as in res_pack.EXE, while a program in a subfolder such as
    // update/sub does not count as waiting.
    const Case cases[] = {
        {"all folders empty", {}, CompareOutcome::Finish, false},
        {"a set-up program waits", {"resource/res_pack.EXE"}, CompareOutcome::Prompt, true},
        {"only other files", {"flash/notes.txt", "update/sub/x.exe"}, CompareOutcome::Finish, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const std::string& file : c.files) WriteFile(file, "x");
        // This line does not parse as a component, so no download comes of it.
        WriteFile("all.list", "ignored line\r\n");
        FakeDesktop desktop;
        updater::ClientNotifier notifier(desktop);
        EXPECT_EQ(updater::CompareVersionList(m_paths, notifier), c.outcome);
        EXPECT_EQ(notifier.NotifiedCount(), c.outcome == CompareOutcome::Prompt ? 1 : 0);
        EXPECT_FALSE(Exists("update.list"));
        // In the prompt case all five folders exist though a file was put in just one: the
        // comparison creates the missing ones and removes them when it ends with Finish.
        for (const char* folder : {"sys", "flash", "records", "resource", "update"}) EXPECT_EQ(Exists(folder), c.foldersLeft);
        // The waiting program must go, or the next case would prompt as well.
        for (const char* folder : {"sys", "flash", "records", "resource", "update"})
            std::filesystem::remove_all(m_temp.Path() / folder);
    }
}

TEST_F(VersionCompareTest, KeepsTheRecordWholeWhenItCannotBeReplaced) {
    WriteFile("version_check.list", "a_x,1,1\r\nb_x,2,0\r\n");
    // The name matches b_x in any case, so its line is replaced where it stands instead of a third
    // being added.
    EXPECT_TRUE(updater::WriteVersionRecord(m_paths, "B_X", "3", 1));
    EXPECT_EQ(ReadFile("version_check.list"), "a_x,1,1\r\nB_X,3,1\r\n");
    EXPECT_FALSE(Exists("temp_version.list"));

    // The new record cannot be written beside the old one: the old one stays as it was.
    std::filesystem::create_directory(m_paths.TempVersionList());
    // A directory now has the temporary file's name, so opening that file for writing fails before
    // the old record is touched.
    EXPECT_FALSE(updater::WriteVersionRecord(m_paths, "c_x", "1", 0));
    EXPECT_EQ(ReadFile("version_check.list"), "a_x,1,1\r\nB_X,3,1\r\n");
}

}  // namespace
