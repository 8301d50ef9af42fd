// The main dialog offscreen, with a window of the test standing for the lobby, the singing
// engine on no sound device, and neighbours that record what the dialog asks of them.
#include "player/karvona_player_dlg.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "neighbour_doubles.h"
#include "player/karvona_player_app.h"
#include "player/main_dialog_messages.h"
#include "support/kvwin_test_support.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace {

using dialogtest::Calls;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;

// The dialog with the messages it handled.
class ObservedDialog : public CKarvonaPlayerDlg {
public:
    // Keeps messages from WM_USER up, the range the UM_ messages come from, and leaves the
    // system's own out. The message is recorded before the base class handles it, so Saw answers
    // true even while the handler is still running a loop of its own.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) m_seen.push_back(message);
        return CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
    }
    bool Saw(UINT message) const { return std::find(m_seen.begin(), m_seen.end(), message) != m_seen.end(); }
    std::vector<UINT> m_seen;
};

RECT ScreenRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

class MainDialog : public testing::Test {
protected:
    // Runs once, before the first fixture. The doubles go in before a dialog can ask for a
    // neighbour, and the audio variable is set before KarvoOpenW starts the engine.
    static void SetUpTestSuite() {
        dialogtest::InstallDoubles();
        ::setenv("KARVONA_AUDIO", "null", 1);
        ASSERT_GE(KarvoOpenW(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/Halvern-Lite.dat").c_str()), 0);
    }

    // The order matters: definitions and accelerators come first, then the lobby window with its
    // handler, then the dialog. The dialog announces itself while it starts, so a lobby made later
    // would miss that message.
    void SetUp() override {
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        RegisterKitAccelerators();
        ASSERT_TRUE(m_lobby.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
        // The COPYDATASTRUCT is valid only while the sender's call lasts, so the code is copied
        // out here and the pointer is not kept.
        m_lobby.SetHandler([this](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (message != WM_COPYDATA) return false;
            m_lobbyCodes.push_back(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
            *result = TRUE;
            return true;
        });
        m_dialog = std::make_unique<ObservedDialog>();
        ASSERT_TRUE(m_dialog->Create(kMainDialogTemplate, nullptr));
        // Start-up goes on after Create returns. The dialog counts as ready once it is enabled,
        // and the short pump after that lets messages still queued be handled.
        ASSERT_TRUE(PumpUntil([&] { return m_dialog->IsWindowEnabled(); }));
        PumpFor(20);
        // Drops what start-up recorded, so a test sees only the calls it caused itself.
        // m_lobbyCodes is left alone because the announcement test reads it.
        Calls().clear();
        dialogtest::Tips().clear();
    }

    // The dialog goes before the lobby: a lobby window that disappears first makes a living dialog
    // quit, as the last test shows.
    void TearDown() override {
        m_dialog.reset();
        m_lobby.DestroyWindow();
        PumpFor(20);
    }

    // A key as the member presses it on the dialog.
    void Press(int key) {
        // The key goes to the Qt widget behind the window handle, so it takes the toolkit's own
        // path into the dialog.
        QWidget* widget = kvwin::WidgetOf(m_dialog->GetSafeHwnd());
        ASSERT_NE(widget, nullptr);
        kvwin::test::SendKey(widget, QEvent::KeyPress, key);
        kvwin::test::SendKey(widget, QEvent::KeyRelease, key);
        // Gives messages posted by the key time to arrive before the caller looks at Calls or Saw.
        PumpFor(30);
    }

    // SetUp hands the address of m_texts to the kit, so this member stands before the dialog and
    // is destroyed after it.
    CKarvonaPlayerApp m_app;
    kvwin::test::RecordingWnd m_lobby;
    std::vector<ULONG_PTR> m_lobbyCodes;
    // Made once the definitions are in place, as the program makes it.
    std::unique_ptr<ObservedDialog> m_dialog;
};

TEST(LyricLayout, RowsFollowTheLyricAreaAndTheClientHeight) {
    struct Case {
        int a, b, clientHeight;
        LONG windowTop, rowHeight;
        float fontPixels;
    };
    // The expected values follow h = (a + H - b) / 4 + (b - a) for client height H. The window top
    // is H - h, a row is (h - (b - a)) / 2 and the font is 0.75 of a row. For 500, 420, 600: h =
    // 170 - 80 = 90, top 510, rows (90 + 80) / 2 = 85, font 63.75. In the extreme case h stops at
    // 1,000,000,000, giving the top 600 - 1,000,000,000, and the rows end at 0 instead of going
    // negative.
    const Case cases[] = {
        {420, 500, 600, 390, 65, 48.75f},   // the shipped definition: h = 130 + 80 = 210
        {0, 0, 600, 450, 75, 56.25f},       // no area: a quarter of the client, no free band
        {3, 10, 601, 446, 74, 55.5f},       // h = 148.5 + 7, truncated to 155
        {500, 420, 600, 510, 85, 63.75f},   // an upside-down area: rows from -80
        {INT32_MIN, INT32_MAX, 600, -999999400, 0, 0.0f},   // held to the int range, no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b << ", " << c.clientHeight);
        const LyricLayout layout = ComputeLyricLayout(c.a, c.b, 800, c.clientHeight);
        EXPECT_EQ(layout.window.top, c.windowTop);
        EXPECT_EQ(layout.window.bottom, c.clientHeight);
        EXPECT_EQ(layout.window.right, 800);
        EXPECT_EQ(layout.upperRow.bottom - layout.upperRow.top, c.rowHeight);
        EXPECT_EQ(layout.lowerRow.top, layout.upperRow.bottom);
        EXPECT_EQ(layout.lowerRow.bottom - layout.lowerRow.top, c.rowHeight);
        EXPECT_FLOAT_EQ(layout.fontPixels, c.fontPixels);
    }
}

TEST_F(MainDialog, AnnouncesItselfToTheLobbyAndSetsUpItsLyricWindow) {
    // Compares the whole list, so a repeated announcement or another code fails as well.
    EXPECT_EQ(m_lobbyCodes, std::vector<ULONG_PTR>{karvo::copydata::COPYDATA_PLAYER_READY});
    EXPECT_EQ(::FindWindow(L"#32770", L"Karvona Player"), m_dialog->GetSafeHwnd());
    dialogtest::LyricWindowDouble* lyrics = dialogtest::LastLyricWindow();
    ASSERT_NE(lyrics, nullptr);
    // Row rectangles count from the lyric window's own top: 80 free pixels, then two rows of 65,
    // ending at 145 and 210.
    EXPECT_EQ(lyrics->m_upper.top, 80);
    EXPECT_EQ(lyrics->m_upper.bottom, 145);
    EXPECT_EQ(lyrics->m_lower.bottom, 210);
    EXPECT_FLOAT_EQ(lyrics->m_fontPixels, 48.75f);
    EXPECT_EQ(lyrics->m_timeSource, &KarvoGetMidiTime);
    EXPECT_EQ(GetMainDialog(), m_dialog.get());
}

TEST_F(MainDialog, PlacesTheLyricWindowAndVisibleNoticesFromTheClientOrigin) {
    // Both notices are on screen before the move, since the test is about visible ones.
    m_dialog->ShowNotice(L"月亮代表我的心");
    m_dialog->ShowBottomNotice(L"这首歌使用原调播放！");
    PumpFor(30);
    ASSERT_TRUE(m_dialog->m_noticeDlg && m_dialog->m_bottomNoticeDlg);
    const HWND notice = m_dialog->m_noticeDlg->GetSafeHwnd();
    const HWND bottom = m_dialog->m_bottomNoticeDlg->GetSafeHwnd();
    const HWND lyrics = dialogtest::LastLyricWindow()->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(notice));

    m_dialog->MoveWindow(37, 21, 800, 600);
    // The move is taken up through the message loop, so the test waits for the stored origin
    // before it measures any window.
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->m_ptPageOrigin.x == 37 && m_dialog->m_ptPageOrigin.y == 21; }));
    PumpFor(30);
    EXPECT_EQ(ScreenRect(lyrics).left, 37);
    // The lyric window starts 390 below the client top, as in the first layout case, and the
    // client top is now at 21.
    EXPECT_EQ(ScreenRect(lyrics).top, 21 + 390);
    EXPECT_EQ(ScreenRect(lyrics).bottom - ScreenRect(lyrics).top, 210);
    EXPECT_EQ(ScreenRect(notice).left, 37);
    EXPECT_EQ(ScreenRect(notice).top, 21);
    EXPECT_EQ(ScreenRect(notice).right - ScreenRect(notice).left, 120) << "a notice keeps its size";
    EXPECT_EQ(ScreenRect(bottom).top, 21) << "the bottom notice goes to the origin too";
    // The double is created 120 wide, so 800 shows that the dialog itself stretched the bottom
    // notice to its client width.
    EXPECT_EQ(ScreenRect(bottom).right - ScreenRect(bottom).left, 800);
    EXPECT_EQ(ScreenRect(bottom).bottom - ScreenRect(bottom).top, dialogtest::NoticeDouble::kRecordHeight);

