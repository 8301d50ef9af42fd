/*
 * Builds request bodies field by field and compares the dumped bytes with the exact XML expected.
 * The last test sends a body through ReadItemRows, so writer and reader are also checked against
 * each other.
 */
#include "core/request_body.h"

#include <string>

#include <gtest/gtest.h>

#include "core/reply_items.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\"?>\n";

std::string OneItemBody(const std::string& fields) {
    // The parentheses make a std::string first; without them two character pointers would be
    // added, which does not compile.
    return kDeclaration + ("<ROOT><ITEM>" + fields + "</ITEM></ROOT>\n");
}

}  // namespace

TEST(RequestBody, WritesFieldsInOrderOnOneLineAfterTheDeclaration) {
    RequestBody body;
    body.AddText("SESSIONID", "A1").AddInt("DEVTYPE", 6);
    EXPECT_EQ(body.Dump(), OneItemBody("<SESSIONID>A1</SESSIONID><DEVTYPE>6</DEVTYPE>"));
}

TEST(RequestBody, WritesEachValueKindAndKeepsATrailingBlankInTheName) {
    struct Case { const char* what; std::string fields; };
    auto dump = [](auto add) {
        RequestBody body;
        add(body);
        return body.Dump();
    };
    const Case cases[] = {
        {"negative int", dump([](RequestBody& b) { b.AddInt("N", -25); })},
        {"blank in name", dump([](RequestBody& b) { b.AddInt("CURRPAGE ", 1).AddText("ID ", "7"); })},
        {"empty text", dump([](RequestBody& b) { b.AddText("SESSIONID", ""); })},
        {"wide text", dump([](RequestBody& b) { b.AddTextW("NAME", L"K\u6B4C\u00E9\U0001F3A4"); })},
        {"markup", dump([](RequestBody& b) { b.AddText("A", "Tom & Jerry").AddTextW("B", L"a<b>c"); })},
    };
    // Entries pair with the cases by index, so both lists must keep the same order and length.
    // Characters beyond ASCII become hexadecimal references, one for each code point, even for
    // U+1F3A4.
    const std::string expected[] = {
        OneItemBody("<N>-25</N>"),
        OneItemBody("<CURRPAGE >1</CURRPAGE ><ID >7</ID >"),
        OneItemBody("<SESSIONID/>"),
        OneItemBody("<NAME>K&#x6B4C;&#xE9;&#x1F3A4;</NAME>"),
        OneItemBody("<A>Tom &amp; Jerry</A><B>a&lt;b&gt;c</B>"),
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].fields, expected[i]) << cases[i].what;
}

TEST(RequestBody, IsReadBackUnchangedByTheReplyReader) {
    const std::wstring name = L"\u6B4C\u624B Tom & Jerry <a\U0001F3A4>";
    RequestBody body;
    // NOTE already looks escaped, yet must return as the same seven characters. Its ampersand
    // therefore has to be escaped again on writing, or the reader would give back "x&y".
    body.AddTextW("NAME", name).AddText("NOTE", "x&amp;y").AddInt("ID", -3);
    const std::string bytes = body.Dump();
    for (char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "body must be ASCII";

    const ReplyItems items = ReadItemRows(bytes.data(), bytes.size());
    // Stops the test here if the row is missing, since the next line indexes it.
    ASSERT_EQ(items.Rows().size(), 1u);
    const XmlNodeList& fields = items.Rows()[0];
    EXPECT_EQ(XmlFindChildTextW(fields, "NAME"), name);
    EXPECT_EQ(XmlFindChildText(fields, "NOTE"), "x&amp;y");
    EXPECT_EQ(XmlFindChildInt(fields, "ID"), -3);
}
