/*
 * Parses small HTML pages into blocks of text with link ranges, paints them into off-screen images
 * and looks links up again by pixel position. The page's second argument is the advert address
 * that takes the place of {advert} in its links. Two further tests cover what follows from an
 * address, which JudgeNavigation sorts into opening, an app command or refusal, and how the
 * progress bar divides its width.
 */
#include "ui/prompt_page.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pixels.h"
#include "ui/progress_paint.h"
#include "ui/updater_look.h"
#include "ui/updater_resources.h"

namespace {

using updater::PromptPage;

std::string ResourcePage() {
    // The length comes from the span, so the page needs no terminating zero.
    std::span<const unsigned char> bytes = updater::FindUpdaterResource(updater::kPromptPageResource);
    return std::string(bytes.begin(), bytes.end());
}

TEST(PromptPage, ReadsHeadingsParagraphsAndLinksAndNothingThatRuns) {
    PromptPage page;
    ASSERT_TRUE(page.Load("<html><head><title>T</title><script>x()</script></head><body>"
                          "<h1>  New\n version </h1><p>One <b>two</b><br>three <a href='{advert}'>more</a>.</p>"
                          "<script>document.write('no')</script><style>p{}</style>"
                          "<p><a href='javascript:x()'>run</a> and <a href=''>nothing</a></p>loose text</body></html>",
                          "https://ads.example/x"));
    // Four blocks remain: the heading, two paragraphs and the text outside any paragraph. Title,
    // script and style contents add none.
    ASSERT_EQ(page.Blocks().size(), 4u);
    EXPECT_TRUE(page.Blocks()[0].heading);
    // Runs of blanks and line breaks shrink to one space, and those at the ends go.
    EXPECT_EQ(page.Blocks()[0].text, L"New version");
    EXPECT_EQ(page.Blocks()[1].text, L"One two\nthree more.");
    ASSERT_EQ(page.Blocks()[1].links.size(), 1u);
    // Positions count characters of the finished text: "One two" is 0 to 6, the line break from
    // <br> is 7, "three " is 8 to 13, so "more" starts at 14.
    EXPECT_EQ(page.Blocks()[1].links[0].first, 14);
    EXPECT_EQ(page.Blocks()[1].links[0].length, 4);
    EXPECT_EQ(page.Blocks()[1].links[0].address, "https://ads.example/x");
    EXPECT_EQ(page.Blocks()[2].text, L"run and nothing");
    // The javascript: address is kept as a link here; JudgeNavigation is what refuses it.
    ASSERT_EQ(page.Blocks()[2].links.size(), 1u);   // an empty address is plain text
    EXPECT_EQ(page.Blocks()[3].text, L"loose text");

    PromptPage withoutAdvert;
    ASSERT_TRUE(withoutAdvert.Load(ResourcePage(), ""));
    // With an empty advert address the page's {advert} links become empty and so turn into plain
    // text.
    for (const PromptPage::Block& block : withoutAdvert.Blocks()) EXPECT_TRUE(block.links.empty());
}

TEST(PromptPage, PaintsThePageAndFindsItsLink) {
    PromptPage page;
    ASSERT_TRUE(page.Load(ResourcePage(), "https://ads.example/new"));
    QImage image(362, 225, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent pixels shows that Paint lays down the ground colour itself.
    image.fill(0);
    {
        kvgdi::Graphics graphics(&image);
        page.Paint(graphics, 362, 225);
    }
    EXPECT_EQ(kvgdi::test::Stored(image, 2, 2), updater::kGroundColour);
    QRect ink = kvgdi::test::InkBounds(image, updater::kGroundColour);
    EXPECT_GE(ink.left(), 18);
    // The right margin mirrors the left one: 362 - 18 = 344.
    EXPECT_LE(ink.right(), 362 - 18);
    EXPECT_GT(ink.height(), 60) << "a heading and three paragraphs";

    // The link is the last block: find its underline by the accent colour below the text.
    std::string found;
    // Going upwards from the bottom row meets the underline before the words. LinkAt is asked
    // three pixels higher, inside the text, and the search goes on while it returns nothing.
    for (int y = 224; y > 0 && found.empty(); --y)
        for (int x = 18; x < 200 && found.empty(); ++x)
            if (kvgdi::test::Stored(image, x, y) == updater::kAccentColour) found = page.LinkAt(x, y - 3);
    EXPECT_EQ(found, "https://ads.example/new");
    EXPECT_EQ(page.LinkAt(2, 2), "");
}

TEST(PromptPage, PaintsALinkInTheAccentColourAloneWithoutThePlainTextShowingAtItsEdges) {
    PromptPage page;
    ASSERT_TRUE(page.Load("<p><a href='https://a.example/'>了解新版本的更多内容</a></p>", ""));
    QImage image(362, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        kvgdi::Graphics graphics(&image);
        page.Paint(graphics, 362, 80);
    }
    // Every pixel of the link's words lies between the ground and the accent: none is
    // lighter than the accent, as a pixel of the plain (near white) text below would be.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // LinkAt picks the pixels to judge, so the area that answers a click is also the area
            // whose colours are tested.
            if (page.LinkAt(x, y).empty()) continue;
            const QRgb seen = image.pixel(x, y);
            if (seen != QRgb(updater::kGroundColour)) ++inked;
            ASSERT_LE(qGreen(seen), qGreen(updater::kAccentColour) + 4) << "at (" << x << ", " << y << ")";
            ASSERT_LE(qBlue(seen), qBlue(updater::kAccentColour) + 4) << "at (" << x << ", " << y << ")";
        }
    }
    // Without this count the loop would also pass if LinkAt found no link anywhere.
    EXPECT_GT(inked, 100) << "the link's words and underline are painted";
}

