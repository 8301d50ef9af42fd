// A song list page of search results and the pinyin search on a real X server through the
// screenshot script: the selected row's teal bar and the rows' texts in two columns, the
// keyboard's light keys with the hovered letter large in yellow.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <functional>

namespace {

int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& wanted) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += wanted(image.pixel(x, y)) ? 1 : 0;
    return count;
}

QImage Shoot(const char* page, const QString& out) {
    QProcess script;
    script.start(QStringLiteral(PLAYER_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "6", "--", QStringLiteral(PLAYER_SELECTION_DEMO), "--skin",
                  QStringLiteral(PLAYER_SKIN_DIR), "--seconds", "60", "--page", page});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        ADD_FAILURE() << script.readAllStandardError().toStdString();
        return {};
    }
    return QImage(out);
}

bool Teal(QRgb pixel) { return qGreen(pixel) > qRed(pixel) + 40 && qBlue(pixel) > qRed(pixel) + 40; }
bool Light(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 220 && qBlue(pixel) > 220; }

}  // namespace

TEST(SelectionScreenshot, ShowsASongListAndThePinyinSearch) {
    // The page fills the main dialog's 800 x 600 client area at (240, 100) of the screen;
    // the list lies at (40, 290) in it, rows 40 high, columns 360 apart.
    const QImage songs = Shoot("songs", QStringLiteral(PLAYER_SCREENSHOT_OUT_SONGS));
    ASSERT_FALSE(songs.isNull());
    EXPECT_GT(Count(songs, QRect(282, 392, 340, 36), Teal), 2000) << "the selected first row";
    EXPECT_GT(Count(songs, QRect(340, 432, 140, 36), Light), 20) << "the second line's song name";
    EXPECT_GT(Count(songs, QRect(700, 392, 140, 36), Light), 20) << "the right column's song name";
    EXPECT_EQ(Count(songs, QRect(282, 432, 340, 36), Teal), 0) << "only one row is selected";

    const QImage pinyin = Shoot("pinyin", QStringLiteral(PLAYER_SCREENSHOT_OUT_PINYIN));
    ASSERT_FALSE(pinyin.isNull());
    // The keyboard's top row from (162, 109) of the page: light keys.
    EXPECT_GT(Count(pinyin, QRect(402, 209, 340, 26), Light), 2000) << "the keys";
    auto yellow = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 80; };
    EXPECT_GT(Count(pinyin, QRect(740, 218, 62, 82), yellow), 100) << "the hovered letter, large";
}
