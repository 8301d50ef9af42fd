// The song book and the history ask the main service for their first page: 12 rows of
// page 1, over real TCP to the main service's stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "main/main_net_work.h"
#include "support/dialogs_fixture.h"
#include "support/callback_recorder.h"
#include "support/main_service_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/stand_in_server.h"
#include "karvo/testing/temp_folder.h"

namespace {

using dialogs_test::DialogsTest;

class SongBookRequests : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        std::filesystem::create_directories("Data");
        testing_support::WriteConfig({"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS"}, m_server.IP(), m_server.Port());
        m_main = std::make_unique<MainNetWork>();
        m_main->SetSessionInfo("S-7", L"member");
        m_main->SetCallBackFunc(&testing_support::CallbackRecorder::Callback);
        App().m_pMainInterface = m_main.get();
    }
    void TearDown() override {
        App().m_pMainInterface = nullptr;
        m_main.reset();
        m_server.Stop();
        std::filesystem::current_path(m_previousFolder);
        DialogsTest::TearDown();
    }

    testing_support::StandInServer m_server;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<MainNetWork> m_main;
};

TEST_F(SongBookRequests, AskForTwelveRowsOfTheFirstPage) {
    const struct {
        int button;
        uint16_t command;
    } lists[] = {{102, 2504}, {104, 2507}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.button);
        MainMenuStack().Clear();
        ShowMainMenu();
        ClickControl(MainMenuStack().Top()->GetSafeHwnd(), list.button);
        ASSERT_TRUE(kvwin::test::PumpUntil([&] { return !m_server.RequestsFor(list.command).empty(); }, 5000));
        const auto requests = m_server.RequestsFor(list.command);
        EXPECT_EQ(requests[0].body, testing_support::XmlBody(
                                        "<SESSIONID>S-7</SESSIONID><PAGECOUNT >12</PAGECOUNT ><CURRPAGE >1</CURRPAGE >"));
    }
}

}  // namespace
