/*
 * Checks the conversion of row sets, lists of name-to-value maps, into XML text or a file and
 * back. Text output merges all counted rows into a single item, while file output writes one item
 * per row and so reads back row by row. Narrow values are in the ANSI code page and are converted
 * on the way in and out.
 */
#include "core/xml_rows.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "karvo/testing/temp_folder.h"

namespace {

std::string DocumentText(const std::string& inner) { return "<?xml version=\"1.0\"?>\n" + inner + "\n"; }

XmlRowSet Rows(const std::string& text) { return XmlTextToRows(text.data(), text.size()); }

}  // namespace

TEST(XmlRowsToText, PutsAllRowsFieldsInNameOrderIntoOneItem) {
    struct Case { const char* what; XmlRowSet rows; int count; const char* inner; };
    // In the first case the fields are sorted within each row but not across rows, so A appears
    // twice in the one item. A count past the rows is cut to what exists, and 0 or -1 still gives
    // a document with an empty item. BAD ends in half a double-byte character, which empties the
    // whole value, its "x" included.
    const Case cases[] = {
        {"two rows", {{{"B", "2"}, {"A", "1"}}, {{"A", "3"}}}, 2, "<ROOT><ITEM><A>1</A><B>2</B><A>3</A></ITEM></ROOT>"},
        {"name order", {{{"USERID", "12"}, {"BIRTHDAY", "1990"}}}, 1,
         "<ROOT><ITEM><BIRTHDAY>1990</BIRTHDAY><USERID>12</USERID></ITEM></ROOT>"},
        {"count below rows", {{{"A", "1"}}, {{"A", "2"}}}, 1, "<ROOT><ITEM><A>1</A></ITEM></ROOT>"},
        {"count past rows", {{{"A", "1"}}}, 5, "<ROOT><ITEM><A>1</A></ITEM></ROOT>"},
        {"count 0", {{{"A", "1"}}}, 0, "<ROOT><ITEM/></ROOT>"},
        {"count -1", {{{"A", "1"}}}, -1, "<ROOT><ITEM/></ROOT>"},
        {"no rows", {}, 1, "<ROOT><ITEM/></ROOT>"},
        {"ansi values", {{{"NAME", "\xB8\xE8"}, {"NOTE", "Tom & Jerry"}, {"BAD", "x\xB8"}}}, 1,
         "<ROOT><ITEM><BAD/><NAME>&#x6B4C;</NAME><NOTE>Tom &amp; Jerry</NOTE></ITEM></ROOT>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlRowsToText(c.rows, c.count, "ROOT", "ITEM"), DocumentText(c.inner)) << c.what;
}

TEST(XmlRowsToText, WritesWideRowsAsUtf8UnderTheGivenNames) {
    const XmlRowSetW rows = {{{"SIGN", L"\u6B4C a<b"}, {"EMAIL", L"x"}}};
    EXPECT_EQ(XmlRowsToTextW(rows, 1, "root", "item"),
              DocumentText("<root><item><EMAIL>x</EMAIL><SIGN>&#x6B4C; a&lt;b</SIGN></item></root>"));
}

TEST(XmlTextToRows, TakesTheRootsFirstChildAsTheItemAndItsChildCountAsTheFieldCount) {
    // The first child sets the item name HEAD and a field count of 2. The third element therefore
    // loses C, and the plain ITEM is skipped. A HEAD nested deeper still counts as a row; there
    // the second A overwrites the first, leaving 7. An item with fewer fields than the count is
    // accepted.
    const XmlRowSet rows = Rows(
        "<ROOT><HEAD><A>1</A><B>2</B></HEAD>"
        "<ITEM><A>x</A></ITEM>"
        "<HEAD><B>3</B><A>4</A><C>5</C></HEAD>"
        "<ITEM><HEAD><A>6</A><A>7</A></HEAD></ITEM>"
        "<HEAD><Z>8</Z></HEAD></ROOT>");
    const XmlRowSet expected = {{{"A", "1"}, {"B", "2"}}, {{"A", "4"}, {"B", "3"}}, {{"A", "7"}}, {{"Z", "8"}}};
    EXPECT_EQ(rows, expected);
}

TEST(XmlTextToRows, ReturnsValuesInTheAnsiCodePage) {
    const XmlRowSet rows = Rows("<ROOT><ITEM><NAME>\xE6\xAD\x8C!</NAME><MIC>\xF0\x9F\x8E\xA4</MIC>"
                                "<AMP>Tom &amp; Jerry</AMP></ITEM></ROOT>");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("NAME"), "\xB8\xE8!");
    // The emoji has no place in the code page and becomes "?", so this direction can lose text.
    EXPECT_EQ(rows[0].at("MIC"), "?");
    EXPECT_EQ(rows[0].at("AMP"), "Tom & Jerry");
}

TEST(XmlTextToRows, HasNoRowsForTextThatIsNotXmlOrARootWithoutChildren) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Rows("not xml").empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load XML file");
    // This text loads without error, but the root has no child element to name the items.
    EXPECT_TRUE(Rows("<ROOT>text only</ROOT>").empty());
    EXPECT_TRUE(XmlTextToRows(nullptr, 0).empty());
}

TEST(XmlRowsToFile, WritesOneIndentedItemPerRowThatReadsBack) {
    TempFolder temp;
    const std::string path = temp.File("zt71_kns.xml");
    // With a count of 2 the third row must stay out of the file. The empty PORT is written as an
    // empty element and has to return as an empty value, not as a missing key.
    const XmlRowSet rows = {{{"CIP", "1.2.3.4"}, {"PORT", ""}}, {{"IP", "5.6.7.8"}, {"PORT", "80"}}, {{"IP", "unused"}}};
    ASSERT_TRUE(XmlRowsToFile(path, 2, rows));
    EXPECT_EQ(FileText(path),
              "<?xml version=\"1.0\"?>\n<ROOT>\n"
              "  <ITEM>\n    <CIP>1.2.3.4</CIP>\n    <PORT/>\n  </ITEM>\n"
              "  <ITEM>\n    <IP>5.6.7.8</IP>\n    <PORT>80</PORT>\n  </ITEM>\n</ROOT>\n");

    const std::string text = FileText(path);
    // Reading back works for both rows because each has two fields, matching the count taken from
    // the first item.
    const XmlRowSet back = XmlTextToRows(text.data(), text.size());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_EQ(back[1], rows[1]);
}

TEST(XmlRowsToFile, WritesNothingForCountZeroAndReportsABadPath) {
    TempFolder temp;
    const std::string path = temp.File("zt71_kns.xml");
    // Existing content shows whether a refused call truncates the file.
    std::ofstream(path) << "earlier";
    EXPECT_FALSE(XmlRowsToFile(path, 0, {{{"IP", "1"}}}));
    EXPECT_EQ(FileText(path), "earlier");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(XmlRowsToFile(temp.File("Data/zt71_kns.xml"), 1, {{{"IP", "1"}}}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to save XML file");
}
