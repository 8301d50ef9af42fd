#include "main/parse_packet_impl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "karvonet/parse_packet.h"
#include "support/gbk_text.h"

using testing_support::Gbk;

namespace {

// A reply of the given items as the rows received of a fresh record set.
CParsePacket WithRows(const std::string& items) {
    CParsePacket records;
    const std::string text = "<?xml version=\"1.0\"?><ROOT>" + items + "</ROOT>";
    records.SetRowsFromText(text.data(), text.size());
    return records;
}

// A record set some program made itself: the library must neither free nor read it as its own.
class ForeignRecords : public ICParsePacket {
public:
    void SetNodeName(const char*, const char*) override {}
    void SetValue(const char*, const char*) override {}
    void AddRow() override {}
    void SetRowCount(int) override {}
    void SetCmd(int) override {}
    int GetRowCount() override { return 1; }
    void GetListHeader(int*, int*, int*) override {}
    void GetValue(const char*, char* out, unsigned) override { std::strcpy(out, "foreign value"); }
};

}  // namespace

TEST(ParsePacketFactory, MakesDistinctRecordSetsOfTheAskedKindAndReleasesThem) {
    ICParsePacket* first = ICParsePacket::CreateInstance(true);
    ICParsePacket* second = ICParsePacket::CreateInstance(true);
    ICParsePacket* narrow = ICParsePacket::CreateInstance(false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<CParsePacketEx*>(first), nullptr);
    EXPECT_EQ(dynamic_cast<CParsePacketEx*>(narrow), nullptr);

    // Filled rows of both kinds must go with the object (the leak checker watches).
    static_cast<CParsePacketEx*>(first)->SetValueW("NAME", L"歌手");
    first->AddRow();
    narrow->SetValue("NAME", "x");
    narrow->AddRow();
    EXPECT_EQ(ICParsePacket::ReleaseInstance(first), 0);
    EXPECT_EQ(ICParsePacket::ReleaseInstance(second), 0);
    EXPECT_EQ(ICParsePacket::ReleaseInstance(narrow), 0);
    EXPECT_EQ(ICParsePacket::ReleaseInstance(nullptr), 0);
    ForeignRecords foreign;
    EXPECT_EQ(ICParsePacket::ReleaseInstance(&foreign), 0);   // not freed: it is not the library's
}

TEST(ParsePacketGetValue, CopiesTheFieldOfTheRowCountedFromOne) {
    CParsePacket records = WithRows("<ITEM><A>1</A><B>" "\xE6\xAD\x8C\xE6\x89\x8B" "</B></ITEM><ITEM><A>2</A><B>b</B></ITEM>");
    ASSERT_EQ(records.GetRowCount(), 2);
    struct Case { const char* field; unsigned row; std::string expected; };
    const Case cases[] = {
        {"A", 1, "1"}, {"A", 2, "2"}, {"B", 1, Gbk(L"歌手")}, {"B", 2, "b"},
        {"C", 1, ""},       // a field the row lacks
        {"A", 0, ""},       // rows count from 1
        {"A", 3, ""},       // past the last row
        {"A", 0xFFFFFFFF, ""},
        {nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field ? c.field : "(null)") + " row " + std::to_string(c.row));
        char out[200];
        std::memset(out, 'x', sizeof out);
        records.GetValue(c.field, out, c.row);
        EXPECT_EQ(std::string(out), c.expected);
    }
    records.GetValue("A", nullptr, 1);   // no buffer: nothing to write, no crash
}

