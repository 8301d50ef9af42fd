/*
 * Checks which screen modes are accepted from an XML list and how the display's real modes are
 * matched to them. Load keeps the complete items in file order, MarkDisplayMode marks the item
 * that fits a mode, and GetFirstAvailable returns the earliest marked one. The manager is a single
 * shared instance, so the fixture destroys it after each test to keep items and marks from
 * reaching the next.
 */
#include "uikit/ui_config_manager.h"

#include <gtest/gtest.h>

#include "support/kit_fixtures.h"
#include "support/temp_dir.h"

namespace {

class ScreenModes : public testing::Test {
protected:
    void TearDown() override { CUIConfigManager::DestroyInstance(); }
    kvgdi::test::TempDir m_folder;
};

TEST_F(ScreenModes, KeepOnlyItemsWithAllSixValuesAndMarkTheFirstMatchOnly) {
    // Three of the six items stay: A, B and Twin. The others lack Bits, the Screen element or the
    // Name. An attribute that is present but empty counts as given, as the Path and Comment of B
    // show.
    uikit::test::WriteFile(m_folder.Path("UIType.xml"), R"(<UIType>
        <UIItem Name="A" Path="p" Comment="c"><Screen Width="1024" Height="768" Bits="32"/></UIItem>
        <UIItem Name="NoBits" Path="p" Comment="c"><Screen Width="800" Height="600"/></UIItem>
        <UIItem Name="NoScreen" Path="p" Comment="c"/>
        <UIItem Path="p" Comment="c"><Screen Width="1" Height="1" Bits="1"/></UIItem>
        <UIItem Name="B" Path="" Comment=""><Screen Width="1280" Height="800" Bits="32"/></UIItem>
        <UIItem Name="Twin" Path="" Comment=""><Screen Width="1280" Height="800" Bits="32"/></UIItem>
      </UIType>)");
    CUIConfigManager* modes = CUIConfigManager::GetInstance();
    ASSERT_TRUE(modes->Load(m_folder.Path("UIType.xml")));
    ASSERT_EQ(modes->Items().size(), 3u);
    EXPECT_EQ(modes->Items()[1]->name, L"B");
    EXPECT_EQ(modes->GetFirstAvailable(), nullptr);

    EXPECT_FALSE(modes->MarkDisplayMode({640, 480, 32, 60}));
    // Width and height fit B, but 16 bits against 32 is enough to refuse the mode.
    EXPECT_FALSE(modes->MarkDisplayMode({1280, 800, 16, 60}));
    EXPECT_TRUE(modes->MarkDisplayMode({1280, 800, 32, 75}));
    EXPECT_TRUE(modes->MarkDisplayMode({1280, 800, 32, 60}));   // the same item again, never its twin
    EXPECT_EQ(modes->Items()[2]->available, 0);
    ASSERT_EQ(modes->GetFirstAvailable(), modes->Items()[1].get());
    // The refresh rate takes no part in the match, so 75 and 60 both reached B, and the later mark
    // replaced the stored 75 with 60.
    EXPECT_EQ(modes->GetFirstAvailable()->mode.displayFrequency, 60);
    EXPECT_TRUE(modes->MarkDisplayMode({1024, 768, 32, 60}));
    EXPECT_EQ(modes->GetFirstAvailable()->name, L"A");   // file order, not marking order
}

TEST_F(ScreenModes, FailWithoutAnyCompleteItem) {
    CUIConfigManager* modes = CUIConfigManager::GetInstance();
    EXPECT_FALSE(modes->Load(m_folder.Path("missing.xml")));
    // The file can be read this time, but its only item has no Screen, and a list without a usable
    // item counts as a failed load.
    uikit::test::WriteFile(m_folder.Path("UIType.xml"), R"(<UIType><UIItem Name="A" Path="" Comment=""/></UIType>)");
    EXPECT_FALSE(modes->Load(m_folder.Path("UIType.xml")));
    EXPECT_TRUE(modes->Items().empty());
}

}  // namespace
