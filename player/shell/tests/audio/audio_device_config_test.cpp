/*
 * Checks the table that maps audio device names to settings files, and the lookup of the settings
 * in use through the registry. The table is read and written at a fixed relative path, so the
 * fixture moves the whole process into a temporary folder for the length of a test. The tests
 * follow the table from its file, through the filtering of its entries and the choice of one, to
 * the AudioConfig that the registry gives for that choice. Selection state and the modified flag
 * are checked together, since a changed choice is what makes a save necessary.
 */
#include "player/audio_device_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "player/audio_config.h"
#include "support/shell_temp_dir.h"

namespace {

// The device choices live at a path relative to the working folder (the program folder).
class AudioDeviceChoices : public testing::Test {
protected:
    // The old folder is noted before the move, and Data/AppSets is created first because the tests
    // write straight into it.
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(std::filesystem::path(m_folder.Path("Data/AppSets")));
        std::filesystem::current_path(std::filesystem::path(m_folder.Path()));
    }
    // Going back happens before m_folder is destroyed, and later tests in the same process get the
    // working folder they expect.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    void WriteChoices(const std::string& text) const { m_folder.Write("Data/AppSets/AudioDeviceConfig.xml", text); }
    std::string ReadChoices() const { return m_folder.Read("Data/AppSets/AudioDeviceConfig.xml"); }

    shelltest::TempFolder m_folder;
    std::filesystem::path m_previous;
};

TEST_F(AudioDeviceChoices, AMissingFileGivesTheBuiltInTableWrittenInItsLayout) {
    AudioDeviceConfig choices;
    // A missing file is no failure: Load returns true with the built-in table, and the table
    // counts as modified so that it gets written.
    EXPECT_TRUE(choices.Load());
    EXPECT_TRUE(choices.IsModified());
    ASSERT_TRUE(choices.Save());
    EXPECT_EQ(ReadChoices(),
              "<?xml version='1.0' encoding='UTF-8'?>\n"
              "<element CurSel=\"AudioDefConfig\" Def=\"AudioDefConfig\">\n"
              "\t<Item Name=\"AudioDefConfig\" Path=\".\\Data\\AppSets\\AudioDefConfig.xml\"/>\n"
              "\t</element>\n");
    AudioDeviceConfig reread;
    reread.Load();
    EXPECT_FALSE(reread.IsModified()) << "a table read from its file has nothing to save";
    // The path with its backslashes has to come back unchanged for the two tables to be equal.
    EXPECT_EQ(reread.Entries(), choices.Entries());
}

TEST_F(AudioDeviceChoices, ReadsEntriesThatNameSettingsUnderTheProgramFolderOnly) {
    // The root's name does not matter, and an Item inside a group counts too. Of the two USB
    // entries the later path wins. Entries lacking a name or a path are dropped, as are paths that
    // climb above the starting folder, begin with a slash or backslash, or name a drive.
    // "Data/..x/y.xml" stays, because "..x" is an ordinary folder name and not a step upwards.
    WriteChoices(R"(<?xml version='1.0' encoding='UTF-8'?>
<devices CurSel="USB" Def="Board">
  <Item Name="USB" Path=".\Data\AppSets\usb.xml"/>
  <group><Item Name="Board" Path="Data/AppSets/board.xml"/></group>
  <Item Name="USB" Path=".\Data\AppSets\usb2.xml"/>
  <Item Name="NoPath"/>
  <Item Path="nameless.xml"/>
  <Item Name="Up" Path="..\..\etc\passwd"/>
  <Item Name="Inside" Path="Data/../../x.xml"/>
  <Item Name="Rooted" Path="/etc/passwd"/>
  <Item Name="Backslash" Path="\\server\share\x.xml"/>
  <Item Name="Drive" Path="C:\x.xml"/>
  <Item Name="Dots" Path="Data/..x/y.xml"/>
</devices>)");
    AudioDeviceConfig choices;
    ASSERT_TRUE(choices.Load());
    // Dropping entries while reading does not mark the table as modified, so the file is not
    // rewritten for that reason.
    EXPECT_FALSE(choices.IsModified());
    // The comparator is part of the map's type, so it has to match that of Entries() for the
    // comparison to compile.
    const std::map<std::wstring, std::wstring, Utf16Less> expected = {
        {L"Board", L"Data/AppSets/board.xml"}, {L"Dots", L"Data/..x/y.xml"}, {L"USB", L".\\Data\\AppSets\\usb2.xml"}};
    EXPECT_EQ(choices.Entries(), expected);
    EXPECT_EQ(choices.CurSel(), L"USB");
    EXPECT_EQ(choices.Def(), L"Board");
}