TEST(JudgeNavigation, OpensOnlyWebAddressesAndKeepsAppAddressesInside) {
    struct Case {
        const char* address;
        updater::Navigation action;
    };
    // The app: prefix matches in any case and needs nothing after it, while "ap" is too short to
    // hold it.
    const Case cases[] = {
        {"app:close", updater::Navigation::AppCommand}, {"APP:close", updater::Navigation::AppCommand},
        {"ApP:", updater::Navigation::AppCommand},      {"http://a.example/", updater::Navigation::Open},
        {"HTTPS://a.example/", updater::Navigation::Open}, {"javascript:alert(1)", updater::Navigation::Refuse},
        {"file:///etc/passwd", updater::Navigation::Refuse}, {"", updater::Navigation::Refuse},
        {"ap", updater::Navigation::Refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(updater::JudgeNavigation(c.address), c.action);
    }
}

TEST(PaintProgressBar, FillsThePartDoneInTheAccentColour) {
    struct Case {
        int percent;
        int doneWidth;
    };
    // Percentages are held to 0 to 100 before scaling: 50 of 100 fills 100 of 200 pixels, 130
    // fills 200 and -5 fills none.
    const Case cases[] = {{0, 0}, {50, 100}, {100, 200}, {130, 200}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        QImage image(220, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        {
            kvgdi::Graphics graphics(&image);
            updater::PaintProgressBar(graphics, kvgdi::Rect(10, 5, 200, 10), c.percent);
        }
        if (c.doneWidth > 0) {
            EXPECT_TRUE(kvgdi::test::AreaIs(image, QRect(10, 5, c.doneWidth, 10), updater::kAccentColour));
        }
        // At 50 percent the track is the rest of the bar, from x 110 for 100 pixels; at 100
        // percent no track is left to look at.
        if (c.doneWidth < 200) {
            EXPECT_TRUE(kvgdi::test::AreaIs(image, QRect(10 + c.doneWidth, 5, 200 - c.doneWidth, 10), updater::kTrackColour));
        }
        // Column 9 lies just left of the bar and must stay transparent.
        EXPECT_EQ(kvgdi::test::Stored(image, 9, 10), 0u);
    }
}

}  // namespace
