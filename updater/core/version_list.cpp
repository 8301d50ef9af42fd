// Parsing the component lines of the version list.
#include "core/version_list.h"

#include <limits>

#include "core/file_names.h"

namespace updater {
namespace {

// Versions are compared as differences of 32-bit numbers; nine digits always fit.
constexpr int64_t kVersionMax = 999'999'999;

}  // namespace

// Signs, blanks and empty text are refused, while leading zeros pass: "007" is 7. maxValue must
// leave room for one more digit in an int64_t, as the 32-bit limits passed here do.
std::optional<int64_t> ParseDecimal(std::string_view digits, int64_t maxValue) {
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > maxValue) return std::nullopt;   // checked per digit, so nothing wraps
    }
    return value;
}

// Reads up to the first character that is not a digit: " -12abc" gives -12, and "2147483648" gives
// 0 because it exceeds the int32_t range.
int64_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The index moves past the sign in the same expression. Only one sign is taken, so "+-5" gives
    // 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int32_t>::max()) return 0;   // out of range: not a number here
    }
    return negative ? -value : value;
}

std::optional<ComponentLine> ParseComponentLine(std::string_view line) {
    if (line.size() <= 7 || line.find('_') == std::string_view::npos) return std::nullopt;

    size_t firstComma = line.find(',');
    if (firstComma == std::string_view::npos) return std::nullopt;
    size_t secondComma = line.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) return std::nullopt;
    size_t thirdComma = line.find(',', secondComma + 1);
    if (thirdComma == std::string_view::npos) return std::nullopt;
    // The category is what follows the last comma, however many fields lie between. For
    // "ui_main.exe,2048,105,x,skin" the size is 2048, the version 105 and the category "skin"; "x"
    // is kept only in line. With just three commas, lastComma equals thirdComma.
    size_t lastComma = line.rfind(',');

    ComponentLine component;
    component.line = std::string(line);
    component.name = std::string(line.substr(0, firstComma));
    std::string_view sizeText = line.substr(firstComma + 1, secondComma - firstComma - 1);
    component.versionText = std::string(line.substr(secondComma + 1, thirdComma - secondComma - 1));
    component.category = std::string(line.substr(lastComma + 1));

    if (component.name.size() > kRecordNameBytes || component.versionText.size() > kRecordVersionBytes ||
        component.category.size() > kRecordCategoryBytes)
        return std::nullopt;   // would not fit a record; never cut into another file's name
    // Paths are built from fileName, while name stays as the list wrote it, for matching the
    // records.
    std::optional<std::string> fileName = PlainFileName(component.name);
    if (!fileName) return std::nullopt;
    component.fileName = std::move(*fileName);

    // Both limits lie within int32_t, so the casts below lose nothing.
    std::optional<int64_t> size = ParseDecimal(sizeText, std::numeric_limits<int32_t>::max());
    std::optional<int64_t> version = ParseDecimal(component.versionText, kVersionMax);
    if (!size || !version) return std::nullopt;
    component.size = static_cast<int32_t>(*size);
    component.version = static_cast<int32_t>(*version);
    return component;
}

}  // namespace updater
