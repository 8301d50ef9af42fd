// The song book and the history ask the main service for their first page: 12 rows of
// page 1, over real TCP to the main service's stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/temp_folder.h"
#include "karvonet/main_interface.h"
#include "support/dialogs_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/stand_in_server.h"

namespace {

using dialogs_test::DialogsTest;

class SongBookRequests : public DialogsTest {
protected:
    void SetUp() override {
        // The base comes first: it sets App().m_pMainInterface to null, which would wipe out the
        // pointer stored below.
        DialogsTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        // From here on relative paths such as Data land in the temporary folder, not where the
        // tests were started.
        std::filesystem::current_path(m_folder.Path());
        std::filesystem::create_directories("Data");
        testing_support::WriteConfig({"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS"}, m_server.IP(), m_server.Port());
        m_main = CMainInterface::CreateInstance();
        m_main->SetSessionInfo("S-7", L"member");
        m_main->SetCallBackFunc(&PlayerNetResultCallback);   // as the player sets it
        App().m_pMainInterface = m_main;
    }
    // Goes in reverse: the application lets go of the interface before it is released, the server
    // stops after its client, and the working folder is put back before m_folder is destroyed with
    // the fixture.
    void TearDown() override {
        App().m_pMainInterface = nullptr;
        CMainInterface::ReleaseInstance();
        m_server.Stop();
        std::filesystem::current_path(m_previousFolder);
        DialogsTest::TearDown();
    }

    testing_support::StandInServer m_server;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    CMainInterface* m_main = nullptr;
};

TEST_F(SongBookRequests, AskForTwelveRowsOfTheFirstPage) {
    const struct {
        // A main menu button and the command its click must send: 102 goes with 2504, 104 with
        // 2507.
        int button;
        uint16_t command;
    } lists[] = {{102, 2504}, {104, 2507}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.button);
        // Cleared so that the second round clicks in a fresh main menu and not in the page the
        // first one opened.
        MainMenuStack().Clear();
        ShowMainMenu();
        ClickControl(MainMenuStack().Top()->GetSafeHwnd(), list.button);
        ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !m_server.RequestsFor(list.command).empty(); }, 5000));
        const auto requests = m_server.RequestsFor(list.command);
        // The blanks before the closing brackets belong to the expected text, which is searched
        // for exactly as written; S-7 is the session set in SetUp.
        EXPECT_NE(requests[0].body.find("<SESSIONID>S-7</SESSIONID><PAGECOUNT >12</PAGECOUNT ><CURRPAGE >1</CURRPAGE >"),
                  std::string::npos)
            << requests[0].body;
    }
}

}  // namespace
