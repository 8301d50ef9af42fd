/*
 * Checks how the attributes of a definition element become the fields of a UI record. Element
 * supplies the attributes, a Read function converts them at a given scale, and the test compares
 * the resulting fields. A background record is then passed to CentreOnMainRecord along with the
 * main window's record, so centring sees values that are already scaled. A scaled value loses its
 * fraction towards zero, which decides many of the expected numbers here.
 */
#include "uikit/ui_records.h"

#include <gtest/gtest.h>

#include <climits>

#include "kvwin/wnd.h"
#include "uikit/skin_button.h"
#include "uikit/ui_definition.h"

namespace {

// Builds the element directly, without parsing XML, so a test decides exactly which attributes
// exist. One that is left out is absent, not empty.
UIElement Element(const wchar_t* tag, std::initializer_list<std::pair<const std::wstring, std::wstring>> attributes) {
    UIElement element;
    element.tag = tag;
    element.attributes = attributes;
    return element;
}

// The last two numbers are edges, not sizes: a left of 5 and a width of 100 are expected as a
// right of 105.
void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

TEST(UIRecords, AbsentAttributesReadAsZeroOrEmptyNotAsTheConstructedValues) {
    const UIButtonDef button = ReadButtonDef(Element(L"BUTTON", {{L"RESID", L"12"}}), 0.625);
    EXPECT_EQ(button.resId, 12);
    EXPECT_EQ(button.alpha, 0);   // constructed 255
    EXPECT_EQ(button.enabled, 1);   // no attribute sets it
    EXPECT_TRUE(button.normalImage.empty());

    // The same RESID attribute fills two fields: key keeps it as text, resId holds it as a number.
    const UIStringDef string = ReadStringDef(Element(L"STRING", {{L"RESID", L"1000"}, {L"CONTENT", L"你好"}}), 0.625);
    EXPECT_EQ(string.key, L"1000");
    EXPECT_EQ(string.resId, 1000);
    EXPECT_EQ(string.shown, 0);      // constructed shown
    EXPECT_EQ(string.fontSize, 0);   // constructed 13
    EXPECT_EQ(string.red, 0);        // constructed 250
    EXPECT_EQ(string.text, L"你好");

    // A record that was never read keeps its constructed values, which shows that the zeros above
    // come from the reading itself.
    const UIStringDef constructed;
    EXPECT_EQ(constructed.resId, 1);
    EXPECT_EQ(constructed.fontSize, 13);
    EXPECT_EQ(constructed.red, 250);
    EXPECT_EQ(constructed.shown, 1);
}

TEST(UIRecords, ScaleEveryCoordinateAndFontSize) {
    const UIButtonDef button = ReadButtonDef(
        Element(L"BUTTON", {{L"LEFT", L"8"}, {L"TOP", L"13"}, {L"WIDTH", L"160"}, {L"HEIGHT", L"3"}, {L"RIGHT", L"-3"},
                            {L"BOTTOM", L"100"}, {L"RESPONSE_NUMKEY", L"1"}, {L"IS2LINE", L"2"}, {L"ALPHA", L"200"},
                            {L"NORMAL_IMAGE_RESID", L"Button\\Normal"}, {L"DOWN_IMAGE_RESID", L"Button\\Down"},
                            {L"OVER_IMAGE_RESID", L"Button\\Over"}, {L"DISABLE_IMAGE_RESID", L"Button\\Disable"}}),
        0.625);
    // At 0.625, LEFT 8 gives 5 and TOP 13 gives 8.125, cut to 8. WIDTH 160 gives 100 and HEIGHT 3
    // gives 1.875, cut to 1, so the far edges are 5 + 100 and 8 + 1.
    ExpectRect(button.rect, 5, 8, 105, 9);
    // The cut goes towards zero for negative values too: -3 scales to -1.875 and becomes -1, where
    // rounding down would give -2.
    EXPECT_EQ(button.right, -1);
    EXPECT_EQ(button.bottom, 62);
    EXPECT_EQ(button.responseNumKey, 1);
    EXPECT_EQ(button.is2Line, 2);
    EXPECT_EQ(button.alpha, 200);   // kept as written
    EXPECT_EQ(button.overImage, L"Button\\Over");
    EXPECT_EQ(button.disableImage, L"Button\\Disable");

    // The same LEFT 3 and WIDTH 3 give a placed control 1 to 2 and a text 1 to 3.
    const auto spans = Element(L"", {{L"LEFT", L"3"}, {L"TOP", L"3"}, {L"WIDTH", L"3"}, {L"HEIGHT", L"3"}});
    // Here position and size are cut before they are added: 3 scales to 1.875, so the edge is 1 +
    // 1 = 2.
    ExpectRect(ReadControlDef(spans, 0.625).rect, 1, 1, 2, 2);
    // For a text the fractions survive until the sum: 1.875 + 1.875 = 3.75, cut to 3.
    ExpectRect(ReadStringDef(spans, 0.625).rect, 1, 1, 3, 3);

    const UIStringDef string =
        ReadStringDef(Element(L"STRING", {{L"SIZEFONT", L"30"}, {L"RED", L"300"}, {L"GREEN", L"-1"}, {L"BLUE", L"256"},
                                          {L"CENTER", L"1"}, {L"BISSHOW", L"2"}, {L"ISUNDERLINE", L"1"}}),
                      0.625);
    // 30 * 0.625 = 18.75, cut to 18.
    EXPECT_EQ(string.fontSize, 18);
    EXPECT_EQ(string.red, 44);   // each component modulo 256
    EXPECT_EQ(string.green, 255);
    EXPECT_EQ(string.blue, 0);
    EXPECT_NE(string.center, 0);
    EXPECT_NE(string.shown, 0);
    EXPECT_NE(string.underline, 0);

    const UIImageDef image = ReadImageDef(
        Element(L"ImageEX", {{L"Name", L"Logo"}, {L"SRC", L"Logo"}, {L"LEFT", L"16"}, {L"WIDTH", L"80"}}), 0.625);
    EXPECT_EQ(image.left, 10);
    EXPECT_EQ(image.width, 50);
    EXPECT_EQ(image.shown, 1);

    const UIControlDef unscaled = ReadControlDef(spans, 1.0);   // a program that does not scale
    ExpectRect(unscaled.rect, 3, 3, 6, 6);
}

// The test for -1 comes after scaling, so the attribute text -1 does not centre at this scale
// while -2 and -3 do. Each axis is decided on its own.
TEST(UIRecords, CentreOnTheMainRecordOnlyWhereTheScaledValueIsExactlyMinusOne) {
    UIBackgroundDef main;
    main.width = 1024;
    main.height = 768;
    struct Case {
        const wchar_t* left;
        const wchar_t* top;
        int x;
        int y;
    };
    // WIDTH 800 and HEIGHT 480 scale to 500 by 300, so a centred record lands at 262 and 234. In
    // the last row only the top is centred; LEFT 16 simply scales to 10.
    const Case cases[] = {
        {L"-2", L"-3", (1024 - 500) / 2, (768 - 300) / 2},   // scale to -1: centred
        {L"-1", L"-1", 0, 0},                                // scale to 0: stays
        {L"16", L"-2", 10, (768 - 300) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.left)));
        UIBackgroundDef record;
        ReadBackgroundDef(Element(L"BACKGROUND", {{L"LEFT", c.left}, {L"TOP", c.top}, {L"WIDTH", L"800"},
                                                  {L"HEIGHT", L"480"}, {L"IMAGEF", L"Dialog\\BK"}}),
                          0.625, record);
        CentreOnMainRecord(record, main);
        EXPECT_EQ(record.left, c.x);
        EXPECT_EQ(record.top, c.y);
        EXPECT_EQ(record.imageName, L"Dialog\\BK");
        EXPECT_EQ(record.fileName, L"Dialog\\BK");
    }
    UIBackgroundDef wide;   // wider than the main window: its left edge stays on it
    wide.left = -1;
    wide.width = 1200;
    // (1024 - 1200) / 2 would be -88, which is raised to 0.
    CentreOnMainRecord(wide, main);
    EXPECT_EQ(wide.left, 0);
}