    // The origin stays the same, so waiting for it would end at once; the new row rectangle is
    // awaited instead. The rows are (235 - 80) / 2 = 77.5, cut to 77, so the lower one ends at
    // 234, a pixel above the window's bottom.
    m_dialog->MoveWindow(37, 21, 1000, 700);
    // H = 700: h = (420 + 700 - 500) / 4 + 80 = 235, rows of 77 under the free 80.
    ASSERT_TRUE(PumpUntil([&] { return dialogtest::LastLyricWindow()->m_lower.bottom == 80 + 2 * 77; }));
    PumpFor(30);
    EXPECT_EQ(ScreenRect(lyrics).top, 21 + 700 - 235);
    EXPECT_EQ(ScreenRect(lyrics).right - ScreenRect(lyrics).left, 1000);
    EXPECT_EQ(ScreenRect(bottom).right - ScreenRect(bottom).left, 1000);
    RECT video{};
    m_dialog->m_videoControl.GetClientRect(&video);
    EXPECT_EQ(video.right, 1000);
    EXPECT_EQ(video.bottom, 700);
}

TEST_F(MainDialog, KeysStopTheSongAndNeverCloseTheDialog) {
    Press(Qt::Key_T);
    EXPECT_TRUE(m_dialog->Saw(UM_STOP_SONG));
    EXPECT_EQ(Calls(), std::vector<std::string>{"HideMenus"});

    Calls().clear();
    Press(Qt::Key_Return);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(m_dialog->IsWindowVisible());
    EXPECT_FALSE(m_dialog->Saw(UM_QUIT_PLAYER));
    // The two keys together account for a single menu call, and neither leads to a quit message.
    EXPECT_EQ(Calls(), std::vector<std::string>{"ShowMenuForPlayState"});

    // The question runs its own loop inside the key's handling: it is answered from a timer.
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The box does not exist until the key is handled, so each tick looks for it again by
        // title.
        if (HWND box = ::FindWindow(L"#32770", karvo::copydata::kPlayerQuitBoxTitle)) {
            asked = true;
            ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
        }
    });
    answer.start(20);
    Press(Qt::Key_Backspace);
    ASSERT_TRUE(PumpUntil([&] { return asked; }));
    // The timer stops before the last wait, which then sees the box close from the answer already
    // posted.
    answer.stop();
    ASSERT_TRUE(PumpUntil([] { return ::FindWindow(nullptr, karvo::copydata::kPlayerQuitBoxTitle) == nullptr; }));
    EXPECT_TRUE(m_dialog->IsWindowVisible()) << "Cancel keeps the player";
}

