/*
 * Checks how the player's settings are read from and written back to an INI file that other
 * programs' sections share. Each test writes a text into a temporary folder, loads it into a
 * SystemConfig or saves one over it, then compares fields or the file's text. Loading covers many
 * sections, while saving may change only the main background's path and version. The return values
 * matter too: damaged content still loads as true, but a missing file gives false.
 */
#include "player/system_config.h"

#include <gtest/gtest.h>

#include "support/shell_temp_dir.h"

namespace {

// The lobby's sections share the file; the player never touches them.
const std::string kSharedFile =
    "[LobbyWindow]\r\nLeft=10\r\nPath=lobby\\keeps\\this\r\n\r\n"
    "[Skin]\r\nstrSkinPicDirectory=\\Data\\Skin\\\r\nstrXmlUIDirectory=\\Data\\UIXML\\\r\n"
    "[LanguageSet]\r\nLanguage=2\r\n"
    "[ScreenSet]\r\nnMenuType=3\r\nnFrqMode=1\r\nnPixelWidth=800\r\nnPixelHeight=600\r\n"
    "[SkinColor]\r\nRED=300\r\nGREEN=16\r\nALPHA=0.8\r\n"
    "[Correct]\r\nnCorrectValue=-120ms\r\n"
    "[MainBK]\r\nPath=C:\\old.jpg\r\nVer=3\r\n";

TEST(SystemConfigFile, ReadsThePlayersSectionsOverTheDefaults) {
    shelltest::TempFolder folder;
    folder.Write("SystemConfg.ini", kSharedFile);
    SystemConfig record;
    ASSERT_TRUE(LoadSystemConfigFile(folder.Path("SystemConfg.ini"), record));
    EXPECT_EQ(record.skinPicDirectory, L"\\Data\\Skin\\");
    EXPECT_EQ(record.xmlUiDirectory, L"\\Data\\UIXML\\");
    EXPECT_EQ(record.language, 2);
    EXPECT_EQ(record.menuType, 3);
    EXPECT_EQ(record.frequencyMode, 1);
    EXPECT_EQ(record.pixelWidth, 800);
    EXPECT_EQ(record.pixelHeight, 600);
    // Red sits in the lowest byte and blue in the highest: 300 is 0x12C and keeps 0x2C, 16 is
    // 0x10, and the absent blue stays at 0x33.
    EXPECT_EQ(record.skinColor, 0x33102Cu);   // red's low byte, green, blue missing: 51
    EXPECT_EQ(record.skinAlpha, L"0.8");
    // The leading number counts and the "ms" after it is dropped.
    EXPECT_EQ(record.correctValue, -120);
    EXPECT_EQ(record.uiConfig.m_mainBK.m_path, L"C:\\old.jpg");
    EXPECT_EQ(record.uiConfig.m_mainBK.GetVersion(), L"3");
}

TEST(SystemConfigFile, KeepsDefaultsForEmptyMissingAndDamagedValues) {
    shelltest::TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
    };
    // The garbage text passes its length, 16, because it contains zero bytes that would otherwise
    // end the string early. The oversized text starts with a valid Language=5, yet the default 1
    // is expected, so a file over 2 MiB is ignored as a whole.
    const Case cases[] = {
        {"empty values", "[LanguageSet]\nLanguage=\n[Correct]\nnCorrectValue=\n[SkinColor]\nRED=\n"},
        {"no sections", ""},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"oversized", "[LanguageSet]\nLanguage=5\n" + std::string(2u << 20, ';')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("SystemConfg.ini", c.text);
        // A new record per case, so no value can carry over from the case before.
        SystemConfig record;
        ASSERT_TRUE(LoadSystemConfigFile(folder.Path("SystemConfg.ini"), record));
        EXPECT_EQ(record.language, 1);
        EXPECT_EQ(record.pixelWidth, 1024);
        EXPECT_EQ(record.pixelHeight, 768);
        EXPECT_EQ(record.correctValue, 0);
        EXPECT_EQ(record.skinColor, 0x333333u);
        EXPECT_TRUE(record.xmlUiDirectory.empty());
    }
    folder.Write("SystemConfg.ini", "[Correct]\nnCorrectValue=abc\n[Skin]\nstrXmlUIDirectory=" + std::string(300, 'd'));
    SystemConfig record;
    // Preset to 40 to show that an unreadable number overwrites the field with 0, where a kept
    // value would still be 40.
    record.correctValue = 40;
    ASSERT_TRUE(LoadSystemConfigFile(folder.Path("SystemConfg.ini"), record));
    EXPECT_EQ(record.correctValue, 0);   // not a number: 0
    EXPECT_EQ(record.xmlUiDirectory.size(), 259u);