TEST(ParsePacketGetValue, NeverWritesPastTheBoundOrSplitsADoubleByteCharacter) {
    const std::string longValue(3000, 'v');
    CParsePacket records = WithRows("<ITEM><LONG>" + longValue + "</LONG><CN>a" "\xE4\xB8\xAD\xE6\x96\x87" "</CN></ITEM>");

    // The slot has no length: it stops at kParsePacketValueCap bytes, zero included.
    std::string slotBuffer(kParsePacketValueCap + 64, '#');
    records.GetValue("LONG", slotBuffer.data(), 1);
    EXPECT_EQ(std::strlen(slotBuffer.c_str()), kParsePacketValueCap - 1);
    EXPECT_EQ(slotBuffer.substr(kParsePacketValueCap), std::string(64, '#'));

    struct Case { const char* field; size_t size; std::string expected; };
    const std::string chinese = Gbk(L"中文");
    const Case cases[] = {
        {"LONG", 8, "vvvvvvv"},
        {"CN", 1, ""},
        {"CN", 2, "a"},
        {"CN", 3, "a"},                        // half of a character is left out, not cut
        {"CN", 4, "a" + chinese.substr(0, 2)},
        {"CN", 6, "a" + chinese},
        {"CN", 200, "a" + chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " into " + std::to_string(c.size));
        std::string buffer(c.size + 16, '#');
        records.GetValue(c.field, buffer.data(), c.size, 1u);
        EXPECT_EQ(std::string(buffer.c_str()), c.expected);
        EXPECT_EQ(buffer.substr(c.size), std::string(16, '#'));
    }
    // The slot fills a 200-byte buffer at most, and a character that would not fit whole
    // is left out: 2 + 98 double-byte characters, then the zero.
    std::string wide = "ab";
    for (int i = 0; i < 120; ++i) wide += "\xE4\xB8\xAD";
    CParsePacket chineseRecords = WithRows("<ITEM><CN>" + wide + "</CN></ITEM>");
    std::string lobbyBuffer(200 + 16, '#');
    chineseRecords.GetValue("CN", lobbyBuffer.data(), 1);
    EXPECT_EQ(std::string(lobbyBuffer.c_str()), "ab" + Gbk(std::wstring(98, L'中')));
    EXPECT_EQ(lobbyBuffer.substr(200), std::string(16, '#'));
    std::string larger(300, '#');
    chineseRecords.GetValue("CN", larger.data(), larger.size(), 1u);
    EXPECT_EQ(std::string(larger.c_str()), "ab" + Gbk(std::wstring(120, L'中')));

    char untouched = '#';
    records.GetValue("CN", &untouched, size_t{0}, 1u);
    EXPECT_EQ(untouched, '#');

    // Through the interface, a record set the library did not make is read via its slot.
    ForeignRecords foreign;
    ICParsePacket& asInterface = foreign;
    char small[8];
    asInterface.GetValue("ANY", small, sizeof small, 1u);
    EXPECT_STREQ(small, "foreign");
}

TEST(ParsePacketListHeader, GivesMinusOneUntilAListReplyThenFirstThirdSecond) {
    CParsePacket records;
    int first = 0, second = 0, third = 0;
    records.GetListHeader(&first, &second, &third);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(third, -1);
    records.SetListHeaderWords(5, 6, 7);
    records.GetListHeader(&first, &second, &third);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(third, 6);
    records.GetListHeader(nullptr, nullptr, &third);   // an unwanted word may be skipped
}

TEST(ParsePacketEx, SendsItsWideRowsAndCopiesWithoutTheNarrowOnes) {
    CParsePacketEx records;
    records.SetNodeName("ROOT", "ITEM");
    EXPECT_EQ(records.RowsBodyW(), "");   // the wide kind starts with row count -1
    records.SetValueW("NICK", L"小明");
    records.SetValueW("EMPTY", nullptr);
    records.SetValue("NARROW", "n");
    records.AddRow();
    records.SetRowCount(1);
    const std::string wideBody =
        "<?xml version=\"1.0\"?>\n<ROOT><ITEM><EMPTY/><NICK>&#x5C0F;&#x660E;</NICK></ITEM></ROOT>\n";
    EXPECT_EQ(records.RowsBodyW(), wideBody);
    EXPECT_EQ(records.RowsBody(), "<?xml version=\"1.0\"?>\n<ROOT><ITEM/></ROOT>\n");   // AddRow took the wide row

    records.SetValue("LATER", "l");
    records.AddRow();   // the narrow current row stays behind in this kind
    records.SetCmd(2586);
    CParsePacketEx copy;
    copy = records;
    EXPECT_EQ(copy.Command(), 2586);
    EXPECT_EQ(copy.RowsToSendW().size(), 2u);
    EXPECT_TRUE(copy.RowsToSend().empty());

    CParsePacket narrowCopy;
    narrowCopy = records;   // the base copy takes every narrow field
    EXPECT_EQ(narrowCopy.RowCount(), 1);
    EXPECT_EQ(narrowCopy.Command(), 2586);
}
