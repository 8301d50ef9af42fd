// The member and device pages on a real X server through the screenshot script: the
// settings page's three tabs, the personal page's two, the head picture editor and the
// voice key test's result. The pictures stay in the build folder for people to look at.
#include <gtest/gtest.h>

#include <QImage>

#include "karvo/suite_palette.h"
#include "screenshot/screenshot_suite.h"
#include "support/pixels.h"

namespace {

using kvgdi::test::ColorNear;

const QRgb kAccent = karvo::palette::kAccent;

// The preview of a page under the script, and the picture it took.
QImage Screenshot(const std::string& page) {
    const QString out = QStringLiteral(PAGES_SCREENSHOT_FOLDER "/lobby_page_") + QString::fromStdString(page) + ".png";
    return RunScreenshotScript(QStringLiteral(PAGES_SCREENSHOT_SCRIPT), out,
                               {QStringLiteral(PAGES_PREVIEW), "--skin", PAGES_PROGRAM_FOLDER, "--page",
                                QString::fromStdString(page), "--seconds", "60"});
}

using PagesScreenshotTest = LobbyScreenshotSuite;

TEST_F(PagesScreenshotTest, TheSettingsTabs) {
    const QPoint corner(390, 235);   // 500 x 330, centred
    for (const char* tab : {"settings-speaker", "settings-mic", "settings-camera"}) {
        SCOPED_TRACE(tab);
        const QImage shot = Screenshot(tab);
        ASSERT_EQ(shot.size(), QSize(1280, 800));
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(250, 33), kAccent, 10));                     // the header's rule
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(400, 107), qRgb(0xF1, 0xF6, 0xF8), 16));   // the device box
    }
}

TEST_F(PagesScreenshotTest, ThePersonalPageAndItsPreview) {
    const QPoint corner(450, 110);   // 380 x 580, centred
    for (const char* tab : {"personal", "personal-preview"}) {
        SCOPED_TRACE(tab);
        const QImage shot = Screenshot(tab);
        ASSERT_EQ(shot.size(), QSize(1280, 800));
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(190, 33), kAccent, 10));
        EXPECT_TRUE(ColorNear(shot, corner + QPoint(10, 200), qRgb(0xEC, 0xF2, 0xF4), 16));   // the card
    }
}

TEST_F(PagesScreenshotTest, TheHeadPictureEditorAndTheVoiceKeyResult) {
    const QImage editor = Screenshot("editor");
    ASSERT_EQ(editor.size(), QSize(1280, 800));
    const QPoint editorCorner(360, 235);   // 560 x 330
    EXPECT_TRUE(ColorNear(editor, editorCorner + QPoint(280, 33), kAccent, 10));
    // The evening picture in the view, not its empty frame.
    EXPECT_FALSE(ColorNear(editor, editorCorner + QPoint(200, 150), qRgb(0x0F, 0x12, 0x18), 12));

    const QImage result = Screenshot("key-test");
    ASSERT_EQ(result.size(), QSize(1280, 800));
    const QPoint corner(390, 250);   // 500 x 300
    EXPECT_TRUE(ColorNear(result, corner + QPoint(250, 33), kAccent, 10));
    // The result line, in its light cyan, from (180, 100).
    int ink = 0;
    for (int y = 100; y < 125; ++y) {
        for (int x = 180; x < 420; ++x) ink += bool(ColorNear(result, corner + QPoint(x, y), qRgb(0x93, 0xFF, 0xFF), 40)) ? 1 : 0;
    }
    EXPECT_GT(ink, 60);
}

}  // namespace