TEST_F(AudioDeviceChoices, ATableWithoutUsableEntriesIsReplacedByTheBuiltInOne) {
    // Three ways to end up without entries: text that is no XML, a root without items, and an item
    // whose path leads upwards. The CurSel "X" of the file goes together with its entries.
    for (const std::string& text : {std::string("garbage"), std::string("<element CurSel=\"X\"/>"),
                                    std::string("<element CurSel=\"X\"><Item Name=\"X\" Path=\"../x.xml\"/></element>")}) {
        SCOPED_TRACE(text);
        WriteChoices(text);
        AudioDeviceConfig choices;
        choices.Load();
        EXPECT_TRUE(choices.IsModified());
        EXPECT_EQ(choices.CurSel(), L"AudioDefConfig");
        ASSERT_EQ(choices.Entries().size(), 1u);
    }
}

TEST_F(AudioDeviceChoices, ChoosesTheEntryOfADevice) {
    WriteChoices(R"(<element CurSel="Realtek" Def="Realtek"><Item Name="USB" Path="a.xml"/><Item Name="Realtek" Path="b.xml"/><Item Name="Audio" Path="c.xml"/></element>)");
    // The choice is a plain function pointer, so the lambdas in the table cannot capture anything
    // and get the table as their argument.
    struct Case {
        const char* what;
        int (*choose)(AudioDeviceConfig&);
        int result;
        const wchar_t* current;
        bool changed;
    };
    // Select wants the whole name, so "US" does not find USB. SelectForDevice looks for entry
    // names inside the device's name: "USB Audio Device" contains both USB and Audio, and Audio
    // sorts first. The match minds upper and lower case, so "usb audio" finds nothing and the
    // current choice stays.
    const Case cases[] = {
        {"the current name", [](AudioDeviceConfig& c) { return c.Select(L"Realtek"); }, 1, L"Realtek", false},
        {"another entry's exact name", [](AudioDeviceConfig& c) { return c.Select(L"USB"); }, 1, L"USB", true},
        {"no such entry", [](AudioDeviceConfig& c) { return c.Select(L"US"); }, 0, L"Realtek", false},
        {"two names in the device: the first in name order",
         [](AudioDeviceConfig& c) { return c.SelectForDevice(L"USB Audio Device"); }, 1, L"Audio", true},
        {"the device's name is the current one",
         [](AudioDeviceConfig& c) { return c.SelectForDevice(L"Realtek"); }, 1, L"Realtek", false},
        {"no name in the device", [](AudioDeviceConfig& c) { return c.SelectForDevice(L"usb audio"); }, 0, L"Realtek", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, so that one case's choice and modified flag do not carry over
        // to the next.
        AudioDeviceConfig choices;
        choices.Load();
        EXPECT_EQ(c.choose(choices), c.result);
        EXPECT_EQ(choices.CurSel(), c.current);
        EXPECT_EQ(choices.IsModified(), c.changed);
    }
    AudioDeviceConfig choices;
    choices.Load();
    choices.Select(L"USB");
    choices.SelectDefault();
    // The default comes from the file's Def, here Realtek, and not from the built-in table.
    EXPECT_EQ(choices.CurSel(), L"Realtek");
}

TEST_F(AudioDeviceChoices, TheRegistryGivesTheSettingsOfTheCurrentEntryElseTheDefault) {
    WriteChoices(R"(<element CurSel="Gone" Def="Board"><Item Name="Board" Path="Data/AppSets/board.xml"/><Item Name="USB" Path="Data/AppSets/usb.xml"/></element>)");
    m_folder.Write("Data/AppSets/usb.xml", R"(<Set><Value><Item Name="KEY" Min="-6" Max="6" Cur="5"/></Value></Set>)");
    CAppSets sets;
    RegisterAudioChoices(sets);
    ASSERT_NE(FindAudioDeviceConfig(sets), nullptr);
    // CurSel is "Gone", which no entry has, so there are no current settings and AudioConfigInUse
    // falls back to the entry named by Def.
    EXPECT_EQ(FindCurrentAudioConfig(sets), nullptr);
    AudioConfig* board = FindDefaultAudioConfig(sets);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(AudioConfigInUse(sets), board);
    // The lookup follows the table's choice at the time of the call; nothing has to be registered
    // again after Select.
    FindAudioDeviceConfig(sets)->Select(L"USB");
    ASSERT_NE(AudioConfigInUse(sets), nullptr);
    // The 5 comes from usb.xml; the built-in KEY is 0, so settings that were not read from the
    // file would fail here.
    EXPECT_EQ(AudioConfigInUse(sets)->FindItem(kItemKey)->Cur, 5);

    // At exit every file is written, the missing ones too.
    sets.SaveAll();
    // This file did not exist before SaveAll, although the table named it.
    EXPECT_NE(m_folder.Read("Data/AppSets/board.xml").find("<Set>"), std::string::npos);
    // The choice made by Select above is saved along with the settings.
    EXPECT_NE(ReadChoices().find("CurSel=\"USB\""), std::string::npos);
}

}  // namespace
