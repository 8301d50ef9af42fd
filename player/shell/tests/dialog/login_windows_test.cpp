// The player's login dialog offscreen, driven by keys as a remote control or keyboard
// drives it, against an HTTP stand-in of the account page; and the splash on a thread of
// its own.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <future>
#include <thread>

#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "neighbour_doubles.h"
#include "player/karvona_player_app.h"
#include "player/login_windows_impl.h"
#include "player/main_dialog_messages.h"
#include "support/http_stand_in.h"
#include "support/kvwin_test_support.h"
#include "uikit/flash_window.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using testing_support::HttpAnswer;
using testing_support::HttpRequestSeen;
using testing_support::QueryValue;

// Holds a login dialog under a parent window that logs only UM_CLOSE_PAGE. Tests put the focus on
// a control, press keys there and look at where the focus went, what the edits hold and whether
// the dialog is still shown.
class LoginDialog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialogtest::PrepareSkin(m_app));
        ASSERT_TRUE(m_parent.CreateEx(0, L"#32770", L"parent", WS_POPUP, 0, 0, 800, 600, nullptr));
        m_parent.LogOnly({UM_CLOSE_PAGE});
        m_parent.Log().clear();
        Open();
    }
    // The dialog goes while its definition table is still set; the table is then unset so that it
    // doesn't carry over into the next test.
    void TearDown() override {
        m_login.reset();
        uikit::SetUIDefinitionTable(nullptr);
    }

    // Also called within a test to replace a dialog that was cancelled; the assignment destroys
    // the old one before the new window is created.
    void Open() {
        m_login = std::make_unique<CLoginDlg>(&m_parent);
        ASSERT_TRUE(m_login->Create(kLoginDialogTemplate, &m_parent));
        m_login->ShowWindow(SW_SHOW);
        PumpFor(20);
    }

    int Focused() const { return ::GetDlgCtrlID(::GetFocus()); }
    // Waits until the focus has really arrived, because Press sends its key to whatever has the
    // focus at that moment.
    void Focus(int id) {
        ASSERT_NE(m_login->GetDlgItem(id), nullptr) << id;
        m_login->GetDlgItem(id)->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Focused() == id; }));
    }
    // A key pressed on whatever has the focus, as the platform delivers it.
    void Press(int key, const QString& text = {}) {
        // Looked up once, so the release goes to the widget that got the press even when the press
        // moves the focus.
        QWidget* widget = kvwin::WidgetOf(::GetFocus());
        ASSERT_NE(widget, nullptr);
        kvwin::test::SendKey(widget, QEvent::KeyPress, key, text);
        kvwin::test::SendKey(widget, QEvent::KeyRelease, key, text);
        PumpFor(20);
    }

    CKarvonaPlayerApp m_app;
    kvwin::test::RecordingWnd m_parent;
    std::unique_ptr<CLoginDlg> m_login;
};

TEST_F(LoginDialog, StartsWithItsControlsInPlace) {
    EXPECT_FALSE(m_login->GetDlgItem(kLoginBrowserPlace)->IsWindowVisible());
    EXPECT_EQ(m_login->UserEdit().GetLimitText(), 16u);
    EXPECT_EQ(m_login->PasswordEdit().GetLimitText(), 12u);
    for (int id : {kLoginUserEdit, kLoginPasswordEdit, kLoginClearUser, kLoginClearPassword, kLoginButton, kLoginCancel,
                   kLoginClose}) {
        SCOPED_TRACE(id);
        kvwin::Wnd* control = m_login->GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        RECT rect{};
        control->GetWindowRect(&rect);
        EXPECT_GT(rect.right - rect.left, 0) << "placed by the definition";
    }
    // Digits type letters, as on a remote control.
    Focus(kLoginUserEdit);
    Press(Qt::Key_2, "2");
    Press(Qt::Key_2, "2");
    // Two presses of one key make a single letter, neither "22" nor two letters.
    EXPECT_EQ(m_login->UserEdit().GetWindowText(), L"a");
}

