// The rank lists, album page, background settings and letter choice in their
// surroundings: the menus' fixture (the shipped skin, the main dialog, the menus), with
// this folder's own windows as the skin defines them and its pages registered, and the
// program folder's album, score, list and settings files removed around each test.
#pragma once

#include <QImage>

#include <filesystem>
#include <string>

#include "support/dialogs_fixture.h"

namespace rank_album_test {

class RankAlbumTest : public dialogs_test::DialogsTest {
public:
    void SetUp() override;
    void TearDown() override;

    // The program folder (the test program's own) and the folders under it.
    static std::filesystem::path ProgramFolder();
    static std::filesystem::path AlbumFolder();
    static std::filesystem::path DataFolder();
    // Sends a key press to a window's pre-translation as the message loop would.
    static BOOL Key(kvwin::Wnd& window, UINT virtualKey);
    // A key press with a modifier in the window that has the focus.
    static void PressKeyWith(int qtKey, Qt::KeyboardModifiers modifiers);
    // Whether a pixel is within a few levels of a colour (RGB, alpha ignored).
    static bool Near(QRgb shown, QRgb wanted, int tolerance = 12);
};

}  // namespace rank_album_test
