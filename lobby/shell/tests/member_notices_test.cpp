// The exit choice offscreen: the dot and the tick where the choice and the remember flag
// say, clicks that move them, and the choice written only into an existing settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvo/text_codec.h"
#include "kvwin/messages.h"
#include "lobby/member_notices.h"
#include "lobbykit/ini_files.h"
#include "support/lobby_window_fixture.h"
#include "uikit/kit_utilities.h"

namespace {

using lobby::CExitSetupDlg;
using lobby::test::LobbyWindowTest;
using uikit::test::PixelAt;
using uikit::test::Settle;

// Runs the exit dialog against its offscreen image and its settings file, and checks how far the
// upgrade bar fills. Clicks go in as window messages, and each result is read twice, from the
// dialog's members and from single pixels. The save test starts with the settings file removed,
// because a missing file must stay missing, and then writes one to show that its other section
// survives.
class ExitChoiceTest : public LobbyWindowTest {
protected:
    // Only the button press is sent, so the dialog has to react to the press itself, without a
    // release.
    void Click(CExitSetupDlg& dialog, int x, int y) {
        dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Settle(30);
    }
};

TEST_F(ExitChoiceTest, TheDotAndTheTickFollowTheChoiceAndTheRememberBox) {
    CExitSetupDlg dialog(nullptr, 1, 0);
    ASSERT_TRUE(dialog.Create(lobby::IDD_EXIT_SETUP, nullptr));
    dialog.ShowWindow(SW_SHOW);
    Settle(100);
    auto image = [&] { return dialog.MemoryImage().GetImage(); };
    // The dialog opens with choice 1 and remember 0, so the dot sits on the second row at y 120
    // and the tick is absent.
    EXPECT_EQ(PixelAt(image(), 105, 120), lobby::test::kDotColor);
    EXPECT_NE(PixelAt(image(), 105, 100), lobby::test::kDotColor);
    EXPECT_NE(PixelAt(image(), 20, 162), lobby::test::kTickColor);

    Click(dialog, 150, 100);   // the first row: hide to the tray
    EXPECT_EQ(dialog.m_choice, 0);
    EXPECT_EQ(PixelAt(image(), 105, 100), lobby::test::kDotColor);
    EXPECT_NE(PixelAt(image(), 105, 120), lobby::test::kDotColor);
    Click(dialog, 150, 120);   // the second row: quit
    EXPECT_EQ(dialog.m_choice, 1);
    Click(dialog, 50, 160);    // the remember box, twice
    EXPECT_EQ(dialog.m_remember, 1);
    EXPECT_EQ(PixelAt(image(), 20, 162), lobby::test::kTickColor);
    Click(dialog, 50, 160);
    EXPECT_EQ(dialog.m_remember, 0);
    EXPECT_NE(PixelAt(image(), 20, 162), lobby::test::kTickColor);
    dialog.DestroyWindow();
}

TEST_F(ExitChoiceTest, TheChoiceIsWrittenOnlyIntoAnExistingSettingsFile) {
    const std::filesystem::path settings = karvo::WideToUtf8(CopyIniPath());
    std::filesystem::remove(settings);
    // Constructed with 0 and 0 and then set to 1 and 1, so the values read back later can only
    // come from the changed members.
    CExitSetupDlg dialog(nullptr, 0, 0);
    dialog.m_choice = 1;
    dialog.m_remember = 1;
    dialog.SaveChoice();
    EXPECT_FALSE(std::filesystem::exists(settings));

    const bool madeFolder = std::filesystem::create_directories(settings.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // SaveChoice looks for the file.
    std::ofstream(settings) << "[AudioSet]\nVOL=100\n";
    dialog.SaveChoice();
    EXPECT_EQ(ReadIniString(L"ExitSetup", L"ExitFlg", CopyIniPath()), L"1");
    EXPECT_EQ(ReadIniString(L"ExitSetup", L"SaveFlg", CopyIniPath()), L"1");
    EXPECT_EQ(ReadIniString(L"AudioSet", L"VOL", CopyIniPath()), L"100");
    std::filesystem::remove(settings);
    // create_directories returns true only if it made a folder, so a folder that was there before
    // the test is kept.
    if (madeFolder) std::filesystem::remove(settings.parent_path());
}

TEST(LobbyUpgradePrompt, TheBarFillsTheMembersShareOfItsSixtyOnePixels) {
    // 61 * 50 / 100 is 30.5 and the fraction is dropped. Shares outside 0 to 100 are held to the
    // ends: 250 fills all 61 pixels and -5 fills none.
    EXPECT_EQ(lobby::UpgradeBarFill(50), 30);
    EXPECT_EQ(lobby::UpgradeBarFill(100), 61);
    EXPECT_EQ(lobby::UpgradeBarFill(0), 0);
    EXPECT_EQ(lobby::UpgradeBarFill(250), 61);
    EXPECT_EQ(lobby::UpgradeBarFill(-5), 0);
}

}  // namespace
