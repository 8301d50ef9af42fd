/*
 * Loads small window definitions from XML text and checks the records that UIWindowRecords builds
 * from them. Table parses the text, Find picks a window's entry by tag, and Load turns its
 * elements into the background, buttons, controls, strings and images, which the Find functions
 * then look up. One records object is loaded several times in a row to show what a rebuild
 * replaces and what it keeps.
 */
#include "uikit/ui_window_records.h"

#include <gtest/gtest.h>

namespace {

UIDefinitionTable Table(const char* text) {
    UIDefinitionTable table;
    // EXPECT rather than ASSERT, because a googletest ASSERT can only return from a void function;
    // after a failed load the test goes on with this table.
    EXPECT_EQ(LoadUIDefinitionText(text, table), 1);
    return table;
}

TEST(UIWindowRecords, BuildsEveryRecordOfTheWindowByTag) {
    // The elements without attributes and the repeated ids are deliberate. The second BACKGROUND
    // would set left to 0 if it were read, and the checks below show that it is not.
    const UIDefinitionTable table = Table(R"(<root><WND><CDlgOkCancel>
        <BACKGROUND IMAGEF="Dialog\BK" LEFT="-2" TOP="80" WIDTH="800" HEIGHT="480" CONTENT="提示"/>
        <BACKGROUND/>
        <BUTTON RESID="101" CONTENT="确定" RESPONSE_NUMKEY="1"/>
        <BUTTON/>
        <BUTTON RESID="7" RESPONSE_NUMKEY="1"/>
        <BUTTON RESID="102" RESPONSE_NUMKEY="0"/>
        <OTHERCONTROL RESID="2001" LEFT="8" TOP="8" WIDTH="16" HEIGHT="16"/>
        <OTHERCONTROL/>
        <STRING RESID="20" CONTENT="first"/>
        <STRING RESID="1000" CONTENT="old"/>
        <STRING RESID="1000" CONTENT="new"/>
        <STRING RESID="0020" CONTENT="same number, other key"/>
        <ImageEX Name="Logo" SRC="Logo"/>
        <ImageEX Name="Logo" SRC="Other"/>
        <VIDEO_SIZE WIDTH="640"/>
      </CDlgOkCancel></WND></root>)");
    UIBackgroundDef main;
    main.width = 1024;
    main.height = 768;
    UIWindowRecords records;
    ASSERT_EQ(records.Load(table.Find(L"CDlgOkCancel"), 0.625, &main), 1);
    // LEFT -2 scales to -1 and is centred with the scaled width of 500, giving 262; TOP 80 just
    // scales to 50.
    EXPECT_EQ(records.background.left, (1024 - 500) / 2);
    EXPECT_EQ(records.background.top, 50);
    EXPECT_EQ(records.background.title, L"提示");
    ASSERT_EQ(records.buttons.size(), 3u);   // the one without attributes is ignored
    EXPECT_EQ(records.buttons[0]->caption, L"确定");
    // Button 7 is marked but not above 100, and 102 is above 100 but marked 0, so neither is
    // listed.
    EXPECT_EQ(records.digitKeyButtons, std::vector<int>{101});   // above 100 and marked
    EXPECT_EQ(records.controls.size(), 2u);   // other tags are read without attributes
    // Strings are held by key text: the second "1000" replaces the first, while "20" and "0020"
    // remain two entries with the same number.
    EXPECT_EQ(records.strings.size(), 3u);
    EXPECT_EQ(records.FindStringByKey(L"1000")->text, L"new");
    EXPECT_EQ(records.FindString(20)->text, L"same number, other key");   // key order: "0020" first
    EXPECT_EQ(records.FindString(99), nullptr);
    EXPECT_EQ(records.FindImage(L"Logo")->src, L"Logo");   // the first one stays
    EXPECT_EQ(records.FindButton(7)->resId, 7);

    UIWindowRecords uncentred;   // no main window yet: -1 stays
    uncentred.Load(table.Find(L"CDlgOkCancel"), 0.625, nullptr);
    EXPECT_EQ(uncentred.background.left, -1);
}

TEST(UIWindowRecords, ARebuildKeepsTheWindowRecordUnlessItHasABackground) {
    const UIDefinitionTable table = Table(R"(<root><WND>
        <First><BACKGROUND IMAGEF="Page\BK" WIDTH="1280" HEIGHT="720"/><BUTTON RESID="1"/><STRING RESID="5"/></First>
        <NoBackground><BUTTON RESID="2"/></NoBackground>
        <Partial><BACKGROUND HEIGHT="16"/></Partial>
        <Empty/>
      </WND></root>)");
    UIWindowRecords records;
    // Set by hand before the first load, so the checks at the end can tell whether any of the
    // loads touched them.
    records.background.splitX = 7;
    records.background.stretch = 0;
    ASSERT_EQ(records.Load(table.Find(L"First"), 0.625, nullptr), 1);
    EXPECT_EQ(records.background.width, 800);
    ASSERT_EQ(records.Load(table.Find(L"NoBackground"), 0.625, nullptr), 1);
    EXPECT_EQ(records.background.width, 800);   // kept
    EXPECT_EQ(records.background.imageName, L"Page\\BK");
    // One button, not two: the lists are rebuilt on each successful load, and the string from
    // First is gone as well.
    EXPECT_EQ(records.buttons.size(), 1u);
    EXPECT_TRUE(records.strings.empty());
    ASSERT_EQ(records.Load(table.Find(L"Partial"), 0.625, nullptr), 1);
    EXPECT_EQ(records.background.width, 0);   // every value overwritten, absent ones with 0
    EXPECT_EQ(records.background.height, 10);
    EXPECT_TRUE(records.background.imageName.empty());
    EXPECT_EQ(records.background.splitX, 7);   // not a definition value
    EXPECT_EQ(records.background.stretch, 0);

    EXPECT_EQ(records.Load(table.Find(L"Empty"), 0.625, nullptr), 0);   // no elements: nothing changes
    // A window that was not found is passed as a null pointer and treated like one without
    // elements.
    EXPECT_EQ(records.Load(nullptr, 0.625, nullptr), 0);
    EXPECT_EQ(records.background.height, 10);
}

}  // namespace
