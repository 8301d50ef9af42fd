/*
 * Prepares the skin, the files and the application settings for each test and gives the tests
 * their key and colour helpers. The first set-up of the process puts the shipped definitions of
 * two windows into the shared table and installs the song selection; later ones find that done.
 * The files the tests leave in the program folder are removed both before and after each test, so
 * a run that broke off does not disturb the next one.
 */
#include "support/rank_album_fixture.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <system_error>

#include "karvo/text_codec.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "selection/song_selection_install.h"
#include "support/kvwin_test_support.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_names.h"
#include "uikit/ui_definition.h"

namespace rank_album_test {

namespace {

// The menus' fixture stands in for these windows; here they are the skin's own.
const wchar_t* const kOwnWindows[] = {L"CMyAlbumDlg14", L"CBKOfSongSetDlg"};

// The static makes this run once per process. It needs the base fixture's set-up first, because it
// writes into the definition table already in use.
void TakeSkinDefinitions() {
    static const bool taken = [] {
        const char* folder = std::getenv("KARVO_SKIN_DIR");
        const std::filesystem::path skin = folder != nullptr ? folder : ".";
        UIDefinitionTable shipped;
        LoadUIDefinitionFile(karvo::Utf8ToWide((skin / "Data/UIXML" / karvo::WideToUtf8(uikit::kUIDefinitionFile)).string()),
                             shipped);
        UIDefinitionTable& table = *uikit::GetUIDefinitionTable();
        // A window missing from the shipped file keeps the definition it has.
        for (const wchar_t* name : kOwnWindows)
            if (const UIDefinitionTable::Definition* own = shipped.Find(name)) table[name] = *own;
        player::Neighbours parts;
        selection::InstallSongSelection(parts);
        player::InstallNeighbours(std::move(parts));
        return true;
    }();
    (void)taken;
}

// The error_code overloads keep a file that does not exist from throwing; most tests leave only
// some of these behind.
void RemoveProgramFiles() {
    std::error_code error;
    std::filesystem::remove_all(RankAlbumTest::ProgramFolder() / "Record", error);
    std::filesystem::remove_all(RankAlbumTest::DataFolder() / "Score", error);
    std::filesystem::remove(RankAlbumTest::DataFolder() / "RankList.xml", error);
    std::filesystem::remove(RankAlbumTest::DataFolder() / "SystemConfg.ini", error);
}

}  // namespace

void RankAlbumTest::SetUp() {
    DialogsTest::SetUp();
    TakeSkinDefinitions();
    RemoveProgramFiles();
    // A program folder always has its Data folder; a fresh build folder has none until a
    // test makes it, and a settings file written into a missing folder is silently lost.
    std::error_code error;
    std::filesystem::create_directories(DataFolder(), error);
    // The application object outlives a test, so whatever an earlier test set is put back here.
    App().m_nBackgroundMode = 4;
    App().m_bAskBackground = 1;
    App().m_strPhotoAlbum.clear();
    App().m_photoList.clear();
}

void RankAlbumTest::TearDown() {
    RemoveProgramFiles();
    DialogsTest::TearDown();
}

std::filesystem::path RankAlbumTest::ProgramFolder() { return karvo::WideToUtf8(GetExeFolder()); }
std::filesystem::path RankAlbumTest::AlbumFolder() { return ProgramFolder() / "Record" / "photoslider"; }
std::filesystem::path RankAlbumTest::DataFolder() { return ProgramFolder() / "Data"; }

BOOL RankAlbumTest::Key(kvwin::Wnd& window, UINT virtualKey) {
    // Only window, message and key are filled in. The result tells whether the window took the
    // key; nothing is dispatched afterwards.
    MSG message{};
    message.hwnd = window.GetSafeHwnd();
    message.message = WM_KEYDOWN;
    message.wParam = virtualKey;
    return window.PreTranslateMessage(&message);
}

void RankAlbumTest::PressKeyWith(int qtKey, Qt::KeyboardModifiers modifiers) {
    QWidget* widget = kvwin::WidgetOf(::GetFocus());
    // Falls back to Qt's own focus when the focused window handle has no widget.
    if (widget == nullptr) widget = QApplication::focusWidget();
    ASSERT_NE(widget, nullptr) << "no window has the focus";
    kvwin::test::SendKey(widget, QEvent::KeyPress, qtKey, {}, modifiers);
    kvwin::test::SendKey(widget, QEvent::KeyRelease, qtKey, {}, modifiers);
}

bool RankAlbumTest::Near(QRgb shown, QRgb wanted, int tolerance) {
    // The tolerance applies to each channel and includes its limit: with 12, a red of 112 matches
    // 100 but 113 does not.
    return std::abs(qRed(shown) - qRed(wanted)) <= tolerance && std::abs(qGreen(shown) - qGreen(wanted)) <= tolerance &&
           std::abs(qBlue(shown) - qBlue(wanted)) <= tolerance;
}

}  // namespace rank_album_test