TEST_F(MainDialog, AdvancedFunctionsOpenOnlyWhileNothingPlays) {
    std::ifstream song(PLAYER_DEMO_SONG, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(song)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    struct Case {
        const char* what;
        int state;
        std::vector<std::string> calls;
    };
    // The states are the engine's numbers: 1 playing, 2 paused, 3 stopped. One press of D in the
    // stopped state must give all three calls, in this order.
    const Case cases[] = {
        {"playing", 1, {}},
        {"paused", 2, {}},
        {"stopped", 3, {"ShowMainMenu", "NewSeniorFun(CSeniorFun)", "NewVoiceKeyTest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.state != 3) KarvoPlayFromBuffer(bytes.data(), static_cast<int>(bytes.size()));
        if (c.state == 2) KarvoPauseStop();
        // Proves the engine reached the state before the key is pressed; otherwise an empty call
        // list could pass for the wrong reason.
        ASSERT_EQ(KarvoGetPlayState(), c.state);
        Calls().clear();
        Press(Qt::Key_D);
        EXPECT_EQ(Calls(), c.calls);
        KarvoStop();
        // The next case starts from a stopped engine, so the loop waits until the stop has taken
        // effect.
        ASSERT_TRUE(PumpUntil([] { return KarvoGetPlayState() == 3; }));
    }
}

TEST_F(MainDialog, NetworkErrorsShowTheirTipsAndFreeTheTextTheyCarry) {
    struct Case {
        WPARAM code;
        LPARAM value;
        std::vector<dialogtest::Tip> tips;
    };
    constexpr std::uint32_t red = 0xFEFF0000;
    constexpr std::uint32_t blue = 0xFE1C6AAD;
    // The meaning of value depends on the code: 5 carries a number that is put into the text, 6 a
    // pointer to a heap string. The test does not delete that string, so it belongs to the
    // receiver once sent and must not be sent twice. Code 6 with a null pointer still gives a tip,
    // with empty text, while code 8 gives none.
    const Case cases[] = {
        {0, 0, {{1024, 3000, L"数据获取失败，请检查网络或重试！", red}}},
        {1, 0, {{1024, 3000, L"没有找到您想要的结果，请返回！", red}}},
        {2, 0, {{1024, 3000, L"收藏歌曲成功", blue}}},
        {3, 0, {{1024, 3000, L"收藏歌曲失败", red}}},
        {4, 0, {{1024, 3000, L"获得用户权限失败", red}}},
        {5, -15004, {{1024, 10000, L"歌曲文件上传请求失败:代码-15004", red}}},
        {6, reinterpret_cast<LPARAM>(new std::wstring(L"上传成功")), {{1024, 10000, L"上传成功", blue}}},
        {7, 0, {{1024, 3000, L"歌曲已经收藏", red}}},
        {8, 0, {}},
        {6, 0, {{1024, 10000, L"", blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dialogtest::Tips().clear();
        // SendMessage returns after the handler has run, so the tips can be compared without
        // pumping.
        m_dialog->SendMessage(UM_NET_ERROR, c.code, c.value);
        EXPECT_EQ(dialogtest::Tips(), c.tips);
    }
}

TEST_F(MainDialog, TheLobbysWindowGoingEndsThePlayerWithoutAQuestion) {
    m_lobby.DestroyWindow();
    // The dialog has up to two seconds to notice that the window is gone.
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->Saw(UM_QUIT_PLAYER); }, 2000));
    PumpFor(50);
    EXPECT_EQ(::FindWindow(nullptr, karvo::copydata::kPlayerQuitBoxTitle), nullptr);
    // The lyric thread stops first, then both menu stacks are emptied, 0 before 1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StopThread", "Clear(0)", "Clear(1)"}));
}

}  // namespace
