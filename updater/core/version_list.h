// The lines of the version list (all.list) and of update.list: "name,size,version,...,category".
// Every field comes from the update service and is checked before anything uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// Room for each text field in a download record, in bytes without the terminating zero.
inline constexpr size_t kRecordNameBytes = 51;
inline constexpr size_t kRecordVersionBytes = 19;
inline constexpr size_t kRecordCategoryBytes = 15;

struct ComponentLine {
    std::string line;          // the list line without its line end
    std::string name;          // ANSI, as the list writes it
    std::string fileName;      // the same name as a UTF-8 plain file name
    int32_t size = 0;          // bytes
    std::string versionText;   // decimal digits
    int32_t version = 0;
    std::string category;
};

// The component of one list line. None for lines that are not components (no '_', or 7
// characters or fewer) and for lines that cannot be trusted: fewer than four fields, a name
// that is not a plain file name, a size or version that is not a plain decimal number in
// range, or a field longer than its place in a download record.
std::optional<ComponentLine> ParseComponentLine(std::string_view line);

// The decimal value of a text that is only digits, at most maxValue; none otherwise.
std::optional<int64_t> ParseDecimal(std::string_view digits, int64_t maxValue);

// The leading decimal number of a text as the C library reads it (blanks and a sign first);
// 0 when there is none. For values from our own files, where a non-number counts as 0.
int64_t LeadingNumber(std::string_view text);

}  // namespace updater
