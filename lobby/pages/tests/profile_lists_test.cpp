// The personal page's rules: the constellation of a day at each edge, the days of
// February, the stored place and its fallback, and the city dictionary's rows.
#include <gtest/gtest.h>

#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "lobby/profile_lists.h"

namespace {

using lobby::CityEntry;

// The cases come in pairs, the last day of one span and the first day of the next. 摩羯座 crosses the
// new year, from 22 December to 20 January, and so is checked on both sides of it. The lookup does
// not ask whether a date exists: 30 February lies between 20 February and 20 March and gets 双鱼座.
TEST(Constellation, EveryEdgeOfTheTableAndDaysOutsideIt) {
    const struct {
        const wchar_t* month;
        const wchar_t* day;
        const wchar_t* name;
    } cases[] = {
        {L"03", L"20", L"双鱼座"}, {L"03", L"21", L"白羊座"}, {L"04", L"20", L"白羊座"}, {L"04", L"21", L"金牛座"},
        {L"05", L"21", L"金牛座"}, {L"05", L"22", L"双子座"}, {L"06", L"21", L"双子座"}, {L"06", L"22", L"巨蟹座"},
        {L"07", L"22", L"巨蟹座"}, {L"07", L"23", L"狮子座"}, {L"08", L"23", L"狮子座"}, {L"08", L"24", L"处女座"},
        {L"09", L"23", L"处女座"}, {L"09", L"24", L"天秤座"}, {L"10", L"23", L"天秤座"}, {L"10", L"24", L"天蝎座"},
        {L"11", L"22", L"天蝎座"}, {L"11", L"23", L"射手座"}, {L"12", L"21", L"射手座"}, {L"12", L"22", L"摩羯座"},
        {L"12", L"31", L"摩羯座"}, {L"01", L"01", L"摩羯座"}, {L"01", L"20", L"摩羯座"}, {L"01", L"21", L"水瓶座"},
        {L"02", L"19", L"水瓶座"}, {L"02", L"20", L"双鱼座"},
        // One-digit texts get their leading zero; days no table span holds have no name.
        {L"3", L"1", L"双鱼座"}, {L"02", L"30", L"双鱼座"}, {L"13", L"01", L""}, {L"", L"", L""}, {L"00", L"15", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(karvo::WideToUtf8(std::wstring(c.month) + L"-" + c.day));
        EXPECT_EQ(lobby::GetConstellation(c.month, c.day), c.name);
    }
}

// 1900 is divisible by 100 but not by 400 and gets 28 days, while 2000 is divisible by 400 and
// gets 29. Months 0 and 13 return 30 rather than an error, so a caller always has a list to fill.
TEST(DayList, FebruaryFollowsTheLeapYearRuleAndAnUnknownMonthHasThirty) {
    const struct {
        int year;
        int month;
        int days;
    } cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2011, 2, 28}, {2012, 2, 29}, {2011, 4, 30}, {2011, 12, 31},
                 {2012, 0, 30}, {2012, 13, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(lobby::DaysOfDayList(c.year, c.month), c.days);
    }
}

// The place is taken whole or not at all. One bad part replaces all three codes with Beijing's,
// because a city kept from the stored text would not belong to the fallback's province. Only the
// province's length is checked in these cases: a city or area of "0" is accepted.
TEST(StoredPlace, ThreeCodesWithASixCharacterProvinceElseBeijing) {
    const struct {
        const wchar_t* place;
        int province, city, area;
    } cases[] = {
        {L"440000-440300-440305", 440000, 440300, 440305},
        {L"440000-0-0", 440000, 0, 0},
        {L"44000-440300-440305", 110000, 110100, 110101},   // five characters
        {L"440000-440300", 110000, 110100, 110101},
        {L"440000-440300-", 110000, 110100, 110101},        // an empty last part does not count
        {L"", 110000, 110100, 110101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(karvo::WideToUtf8(c.place));
        const lobby::PlaceCodes codes = lobby::ParsePlaceCodes(c.place);
        EXPECT_EQ(codes.province, c.province);
        EXPECT_EQ(codes.city, c.city);
        EXPECT_EQ(codes.area, c.area);
    }
    // The way back to the stored form writes a missing city or area as a plain 0, so the result
    // can be parsed again.
    EXPECT_EQ(lobby::PlaceText({440000, 0, 0}), L"440000-0-0");
}

// The second argument is the fallback, used only when the first is neither 1 nor 2. The first two
// checks pass a fallback that differs from the flag, so returning the fallback by mistake would
// show.
TEST(VisibilityFlags, OneAndTwoAreSentAsTheyAreAnythingElseAsTheFallback) {
    EXPECT_EQ(lobby::VisibilityFlagText(1, 2), "1");
    EXPECT_EQ(lobby::VisibilityFlagText(2, 1), "2");
    EXPECT_EQ(lobby::VisibilityFlagText(0, 1), "1");
    EXPECT_EQ(lobby::VisibilityFlagText(3, 2), "2");
    EXPECT_EQ(lobby::VisibilityFlagText(-1, 2), "2");
}

TEST(CityDictionary, RowsAreReadByPositionAndRowsOfAnotherShapeArePassedOver) {
    TempFolder folder;
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is loaded.
    std::ofstream(folder.File("dic.xml")) << R"(<?xml version="1.0" encoding="utf-8"?>
<Data>
<NewDataSet>
  <ITEM ID="1" CODE="110000" NAME="北京市" PARENT="0"/>
  <ITEM ID="2" CODE="110100" NAME="北京市" PARENT="110000"/>
  <ROW A="3" B="110101" C="东城区" D="x" E="110100"/>
  <ITEM ID="4" CODE="110102" NAME="西城区"/>
  <ITEM ID="5" CODE="110105" NAME="朝阳区" PARENT="110100" X="1" Y="2"/>
  <ITEM ID="6" CODE="110106" NAME="丰台区" PARENT="110100"/>
</NewDataSet>
<NewDataSet><ITEM ID="9" CODE="990000" NAME="第二个" PARENT="0"/></NewDataSet>
</Data>)";
    const std::vector<CityEntry> cities = lobby::LoadCityList(karvo::Utf8ToWide(folder.File("dic.xml")));
    // Four of the first set's six rows count. Attribute names do not matter: the code is the
    // second attribute, the name the third and the parent the last, so the ROW element with its
    // five attributes is read. The row with three attributes and the one with six are passed over,
    // and so is the whole second NewDataSet.
    ASSERT_EQ(cities.size(), 4u);
    EXPECT_EQ(cities[2].code, 110101);
    EXPECT_EQ(cities[2].name, L"东城区");
    EXPECT_EQ(cities[2].parentCode, 110100);
    // The children come in file order, without 110102 and 110105, whose rows were passed over.
    EXPECT_EQ(lobby::FindChildCodes(cities, 110100), (std::vector<int>{110101, 110106}));
    EXPECT_EQ(lobby::FindChildByName(cities, 110100, L"丰台区")->code, 110106);
    // The code exists, but under 110100. A child is found only when its parent matches too.
    EXPECT_EQ(lobby::FindChild(cities, 110000, 110101), nullptr);

    // A file that cannot be parsed and one that does not exist end the same way, in an empty list
    // and not in an exception.
    std::ofstream(folder.File("broken.xml")) << "<NewDataSet><ITEM";
    EXPECT_TRUE(lobby::LoadCityList(karvo::Utf8ToWide(folder.File("broken.xml"))).empty());
    EXPECT_TRUE(lobby::LoadCityList(karvo::Utf8ToWide(folder.File("missing.xml"))).empty());
}

TEST(CityDictionary, TheShippedDictionaryHasEveryProvinceAndBeijingsAreas) {
    // The empty wide literal in front makes the compiler join the macro's narrow text and the rest
    // into one wide string.
    const std::vector<CityEntry> cities = lobby::LoadCityList(L"" KARVO_PROGRAM_FOLDER L"/Data/dic_city.xml");
    // Provinces are the rows whose parent code is 0.
    EXPECT_EQ(lobby::FindChildCodes(cities, 0).size(), 34u);
    EXPECT_EQ(lobby::FindChildCodes(cities, 110000), std::vector<int>{110100});
    EXPECT_GE(lobby::FindChildCodes(cities, 110100).size(), 16u);
    EXPECT_NE(lobby::FindChild(cities, 110100, 110101), nullptr);
}

}  // namespace