TEST(UIRecords, EdgesFromHugeDefinitionValuesStopAtTheIntRangeInsteadOfWrapping) {
    // A damaged definition: each value saturates when read, and the edges made from them
    // must not overflow into a rectangle that ends before it starts.
    const auto huge = Element(L"BUTTON", {{L"LEFT", L"99999999999"}, {L"TOP", L"-99999999999"},
                                          {L"WIDTH", L"99999999999"}, {L"HEIGHT", L"-99999999999"}});
    const UIButtonDef read = ReadButtonDef(huge, 0.625);
    // Left and top are taken from the record itself, so this pins the far edges alone: the sum of
    // two huge positive values stops at INT_MAX, that of two huge negative ones at INT_MIN.
    ExpectRect(read.rect, read.left, read.top, INT_MAX, INT_MIN);

    UIButtonDef moved = ReadButtonDef(huge, 0.625);
    moved.button.reset();
    // With these fields the right edge would be INT_MAX + INT_MAX and the bottom INT_MIN +
    // INT_MIN; both must stay at the limit they start from.
    moved.left = moved.width = INT_MAX;
    moved.top = moved.height = INT_MIN;
    kvwin::Wnd nowhere;
    UIButtonDef::Create(moved, nowhere);   // no window to make the button in; the edges still hold
    ExpectRect(moved.rect, INT_MAX, INT_MIN, INT_MAX, INT_MIN);

    UIBackgroundDef main;
    main.width = INT_MAX;
    main.height = INT_MIN;
    UIBackgroundDef record;
    record.left = record.top = -1;
    record.width = INT_MIN;
    record.height = INT_MAX;
    CentreOnMainRecord(record, main);
    // INT_MAX - INT_MIN is 4294967295, which does not fit an int, though its half is exactly
    // INT_MAX. The height gives the negative counterpart, which ends at 0 like any position left
    // of or above the main window.
    EXPECT_EQ(record.left, INT_MAX);
    EXPECT_EQ(record.top, 0);
}

}  // namespace
