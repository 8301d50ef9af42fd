/*
 * Turns profile fields into list data and back: star signs from dates, day counts, a tree of
 * places, dashed place codes and visibility flags. LoadCityList reads the tree into one flat
 * vector, and the Find functions search it by parent code, so a caller goes down a level by
 * passing the code it found as the next parent. Nothing is kept between calls, and a search
 * without a match gives an empty text, an empty vector or a null pointer.
 */
#include "lobby/profile_lists.h"

#include "lobby/account_dates.h"
#include "lobby/text_numbers.h"
#include "uikit/kit_utilities.h"
#include "uikit/xml_document.h"

namespace lobby {
namespace {

struct ConstellationSpan {
    const wchar_t* from;   // MMDD, both ends included
    const wchar_t* to;
    const wchar_t* name;
};

// Capricorn wraps over the new year, so it has two spans; the first match wins.
constexpr ConstellationSpan kConstellationSpans[] = {
    {L"0321", L"0420", L"白羊座"}, {L"0421", L"0521", L"金牛座"}, {L"0522", L"0621", L"双子座"},
    {L"0622", L"0722", L"巨蟹座"}, {L"0723", L"0823", L"狮子座"}, {L"0824", L"0923", L"处女座"},
    {L"0924", L"1023", L"天秤座"}, {L"1024", L"1122", L"天蝎座"}, {L"1123", L"1221", L"射手座"},
    {L"1222", L"1231", L"摩羯座"}, {L"0101", L"0120", L"摩羯座"}, {L"0121", L"0219", L"水瓶座"},
    {L"0220", L"0320", L"双鱼座"},
};

}  // namespace

std::wstring TwoDigits(const std::wstring& text) { return text.size() == 1 ? L"0" + text : text; }

std::wstring GetConstellation(const std::wstring& monthText, const std::wstring& dayText) {
    // Padding makes text order equal date order: 3 and 5 become 0305, which falls between 0220 and
    // 0320.
    const std::wstring day = TwoDigits(monthText) + TwoDigits(dayText);
    for (const ConstellationSpan& span : kConstellationSpans) {
        if (day >= span.from && day <= span.to) return span.name;
    }
    return {};
}

// A month outside 1 to 12, such as 0, gives 30 days and never reaches DaysInMonth.
int DaysOfDayList(int year, int month) { return month >= 1 && month <= 12 ? DaysInMonth(month, year) : 30; }

std::vector<CityEntry> LoadCityList(const std::wstring& path) {
    std::vector<CityEntry> cities;
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(path);
    const std::vector<uikit::XmlElement> sets = document.ElementsNamed("NewDataSet");
    if (sets.empty()) return cities;
    for (const uikit::XmlElement& row : sets.front().Children()) {
        const auto attributes = row.Attributes();
        // Rows of four attributes carry the parent third, rows of five fourth; any other
        // shape is not a dictionary row.
        if (attributes.size() != 4 && attributes.size() != 5) continue;
        // The parent code is the last attribute in both shapes, while code and name stay at
        // indexes 1 and 2.
        cities.push_back(
            CityEntry{WideToInt(attributes[1].second), WideToInt(attributes.back().second), attributes[2].second});
    }
    return cities;
}

std::vector<int> FindChildCodes(const std::vector<CityEntry>& cities, int parentCode) {
    std::vector<int> codes;
    for (const CityEntry& entry : cities) {
        if (entry.parentCode == parentCode) codes.push_back(entry.code);
    }
    return codes;
}

// The result points into the caller's vector, so it is valid only while that vector lives and is
// not changed.
const CityEntry* FindChild(const std::vector<CityEntry>& cities, int parentCode, int code) {
    for (const CityEntry& entry : cities) {
        if (entry.parentCode == parentCode && entry.code == code) return &entry;
    }
    return nullptr;
}

const CityEntry* FindChildByName(const std::vector<CityEntry>& cities, int parentCode, const std::wstring& name) {
    for (const CityEntry& entry : cities) {
        if (entry.parentCode == parentCode && entry.name == name) return &entry;
    }
    return nullptr;
}

// Takes exactly three parts with a first part of six characters, as in 110000-110100-110101; other
// shapes give default codes.
PlaceCodes ParsePlaceCodes(const std::wstring& place) {
    std::vector<std::wstring> parts;
    SplitString(L'-', place, parts);
    if (parts.size() != 3 || parts[0].size() != 6) return {};
    return PlaceCodes{WideToInt(parts[0]), WideToInt(parts[1]), WideToInt(parts[2])};
}

std::wstring PlaceText(const PlaceCodes& codes) {
    return std::to_wstring(codes.province) + L"-" + std::to_wstring(codes.city) + L"-" + std::to_wstring(codes.area);
}

// Only 1 and 2 pass through; with flag 0 and fallback 2 the text is 2. The fallback itself is not
// checked.
std::string VisibilityFlagText(int flag, int fallback) {
    return std::to_string(flag == 1 || flag == 2 ? flag : fallback);
}

}  // namespace lobby
