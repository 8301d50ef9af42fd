/*
 * Exercises the XML document holder and its free helpers over libxml2 trees: loading, querying,
 * field lookup, building, saving and moving. Reading goes from a document to its item nodes, then
 * to a list of child elements, in which fields are looked up by name. Those lists hold pointers
 * into the tree, so the holder that owns it has to outlive them. Failures print a fixed message on
 * stdout, which the tests capture and compare exactly, and a failed load also gives a holder that
 * tests false.
 */
#include "core/xml_doc.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "karvo/testing/temp_folder.h"

namespace {

// Passes the size along, so a NUL inside the text does not shorten it.
XmlDoc Load(const std::string& text) { return XmlDoc::LoadMemory(text.data(), text.size()); }

// The child elements of the first "ITEM" of a document.
XmlNodeList FirstItemFields(const XmlDoc& doc) {
    // The empty check comes first because front() on an empty list is undefined. The returned
    // nodes still belong to doc.
    const XmlNodeList items = doc.SelectNodes("//ITEM");
    return items.empty() ? XmlNodeList() : XmlChildElements(items.front());
}

}  // namespace

TEST(XmlDocRead, ReadsReplyFieldsByExactNameAsTextWideTextAndNumber) {
    // The first item holds one trap per lookup rule: a repeated name, a tag with a blank before
    // its bracket, a value outside ASCII, and text spread over nested elements.
    const XmlDoc doc = Load(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ROOT><ITEM><SONGID>12</SONGID><SONGNAME>\xE6\xAD\x8C \xF0\x9F\x8E\xA4</SONGNAME>"
        "<CURRPAGE >3</CURRPAGE ><SONGID>99</SONGID><B><i>x</i>y</B></ITEM>"
        "<ITEM><SONGID>13</SONGID></ITEM></ROOT>");
    ASSERT_TRUE(doc);
    const XmlNodeList items = doc.SelectNodes("//ITEM");
    ASSERT_EQ(items.size(), 2u);
    const XmlNodeList fields = XmlChildElements(items[0]);

    EXPECT_EQ(XmlFindChildText(fields, "SONGID"), "12");   // first match wins
    EXPECT_EQ(XmlFindChildTextW(fields, "SONGNAME"), L"歌 \U0001F3A4");
    EXPECT_EQ(XmlFindChildInt(fields, "CURRPAGE"), 3);      // a parser drops the blank of "<CURRPAGE >"
    EXPECT_EQ(XmlFindChildText(fields, "CURRPAGE "), "");
    EXPECT_EQ(XmlFindChildText(fields, "songid"), "");
    EXPECT_EQ(XmlFindChildText(fields, "B"), "xy");        // descendants' text joined
    EXPECT_EQ(XmlFindChildTextW(fields, "MISSING"), L"");
    // A missing field reads as 0, so a caller cannot tell it from a field that holds 0.
    EXPECT_EQ(XmlFindChildInt(fields, "MISSING"), 0);
    EXPECT_EQ(XmlFindChildInt(XmlChildElements(items[1]), "SONGID"), 13);
}

