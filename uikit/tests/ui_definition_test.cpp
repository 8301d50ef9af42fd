/*
 * Checks how the XML that describes windows becomes a table from window name to an ordered list of
 * elements. Most cases load from text, so the document stands beside its expectations; the last
 * test goes through files, where size and file kind matter too. Loading reports 1 or 0, and the
 * refused texts must leave a fresh table empty. Find returns null for an unknown name, while
 * indexing with brackets creates the entry.
 */
#include "uikit/ui_definition.h"

#include <gtest/gtest.h>

#include "karvo/testing/fifo_reader.h"
#include "karvo/text_codec.h"
#include "support/kit_fixtures.h"
#include "support/temp_dir.h"

namespace {

TEST(UIDefinitionFile, ReadsEveryWindowOfTheFirstWndUnderRootWithItsElementsInOrder) {
    UIDefinitionTable table;
    ASSERT_EQ(LoadUIDefinitionText(R"(<?xml version="1.0" encoding="UTF-8"?>
        <root>
          <WND>
            <CDlgOkCancel>
              <BACKGROUND IMAGEF="Dialog\BK" WIDTH="800"/>
              <!-- comments and text are not elements -->
              <STRING RESID="1000" CONTENT="确定要退出吗？"/>
              <BUTTON RESID="101"/>
            </CDlgOkCancel>
            <Empty/>
            <CDlgOkCancel><BUTTON RESID="999"/></CDlgOkCancel>
          </WND>
          <WND><Second><BUTTON RESID="1"/></Second></WND>
        </root>)", table), 1);
    // Two names remain of the four window elements: CDlgOkCancel appears twice and counts once,
    // and Second lies in the other WND.
    ASSERT_EQ(table.Size(), 2u);
    const UIDefinitionTable::Definition* dialog = table.Find(L"CDlgOkCancel");
    ASSERT_NE(dialog, nullptr);
    // The three are BACKGROUND, STRING and BUTTON; the comment between them takes no place in the
    // order.
    ASSERT_EQ(dialog->size(), 3u);   // the first definition of a name stays
    EXPECT_EQ((*dialog)[0].tag, L"BACKGROUND");
    EXPECT_EQ((*dialog)[0].Text(L"IMAGEF"), L"Dialog\\BK");
    EXPECT_EQ((*dialog)[1].Text(L"CONTENT"), L"确定要退出吗？");
    EXPECT_EQ((*dialog)[2].Number(L"RESID"), 101);
    // A missing attribute reads as an empty text, and as 0 through Number, so neither call can
    // tell missing from empty or zero. Has is the call for that.
    EXPECT_EQ((*dialog)[2].Text(L"CONTENT"), L"");
    EXPECT_EQ((*dialog)[2].Number(L"resid"), 0);   // names match exactly
    ASSERT_NE(table.Find(L"Empty"), nullptr);
    EXPECT_TRUE(table.Find(L"Empty")->empty());
    EXPECT_EQ(table.Find(L"Second"), nullptr);      // a second WND is not read
    EXPECT_EQ(table.Find(L"Missing"), nullptr);
    EXPECT_TRUE(table[L"Missing"].empty());          // indexing adds an empty definition
    EXPECT_EQ(table.Size(), 3u);
}

TEST(UIDefinitionFile, FailsWithoutAWndUnderRootAndForTextThatIsNotAFileOfOurs) {
    // The cases fall into three groups: no WND directly under a root, XML that breaks off, and a
    // document type. The last two documents would otherwise be acceptable, so the DOCTYPE alone
    // must refuse them.
    const char* documents[] = {
        "",
        "<root/>",
        "<root><Windows/></root>",
        "<other><WND><A/></WND></other>",
        "<root><WND><A/></WND>",   // not well-formed
        // A document type could define entities that reading a value would expand.
        R"(<?xml version="1.0"?><!DOCTYPE root [<!ENTITY big "xxxxxxxx">]><root><WND><A X="&big;"/></WND></root>)",
        R"(<?xml version="1.0"?><!DOCTYPE root SYSTEM "http://127.0.0.1:9/x.dtd"><root><WND><A/></WND></root>)",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        // A new table for each text, so that the size of 0 speaks for this document and not for an
        // earlier one.
        UIDefinitionTable table;
        EXPECT_EQ(LoadUIDefinitionText(text, table), 0);
        EXPECT_EQ(table.Size(), 0u);
    }
    UIDefinitionTable nested;   // "//root/WND": a root anywhere holds the windows
    EXPECT_EQ(LoadUIDefinitionText("<top><root><WND><A/></WND></root></top>", nested), 1);
    EXPECT_NE(nested.Find(L"A"), nullptr);
}

TEST(UIDefinitionFile, LoadsFromAFileAndRefusesOneLargerThanTheCap) {
    kvgdi::test::TempDir folder;
    UIDefinitionTable table;
    EXPECT_EQ(LoadUIDefinitionFile(folder.Path("missing.xml"), table), 0);
    uikit::test::WriteFile(folder.Path("Chs.xml"), "<root><WND><Main><BACKGROUND WIDTH=\"5\"/></Main></WND></root>");
    // The same table was passed to the failed load before, and must still be usable. The ASSERT
    // protects the next line, which uses the result of Find without testing it.
    ASSERT_EQ(LoadUIDefinitionFile(folder.Path("Chs.xml"), table), 1);
    EXPECT_EQ(table.Find(L"Main")->front().Number(L"WIDTH"), 5);

    std::string huge = "<root><WND><Big X=\"";
    // 16 << 20 is 16,777,216 characters, and the markup around them adds a little more. The
    // document is well-formed, so broken XML is not what refuses it.
    huge.append((16u << 20), 'x');
    huge += "\"/></WND></root>";
    uikit::test::WriteFile(folder.Path("huge.xml"), huge);
    UIDefinitionTable refused;
    EXPECT_EQ(LoadUIDefinitionFile(folder.Path("huge.xml"), refused), 0);

    // A pipe in the file's place is refused at once, not waited on.
    int piped = -1;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(karvo::WideToUtf8(folder.Path("pipe.xml")), [&] {
        piped = LoadUIDefinitionFile(folder.Path("pipe.xml"), refused);
    }));
    EXPECT_EQ(piped, 0);
}

}  // namespace