    // A failed load must leave the caller's record as it was, not reset it to defaults.
    SystemConfig untouched;
    untouched.language = 9;
    EXPECT_FALSE(LoadSystemConfigFile(folder.Path("missing.ini"), untouched));
    EXPECT_EQ(untouched.language, 9);
}

TEST(SystemConfigFile, SavesOnlyTheMainBackgroundAndRoundTrips) {
    shelltest::TempFolder folder;
    folder.Write("SystemConfg.ini", kSharedFile);
    SystemConfig record;
    ASSERT_TRUE(LoadSystemConfigFile(folder.Path("SystemConfg.ini"), record));
    record.uiConfig.m_mainBK.m_path = L"/opt/karvo/Picture/新背景.jpg";
    record.uiConfig.m_mainBK.SetVersion(L"4");
    record.language = 7;   // never written
    ASSERT_TRUE(SaveSystemConfigFile(record, folder.Path("SystemConfg.ini")));
    // Built from the original text with just two values swapped, so line endings, section order
    // and Language=2 must survive byte for byte. The path is expected in UTF-8, three bytes for
    // each Chinese character.
    std::string expected = kSharedFile;
    expected.replace(expected.find("C:\\old.jpg"), 10, "/opt/karvo/Picture/\xE6\x96\xB0\xE8\x83\x8C\xE6\x99\xAF.jpg");
    expected.replace(expected.find("Ver=3"), 5, "Ver=4");
    EXPECT_EQ(folder.Read("SystemConfg.ini"), expected);

    SystemConfig reread;
    ASSERT_TRUE(LoadSystemConfigFile(folder.Path("SystemConfg.ini"), reread));
    EXPECT_EQ(reread.uiConfig.m_mainBK.m_path, record.uiConfig.m_mainBK.m_path);
    EXPECT_EQ(reread.uiConfig.m_mainBK.GetVersion(), L"4");
    EXPECT_EQ(reread.language, 2);
}

TEST(SystemConfigFile, WritesNothingWithoutAFileOrWithoutValues) {
    shelltest::TempFolder folder;
    SystemConfig record;
    record.uiConfig.m_mainBK.m_path = L"x.jpg";
    EXPECT_FALSE(SaveSystemConfigFile(record, folder.Path("SystemConfg.ini")));
    EXPECT_TRUE(folder.Read("SystemConfg.ini").empty());   // never made

    folder.Write("SystemConfg.ini", "[MainBK]\nPath=a\nVer=1\n");
    // Empty fields count as nothing to save: the call succeeds and the old Path and Ver stay
    // instead of being blanked.
    SystemConfig empty;
    EXPECT_TRUE(SaveSystemConfigFile(empty, folder.Path("SystemConfg.ini")));
    EXPECT_EQ(folder.Read("SystemConfg.ini"), "[MainBK]\nPath=a\nVer=1\n");

    SystemConfig injected;   // a picture name from a server cannot add lines to the file
    injected.uiConfig.m_mainBK.m_path = L"a.jpg\r\n[LobbyWindow]\r\nLeft=0";
    // Line breaks in the path make the whole save fail; they are not stripped, and the file keeps
    // Path=a.
    EXPECT_FALSE(SaveSystemConfigFile(injected, folder.Path("SystemConfg.ini")));
    EXPECT_EQ(folder.Read("SystemConfg.ini"), "[MainBK]\nPath=a\nVer=1\n");
}

}  // namespace
