/*
 * Parses small replies with ReadItemRows and checks the rows found, down to the fields read
 * through the XML helpers.
 */
#include "core/reply_items.h"

#include <string>

#include <gtest/gtest.h>

TEST(ReadItemRows, GivesEveryItemsFieldsInDocumentOrder) {
    const std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<ROOT><ITEM><SONGID>1</SONGID><SONGNAME>\xE6\xAD\x8C</SONGNAME></ITEM>"
        "<LIST><ITEM><SONGID>2</SONGID></ITEM></LIST>"
        "<ITEM/></ROOT>";
    ReplyItems items = ReadItemRows(reply.data(), reply.size());
    const ReplyItems moved = std::move(items);   // the nodes stay valid with their document

    // The ITEM nested in LIST counts as well as those directly under ROOT, and the empty one still
    // gives a row, with no fields.
    ASSERT_EQ(moved.Rows().size(), 3u);
    EXPECT_EQ(XmlFindChildInt(moved.Rows()[0], "SONGID"), 1);
    EXPECT_EQ(XmlFindChildTextW(moved.Rows()[0], "SONGNAME"), L"\u6B4C");
    EXPECT_EQ(XmlFindChildInt(moved.Rows()[1], "SONGID"), 2);
    EXPECT_TRUE(moved.Rows()[2].empty());
}

TEST(ReadItemRows, HasNoRowsForTextThatIsNotXmlOrHasNoItem) {
    const std::string replies[] = {"<ROOT><ROW><A>1</A></ROW></ROOT>", "<ROOT/>", "garbage", ""};
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        // Capturing keeps anything printed while parsing out of the test output; the captured text
        // is dropped.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(ReadItemRows(reply.data(), reply.size()).Empty());
        testing::internal::GetCapturedStdout();
    }
}
