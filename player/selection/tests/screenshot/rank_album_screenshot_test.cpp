// The rank list and the background settings over the main dialog, on a real X server
// through the screenshot script.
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

bool Near(QRgb seen, QRgb expected, int tolerance) {
    return std::abs(qRed(seen) - qRed(expected)) <= tolerance && std::abs(qGreen(seen) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(seen) - qBlue(expected)) <= tolerance;
}

QImage Shot(const char* page, const char* file) {
    const QString out = QStringLiteral(PLAYER_SCREENSHOT_FOLDER) + "/" + file;
    QProcess script;
    script.start(QStringLiteral(PLAYER_SCREENSHOT_SCRIPT),
                 {"-o", out, "-w", "8", "--", QStringLiteral(PLAYER_RANK_ALBUM_DEMO), "--skin",
                  QStringLiteral(PLAYER_SKIN_DIR), "--page", page, "--seconds", "60"});
    EXPECT_TRUE(script.waitForFinished(120000)) << "the script did not finish in two minutes";
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QImage(out);
}

const auto kAccent = [](QRgb pixel) { return Near(pixel, qRgb(0x2E, 0xC4, 0xD6), 24); };
const auto kWhite = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 215 && qBlue(pixel) > 215; };

// The main dialog's 800 x 600 client area stands at (240, 100) of the 1280 x 800 screen.
TEST(RankAlbumScreenshot, ShowsTheRankListAndTheBackgroundSettings) {
    const QImage rank = Shot("rank", "rank_list_screenshot.png");
    ASSERT_FALSE(rank.isNull());
    // The first row's song in white, the third row focused in the accent with its long
    // name in the dark box below, the sun of the best grade.
    EXPECT_GT(Count(rank, QRect(290, 272, 130, 24), kWhite), 100) << "the first row's song";
    EXPECT_GT(Count(rank, QRect(290, 372, 290, 24), kAccent), 150) << "the focused row's song";
    EXPECT_GT(Count(rank, QRect(420, 408, 400, 24), kAccent), 150) << "the long name's box";
    auto yellow = [](QRgb pixel) { return qRed(pixel) > 220 && qGreen(pixel) > 170 && qBlue(pixel) < 120; };
    EXPECT_GT(Count(rank, QRect(840, 262, 36, 36), yellow), 60) << "the sun of the first row";
    // The column headers, left aligned or centred, stand on one line.
    const auto headerTop = [&](int left, int width) {
        for (int y = 222; y < 258; ++y)
            if (Count(rank, QRect(left, y, width, 1), [](QRgb pixel) { return Near(pixel, qRgb(138, 147, 163), 30); }) > 0)
                return y;
        return -1;
    };
    const int songHeader = headerTop(288, 40);
    EXPECT_GT(songHeader, 0) << "no header over the songs";
    for (const int left : {636, 756, 838, 942}) EXPECT_NEAR(headerTop(left, 40), songHeader, 1) << "the header at " << left;

    const QImage background = Shot("background", "background_screenshot.png");
    ASSERT_FALSE(background.isNull());
    // The mark on the music video only, the switch's mark in its box, the album count,
    // and the open list's focused album with its buttons.
    EXPECT_GT(Count(background, QRect(405, 228, 28, 30), kAccent), 30) << "the music video's mark";
    // The other three items' mark places, inside the focused fourth item's accent edge.
    for (const int top : {268, 303, 338})
        EXPECT_EQ(Count(background, QRect(405, top, 28, 22), kAccent), 0) << "no mark on the item at " << top;
    EXPECT_GT(Count(background, QRect(410, 475, 40, 36), kAccent), 30) << "the switch's mark";
    EXPECT_GT(Count(background, QRect(780, 285, 90, 28), kAccent), 30) << "the album count";
    EXPECT_GT(Count(background, QRect(560, 393, 50, 14), kAccent), 40) << "the album's use button, hovered";
}

}  // namespace