TEST(XmlDocRead, FindChildIntReadsALeadingNumberAsAStreamWould) {
    struct Case { const char* text; int value; };
    // Leading whitespace and one sign are accepted, and reading stops at the first non-digit, so
    // "12abc" gives 12. In "- 5" and "+-5" no digit follows the sign directly, which gives 0. A
    // number outside the int range also gives 0, not the nearest limit: 2147483647 is kept,
    // 2147483648 is not.
    const Case cases[] = {
        {"12abc", 12}, {" 7", 7}, {"\n\t-8", -8}, {"+9", 9}, {"abc", 0}, {"", 0}, {"- 5", 0}, {"+-5", 0},
        {"99999999999", 0}, {"2147483647", INT_MAX}, {"2147483648", 0}, {"-2147483648", INT_MIN},
        {"-2147483649", 0}, {"007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDoc doc = XmlDoc::Create();
        xmlNode* root = doc.CreateRoot("ITEM");
        XmlAddChild(XmlNewTextNode("N", c.text), root);
        EXPECT_EQ(XmlFindChildInt(XmlChildElements(root), "N"), c.value);
    }
}

TEST(XmlDocRead, ChildElementsSkipTextAndCommentsAndAreEmptyForALeaf) {
    // The root mixes text, a comment, a blank and a processing instruction with two elements, and
    // only the elements may be listed.
    const XmlDoc doc = Load("<ROOT>text<!--c--><A/> <B>1</B><?pi x?></ROOT>");
    const XmlNodeList children = XmlChildElements(xmlDocGetRootElement(doc.Get()));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(XmlNodeName(children[0]), "A");
    EXPECT_EQ(XmlNodeName(children[1]), "B");
    EXPECT_TRUE(XmlChildElements(children[0]).empty());
    EXPECT_TRUE(XmlChildElements(nullptr).empty());
}

TEST(XmlDocRead, SelectNodesIsEmptyForNoMatchAValueOrABadExpression) {
    const XmlDoc doc = Load("<ROOT><ITEM/></ROOT>");
    EXPECT_TRUE(doc.SelectNodes("//NONE").empty());
    // This expression is valid XPath but yields a number instead of nodes, while "//[" does not
    // parse at all. Both look like a plain miss to the caller.
    EXPECT_TRUE(doc.SelectNodes("count(//ITEM)").empty());
    EXPECT_TRUE(doc.SelectNodes("//[").empty());
    EXPECT_EQ(doc.SelectNodes("//ROOT/ITEM").size(), 1u);
}

TEST(XmlDocLoad, ReportsTextThatIsNotXmlAndActsAsAnEmptyDocument) {
    // The last input needs its explicit length of 8 (3 + 1 + 4); without it the string would end
    // at the NUL and hold just "<A>".
    const std::string inputs[] = {"not xml", "<ROOT><ITEM>", "", std::string("<A>\0</A>", 8)};
    for (const std::string& input : inputs) {
        // The capture starts anew for each input, so the message has to appear exactly once per
        // failed load, and the queries on the empty holder come after it has been read.
        testing::internal::CaptureStdout();
        XmlDoc doc = Load(input);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load XML file");
        EXPECT_FALSE(doc);
        EXPECT_TRUE(doc.SelectNodes("//ITEM").empty());
        EXPECT_TRUE(doc.DumpMemory().empty());
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(XmlDoc::LoadMemory(nullptr, 10));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load XML file");
}

TEST(XmlDocLoad, ReadsOnlyTheGivenLength) {
    const std::string text = "<ROOT><ITEM><A>1</A></ITEM></ROOT>";
    // A heap copy without a terminating NUL, so reading past the end is caught.
    auto exact = std::make_unique<char[]>(text.size());
    std::memcpy(exact.get(), text.data(), text.size());
    XmlDoc whole = XmlDoc::LoadMemory(exact.get(), text.size());
    EXPECT_EQ(XmlFindChildText(FirstItemFields(whole), "A"), "1");

    // The tail lies beyond the size passed on, so the load succeeds only if those bytes are
    // ignored.
    const std::string withTail = text + "<garbage";
    EXPECT_TRUE(XmlDoc::LoadMemory(withTail.data(), text.size()));
    testing::internal::CaptureStdout();
    // One byte less cuts the ">" of the closing root tag, which leaves the document malformed.
    EXPECT_FALSE(XmlDoc::LoadMemory(text.data(), text.size() - 1));
    // Ends the capture even though its text is not compared; GoogleTest allows one stdout capture
    // at a time, and the next one would abort the run.
    testing::internal::GetCapturedStdout();
}

TEST(XmlDocLoad, RefusesEveryDocumentTypeSoNoEntityIsFetchedOrExpanded) {
    TempFolder temp;
    const std::string secret = temp.File("secret.txt");
    std::ofstream(secret) << "SECRET";
    // Each level names the one below ten times, so expanding l9 would give 10^9 copies of "lol",
    // about 3 GB.
    std::string bomb = "<!DOCTYPE ROOT [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><ROOT><ITEM><A>&l9;</A></ITEM></ROOT>";
    // In order: an external entity, a small internal one, an external document type, and the
    // nested entities. The small one would do no harm if expanded; it is refused for having a
    // document type.
    const std::string texts[] = {
        "<!DOCTYPE ROOT [<!ENTITY e SYSTEM \"file://" + secret + "\">]><ROOT><ITEM><A>1&e;2</A></ITEM></ROOT>",
        "<!DOCTYPE ROOT [<!ENTITY x \"XX\">]><ROOT><ITEM><A>&x;</A></ITEM></ROOT>",
        "<!DOCTYPE ROOT SYSTEM \"file://" + secret + "\"><ROOT/>",
        bomb,
    };
    for (const std::string& text : texts) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Load(text));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load XML file");
    }
    std::ofstream(temp.File("typed.xml")) << texts[1];
    testing::internal::CaptureStdout();
    EXPECT_FALSE(XmlDoc::LoadFile(temp.File("typed.xml")));
    testing::internal::GetCapturedStdout();
}