TEST_F(LoginDialog, KeysMoveTheFocusAsTheTableSays) {
    struct Case {
        int from;
        int key;
        int to;
    };
    // The edits are empty here, so their caret has nowhere to go and Right leaves them at once;
    // the next test covers edits with text.
    const Case cases[] = {
        {kLoginUserEdit, Qt::Key_Tab, kLoginPasswordEdit},     {kLoginPasswordEdit, Qt::Key_Tab, kLoginButton},
        {kLoginCancel, Qt::Key_Left, kLoginButton},            {kLoginClearUser, Qt::Key_Left, kLoginUserEdit},
        {kLoginClearPassword, Qt::Key_Left, kLoginPasswordEdit}, {kLoginClearPassword, Qt::Key_Up, kLoginClearUser},
        {kLoginButton, Qt::Key_Up, kLoginPasswordEdit},        {kLoginCancel, Qt::Key_Up, kLoginPasswordEdit},
        {kLoginPasswordEdit, Qt::Key_Up, kLoginUserEdit},      {kLoginButton, Qt::Key_Right, kLoginCancel},
        {kLoginUserEdit, Qt::Key_Down, kLoginPasswordEdit},    {kLoginPasswordEdit, Qt::Key_Down, kLoginButton},
        {kLoginClearUser, Qt::Key_Down, kLoginClearPassword},
        {kLoginUserEdit, Qt::Key_Right, kLoginClearUser},      {kLoginPasswordEdit, Qt::Key_Right, kLoginClearPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        // Set anew for each row, so a row doesn't depend on where the one before ended.
        Focus(c.from);
        Press(c.key);
        EXPECT_EQ(Focused(), c.to);
        EXPECT_TRUE(m_login->IsWindowVisible());
    }
}

TEST_F(LoginDialog, EditsKeepTheirKeysInsideTheirText) {
    m_login->UserEdit().SetWindowText(L"abc");
    Focus(kLoginUserEdit);
    // The caret stands after "a". The first Right takes it to 2, the second to 3 at the end of the
    // text, and only the third leaves for the clear button.
    m_login->UserEdit().SetSel(1, 1);
    Press(Qt::Key_Right);
    EXPECT_EQ(Focused(), kLoginUserEdit) << "Right inside the text moves the caret";
    int start = 0;
    int end = 0;
    m_login->UserEdit().GetSel(start, end);
    EXPECT_EQ(end, 2);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    EXPECT_EQ(Focused(), kLoginClearUser);

    m_login->PasswordEdit().SetWindowText(L"pw");
    Focus(kLoginPasswordEdit);
    m_login->PasswordEdit().SetSel(2, 2);
    // In an edit Backspace deletes a character and the dialog stays open; on a button it cancels,
    // as the next test shows.
    Press(Qt::Key_Backspace, "\b");
    EXPECT_EQ(m_login->PasswordEdit().GetWindowText(), L"p");
    EXPECT_TRUE(m_login->IsWindowVisible());

    // The clear buttons empty their edit and give it the focus.
    Focus(kLoginClearUser);
    Press(Qt::Key_Return);
    EXPECT_EQ(m_login->UserEdit().GetWindowText(), L"");
    EXPECT_EQ(Focused(), kLoginUserEdit);
}

TEST_F(LoginDialog, BackspaceOutsideTheEditsAndEscapeCancel) {
    struct Case {
        int focus;
        int key;
    };
    for (const Case& c : {Case{kLoginButton, Qt::Key_Backspace}, Case{kLoginClearUser, Qt::Key_Backspace},
                          Case{kLoginUserEdit, Qt::Key_Escape}, Case{kLoginCancel, Qt::Key_Return},
                          Case{kLoginClose, Qt::Key_Return}}) {
        SCOPED_TRACE(testing::Message() << c.focus << " key " << c.key);
        // The key of the row before has closed the dialog, so each row needs a new one.
        Open();
        Focus(c.focus);
        Press(c.key);
        EXPECT_FALSE(m_login->IsWindowVisible());
    }
}

TEST_F(LoginDialog, EnterInAFilledPasswordLogsInAsTheLoginButtonDoes) {
    testing_support::HttpStandIn page;
    // Answers by the "method" of the query: 0 gets the ticket T-55, 4 gets "1", which confirms it,
    // and others get "0".
    page.Serve([](const HttpRequestSeen& request) {
        const std::string method = QueryValue(request.query, "method");
        // The page takes a moment, so the dialog is seen while it waits.
        if (method == "0") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return HttpAnswer::Ok(method == "0" ? "T-55" : method == "4" ? "1" : "0");
    });
    dialogtest::BoxAnswerer boxes(L"Error!");
    m_login->SetAccountPage(karvo::Utf8ToWide(page.Url("/KarvoBar1.5/Default.aspx")));

    // Nothing typed: the member is told, nothing is asked.
    Focus(kLoginButton);
    Press(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Answered(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"请输入用户名和密码"});
    EXPECT_TRUE(page.Requests().empty());

    m_login->UserEdit().SetWindowText(L"member7");
    // The password holds characters that have a meaning in an address: sent as they are, & would
    // end the value and # would cut off the query. The page must read back the same text.
    m_login->PasswordEdit().SetWindowText(L"p&w#中");
    Focus(kLoginPasswordEdit);
    Press(Qt::Key_Return);
    // Checked while the page still holds its answer back; after the login the animation is gone.
    EXPECT_EQ(FlashWindowMovie(m_login->LoginAnimation()), karvo::Utf8ToWide(PLAYER_TEST_FOLDER) + L"/Effect/loginsplash.swf");
    EXPECT_FALSE(m_login->IsWindowEnabled()) << "no second login while one runs";
    ASSERT_TRUE(PumpUntil([&] { return !m_login->IsWindowVisible(); }, 10000));
    EXPECT_EQ(m_login->LoginAnimation(), nullptr);
    // The attempt without a name sent nothing, so the first request is the one of this login.
    EXPECT_EQ(QueryValue(page.Requests()[0].query, "password"), "p&w#中");
    EXPECT_EQ(m_app.m_bLoggedIn, 1);
    EXPECT_EQ(m_app.m_strLoginUser, L"member7");
    EXPECT_EQ(m_app.m_strLoginPassword, L"p&w#中");
    EXPECT_EQ(m_app.m_httpAccount.ticket, L"T-55");
    EXPECT_EQ(m_app.m_httpAccount.signedIn, 1);
    EXPECT_EQ(m_app.m_httpAccount.firstTime, 0) << "the ticket was checked and confirmed";
    // The parent may get its message a little after the dialog has hidden, so it is waited for.
    ASSERT_TRUE(PumpUntil([&] { return !m_parent.Log().empty(); }));
    EXPECT_EQ(m_parent.Log()[0].message, UM_CLOSE_PAGE);
}

TEST_F(LoginDialog, AFailedLoginKeepsTheDialogWithTheTypedTexts) {
    testing_support::HttpStandIn page;
    // The same "-1" goes to any request, after a delay that leaves time to see the dialog
    // disabled.
    page.Serve([](const HttpRequestSeen&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return HttpAnswer::Ok("-1");
    });
    dialogtest::BoxAnswerer boxes(L"Error!");
    m_login->SetAccountPage(karvo::Utf8ToWide(page.Url("/KarvoBar1.5/Default.aspx")));
    m_login->UserEdit().SetWindowText(L"member7");
    m_login->PasswordEdit().SetWindowText(L"wrong");
    Focus(kLoginButton);
    Press(Qt::Key_Return);
    EXPECT_FALSE(m_login->IsWindowEnabled()) << "no second login while one runs";
    // Both are waited for: the box must be answered and the dialog enabled again before the fields
    // are compared.
    ASSERT_TRUE(PumpUntil([&] { return boxes.Answered() && m_login->IsWindowEnabled(); }, 10000));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"密码错误！请确认后再试"});
    EXPECT_TRUE(m_login->IsWindowVisible());
    EXPECT_EQ(m_login->UserEdit().GetWindowText(), L"member7");
    EXPECT_EQ(m_login->PasswordEdit().GetWindowText(), L"wrong");
    // The focus goes to the user name although the login was started from the button.
    EXPECT_EQ(Focused(), kLoginUserEdit);
    EXPECT_EQ(m_app.m_bLoggedIn, 0);
    // The rejected password stays in its edit, but the application doesn't keep it.
    EXPECT_EQ(m_app.m_strLoginPassword, L"");
}

