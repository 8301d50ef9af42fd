// The personal page's rules without its window: the constellation of a day, the days of a
// month, the city dictionary and the stored place, and the lists' fixed texts.
#pragma once

#include <string>
#include <vector>

namespace lobby {

// The twelve constellations in the list's order.
inline constexpr const wchar_t* kConstellations[] = {L"水瓶座", L"双鱼座", L"白羊座", L"金牛座", L"双子座", L"巨蟹座",
                                                     L"狮子座", L"处女座", L"天秤座", L"天蝎座", L"射手座", L"摩羯座"};
inline constexpr const wchar_t* kSexNames[] = {L"男", L"女"};
inline constexpr const wchar_t* kMarriageNames[] = {L"未婚", L"已婚", L"保密"};
inline constexpr const wchar_t* kBloodNames[] = {L"A", L"B", L"O", L"AB", L"其他"};
// The blood type the service stores for "其他".
inline constexpr const wchar_t* kOtherBlood = L"X";
// A visibility list's rows: the flag is the row + 1.
inline constexpr const wchar_t* kVisibilityNames[] = {L"公开", L"保密"};
inline constexpr int kFirstYear = 1900;

// The constellation of the month and day texts (each made two digits), compared as the
// text MMDD; empty for a day of no constellation ("0230", "1301", "").
std::wstring GetConstellation(const std::wstring& monthText, const std::wstring& dayText);

// A one-character text gets a leading "0".
std::wstring TwoDigits(const std::wstring& text);

// The days the day list holds: the month's (Gregorian leap years), 30 for a month
// outside 1 to 12.
int DaysOfDayList(int year, int month);

// One row of the city dictionary: a province (parent 0), a city or an area.
struct CityEntry {
    int code = 0;
    int parentCode = 0;
    std::wstring name;
};

// The rows of the first NewDataSet element of the dictionary, in file order: attribute 1
// is the code, 2 the name, the last the parent (of four or five); a row with another
// number of attributes is passed over. Empty when the file is missing or not XML.
std::vector<CityEntry> LoadCityList(const std::wstring& path);
// The codes of the rows whose parent is the code, in file order.
std::vector<int> FindChildCodes(const std::vector<CityEntry>& cities, int parentCode);
// The first row of the code among the children of the parent; null when none.
const CityEntry* FindChild(const std::vector<CityEntry>& cities, int parentCode, int code);
const CityEntry* FindChildByName(const std::vector<CityEntry>& cities, int parentCode, const std::wstring& name);

// The place the account stores ("province-city-area"); Beijing's codes unless it has
// three parts and a first part of six characters.
struct PlaceCodes {
    int province = 110000;
    int city = 110100;
    int area = 110101;
};
PlaceCodes ParsePlaceCodes(const std::wstring& place);
std::wstring PlaceText(const PlaceCodes& codes);

// A visibility flag as sent: the flag when it is 1 or 2, else the fallback.
std::string VisibilityFlagText(int flag, int fallback);

}  // namespace lobby