TEST(XmlDocWrite, KeepsTextLiteralThatHoldsMarkupCharacters) {
    // Some of these already look escaped. "x&amp;y" has to come back as those seven characters and
    // not as "x&y", so the writer must escape its ampersand again.
    const std::string texts[] = {"Tom & Jerry", "a<b", "x&amp;y", "&#x41;", "]]> \"q\" 'a'", "&unterminated"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        XmlDoc doc = XmlDoc::Create();
        xmlNode* root = doc.CreateRoot("ROOT");
        xmlNode* set = XmlNewNode("SET");
        XmlAddChild(XmlNewTextNode("NEW", text), root);
        XmlAddChild(set, root);
        // Set twice on purpose: the second call has to replace the first text, not append to it.
        XmlSetNodeText(set, "old");
        XmlSetNodeText(set, text);
        XmlSetProp(root, "P", text.c_str());

        const std::string_view dump = doc.DumpMemory();
        const XmlDoc back = XmlDoc::LoadMemory(dump.data(), dump.size());
        const XmlNodeList fields = XmlChildElements(xmlDocGetRootElement(back.Get()));
        EXPECT_EQ(XmlFindChildText(fields, "NEW"), text);
        EXPECT_EQ(XmlFindChildText(fields, "SET"), text);
        xmlChar* prop = xmlGetProp(xmlDocGetRootElement(back.Get()), reinterpret_cast<const xmlChar*>("P"));
        EXPECT_STREQ(reinterpret_cast<const char*>(prop), text.c_str());
        // xmlGetProp returns a copy that the caller must free.
        xmlFree(prop);
    }
}

TEST(XmlDocWrite, ReportsARootOrChildThatCannotBeAdded) {
    // A default-constructed holder has no document to put a root into. The two messages run
    // together in the capture because neither ends with a newline.
    XmlDoc empty;
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.CreateRoot("ROOT"), nullptr);
    EXPECT_FALSE(XmlAddChild(XmlNewTextNode("A", "1"), nullptr));   // freed, not leaked
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create root nodeFailed to add child");
}

TEST(XmlDocFile, SavesIndentedAndLoadsBackAndReportsABadPath) {
    TempFolder temp;
    XmlDoc doc = XmlDoc::Create();
    xmlNode* root = doc.CreateRoot("ROOT");
    xmlNode* entry = XmlNewNode("LOCALIP");
    XmlAddChild(entry, root);
    XmlAddChild(XmlNewTextNode("IP", "10.0.0.1"), entry);
    ASSERT_TRUE(doc.SaveFile(temp.File("KNSServerSort.xml")));
    // Compares the whole file, so the two-space indent, the declaration without an encoding and
    // the final newline are all part of the contract.
    EXPECT_EQ(FileText(temp.File("KNSServerSort.xml")),
              "<?xml version=\"1.0\"?>\n<ROOT>\n  <LOCALIP>\n    <IP>10.0.0.1</IP>\n  </LOCALIP>\n</ROOT>\n");

    const XmlDoc loaded = XmlDoc::LoadFile(temp.File("KNSServerSort.xml"));
    const XmlNodeList entries = loaded.SelectNodes("//ROOT/LOCALIP");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(XmlFindChildText(XmlChildElements(entries[0]), "IP"), "10.0.0.1");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(doc.SaveFile(temp.File("missing/KNSServerSort.xml")));
    EXPECT_FALSE(XmlDoc::LoadFile(temp.File("missing.xml")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to save XML fileFailed to load XML file");
}

TEST(XmlDocHolder, MovingHandsOverTheDocumentAndItsNodes) {
    XmlDoc first = Load("<ROOT><ITEM><A>1</A></ITEM></ROOT>");
    // These pointers lead into the tree of first. They stay usable after the move because the tree
    // changes owner and is not copied.
    const XmlNodeList fields = FirstItemFields(first);
    XmlDoc second = std::move(first);
    EXPECT_FALSE(first);   // NOLINT(bugprone-use-after-move): a moved-from holder is empty
    EXPECT_EQ(XmlFindChildText(fields, "A"), "1");

    first = Load("<B/>");
    // Assigns over a holder that already owns a document. The fields list is not used after this,
    // as its nodes belonged to the tree being replaced.
    second = std::move(first);
    EXPECT_EQ(XmlNodeName(xmlDocGetRootElement(second.Get())), "B");
}