// The movie of a splash window, read on the splash's own thread.
std::wstring SplashMovie() {
    // Gives an empty path while there is no such window, so callers can poll until the splash
    // appears.
    const HWND movie = ::FindWindow(kFlashWindowClass, nullptr);
    std::wstring path;
    if (movie != nullptr) kvwin::CallOnWindowThread(movie, [&] { path = FlashWindowMovie(movie); });
    return path;
}

TEST(Splash, ShowsTheStartsMovieAndTheNextStepsAndEndsWhenAsked) {
    player::SplashHandle handle;
    std::unique_ptr<player::LoginWindows> windows = player::NewPlayerLoginWindows();
    // RunSplash stays in its own loop until the splash ends, so it gets a thread. Here 101 brings
    // boot.swf, and the 102 posted later changes it to WaitSplash.swf.
    std::thread splash([&] { windows->RunSplash(nullptr, 101, handle); });
    const std::wstring effects = karvo::Utf8ToWide(PLAYER_TEST_FOLDER) + L"/Effect/";
    EXPECT_TRUE(PumpUntil([&] { return SplashMovie() == effects + L"boot.swf"; }));
    EXPECT_TRUE(handle.Post(UM_SPLASH_PROGRESS, 102, 0));
    EXPECT_TRUE(PumpUntil([&] { return SplashMovie() == effects + L"WaitSplash.swf"; }));
    // Without a lobby ever seen the watch leaves the start to end by itself.
    PumpFor(300);
    handle.Close(UM_SPLASH_CLOSE);
    // A join has no time limit of its own; done in a second thread, it lets the test wait at most
    // ten seconds for the result.
    std::future<void> ended = std::async(std::launch::async, [&] { splash.join(); });
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(::FindWindow(kFlashWindowClass, nullptr), nullptr);
    // Once the splash has ended the handle refuses the post and says so with false.
    EXPECT_FALSE(handle.Post(UM_SPLASH_PROGRESS, 102, 0));

    // An end asked for before the splash's window exists holds.
    player::SplashHandle early;
    // The handle remembers the request, so the RunSplash started afterwards returns without a
    // further close.
    early.Close(UM_SPLASH_CLOSE);
    std::thread quick([&] { windows->RunSplash(nullptr, 101, early); });
    std::future<void> quickEnd = std::async(std::launch::async, [&] { quick.join(); });
    ASSERT_EQ(quickEnd.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
