// Reading time texts from the network: every number is bounded before it is used.
#include "room/p2p_time_text.h"

#include <cctype>
#include <climits>
#include <ctime>

#include "core/network_log.h"

// Turns a network time text into seven bounded integers, then into local-time seconds and
// milliseconds. The parser skips whatever is not a digit before each number, so a minus sign is
// just a separator and text after the seventh number is ignored.
std::optional<std::array<int, 7>> ParseTimeText(const std::string& text) {
    std::array<int, 7> fields{};
    size_t at = 0;
    for (int& field : fields) {
        while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        if (at == text.size()) return std::nullopt;
        long long value = 0;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
            value = value * 10 + (text[at] - '0');
            // Checked after each digit, so value is at most INT_MAX before the next multiplication
            // and the long long itself cannot overflow.
            if (value > INT_MAX) return std::nullopt;   // a peer's digits must not wrap
        }
        field = static_cast<int>(value);
    }
    if (fields[0] < 100) fields[0] += 2000;
    return fields;
}

int TimeTextToSeconds(const std::string& text, int64_t* seconds, int* milliseconds) {
    std::optional<std::array<int, 7>> fields = ParseTimeText(text);
    if (!fields) return -1;
    const auto& f = *fields;
    if (f[6] > 999) return -1;
    std::tm local{};
    local.tm_year = f[0] - 1900;
    local.tm_mon = f[1] - 1;
    local.tm_mday = f[2];
    local.tm_hour = f[3];
    local.tm_min = f[4];
    local.tm_sec = f[5];
    local.tm_isdst = -1;
    // mktime carries out-of-range fields over instead of refusing them: month 13 of 2012 becomes
    // January 2013.
    std::time_t converted = std::mktime(&local);
    if (converted == static_cast<std::time_t>(-1)) return -1;
    *seconds = static_cast<int64_t>(converted);
    *milliseconds = f[6];
    NetLog().Write(4, "m_second:%lld,m_msecond:%d\n", static_cast<long long>(converted), f[6]);
    return 0;
}
