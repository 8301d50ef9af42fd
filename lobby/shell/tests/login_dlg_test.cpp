// The login window offscreen: the two switches hold each other, typing another account
// empties a remembered password, and the saved login fills the edits.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_templates.h"
#include "karvo/secret_store.h"
#include "karvo/testing/temp_folder.h"
#include "kvwin/control_codes.h"
#include "kvwin/messages.h"
#include "lobby/lobby_state.h"
#include "lobby/login_dlg.h"
#include "lobby/login_windows.h"
#include "support/lobby_window_fixture.h"

namespace {

using lobby::CLoginDlg;
using lobby::test::LobbyWindowTest;
using uikit::test::Settle;

// Each test gets a new temporary folder, which holds both the saved login and the key store, so no
// login passes from one test to another.
class LoginWindowTest : public LobbyWindowTest {
protected:
    void SetUp() override {
        LobbyWindowTest::SetUp();
        lobby::RegisterLobbyTemplates();
    }
    // Every call makes a new manager over the same two folders; what one saved reaches the next
    // only through the files.
    std::unique_ptr<lobby::CLoginFileManager> Files() {
        return std::make_unique<lobby::CLoginFileManager>(m_folder.Path().string(),
                                                          karvo::CreateFileKeySecretStore(m_folder.Path() / "keys"));
    }
    void Click(CLoginDlg& login, const RECT& rect) {
        // Presses two pixels inside the rectangle and sends no release, so the switches must act
        // on the press itself.
        login.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.left + 2, rect.top + 2));
        Settle(20);
    }

    TempFolder m_folder;
};

TEST_F(LoginWindowTest, TheSwitchesHoldEachOtherAndTheSavedLoginFillsTheEdits) {
    // Saved before the window is created, because the window reads the file while it opens.
    ASSERT_TRUE(Files()->Save(lobby::LoginRecord{L"member", L"secret", 1, 0}));
    CLoginDlg login(nullptr, Files());
    ASSERT_TRUE(login.Create(lobby::IDD_LOGIN_DIALOG, nullptr));
    Settle(50);
    ASSERT_NE(login.Overlay(), nullptr);
    EXPECT_EQ(login.Overlay()->AccountText(), L"member");
    EXPECT_EQ(login.Overlay()->PasswordText(), L"secret");
    EXPECT_EQ(login.RememberFlag(), 1);
    EXPECT_EQ(login.AutoLoginFlag(), 0);

    // Each row starts from the flags the row before it left. From remember 1 and auto-login 0 the
    // pairs run 1,1 then 0,0 then 1,1 then 1,0, so auto-login is never on without remember.
    const struct {
        const char* click;
        const RECT* rect;
        int remember;
        int autoLogin;
    } steps[] = {
        {"auto-login on turns remember on", &CLoginDlg::kAutoLoginRect, 1, 1},
        {"remember off turns auto-login off", &CLoginDlg::kRememberRect, 0, 0},
        {"auto-login on again", &CLoginDlg::kAutoLoginRect, 1, 1},
        {"auto-login off keeps remember", &CLoginDlg::kAutoLoginRect, 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        Click(login, *step.rect);
        EXPECT_EQ(login.RememberFlag(), step.remember);
        EXPECT_EQ(login.AutoLoginFlag(), step.autoLogin);
    }

    // Another account typed: the remembered password is not its password.
    kvwin::Wnd* account = login.Overlay()->GetDlgItem(lobby::kAccountEditId);
    ASSERT_NE(account, nullptr);
    // Stands in for typing: the edit's change must reach the overlay, which empties the password
    // edit in answer.
    account->SetWindowText(L"someone");
    Settle(20);
    EXPECT_EQ(login.Overlay()->PasswordText(), L"");
    login.DestroyWindow();
}

// Nothing is saved beforehand, so the flags and the password come from an absent file; opening the
// window is what creates user.dat.
TEST_F(LoginWindowTest, AFirstStartFindsNoSavedLoginAndLeavesAnEmptyFileOfItsOwn) {
    CLoginDlg login(nullptr, Files());
    ASSERT_TRUE(login.Create(lobby::IDD_LOGIN_DIALOG, nullptr));
    Settle(50);
    EXPECT_EQ(login.RememberFlag(), 0);
    EXPECT_EQ(login.AutoLoginFlag(), 0);
    EXPECT_EQ(login.Overlay()->PasswordText(), L"");
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "user.dat"));
    login.DestroyWindow();
}

}  // namespace
