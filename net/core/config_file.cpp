/*
 * Parses ini-style text line by line and answers lookups from one flat map. The current section is
 * carried from line to line, and each value is stored under section, joint and key, which lookups
 * assemble in the same way. The helpers at the end turn those texts into numbers and addresses, so
 * a load has to come before them. A missing entry is an empty text, which becomes 0 as a number.
 */
#include "core/config_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/local_file.h"
#include "core/network_log.h"

namespace {

// Keeps section and key apart in the joined text: without it, "ab" with "c" and "a" with "bc"
// would share one entry. Storing and looking up must use the same joint.
constexpr std::string_view kKeyJoint = "_____***_______";
// A few dozen lines in practice; a larger file is not ours and counts as missing.
constexpr size_t kConfigFileCap = 1024 * 1024;
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(kBlanks);
    // Text of blanks only has no first character to cut at, so it becomes empty before the
    // positions are used.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

void ConfigFile::ParseLine(std::string_view line, std::string& section) {
    // Lines are split at '\n', so a file with CRLF endings leaves a '\r' that would otherwise
    // become part of the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t open = line.find('[');
    size_t close = line.rfind(']');
    if (open != std::string_view::npos && close != std::string_view::npos && open != close + 1) {
        // A "]" before the "[" is a malformed section line; its name runs to the end.
        section = close > open ? std::string(line.substr(open + 1, close - open - 1))
                               : std::string(line.substr(open + 1));
        return;
    }

    size_t equals = line.find('=');
    // Keys before the first named section are dropped, as are lines without '='.
    if (section.empty() || equals == std::string_view::npos) return;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) return;

    std::string_view value = line.substr(equals + 1);
    size_t start = value.find_first_not_of(kBlanks);
    value = start == std::string_view::npos ? std::string_view{} : value.substr(start);
    // A comment mark counts only after a blank or tab: "80 # main" becomes "80", while "a#b" and
    // "a//b" stay whole.
    for (std::string_view marker : {"\t#", " #", "\t//", " //"}) {
        size_t at = value.find(marker);
        if (at != std::string_view::npos) {
            value = value.substr(0, at);
            break;
        }
    }
    value = Trim(value);
    // An empty value is not stored, so it doesn't erase an earlier value of the same key. A
    // non-empty duplicate replaces it.
    if (value.empty()) return;

    std::string mapKey = section;
    mapKey += kKeyJoint;
    mapKey += key;
    m_values[mapKey] = std::string(value);
}

bool ConfigFile::LoadText(std::string_view text) {
    std::string section;
    while (!text.empty()) {
        size_t end = text.find('\n');
        ParseLine(text.substr(0, end), section);
        // The last line needs no newline: it is parsed above, and the loop ends here.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // The map isn't cleared before parsing, so a second load adds to the first, and values already
    // held also make this true.
    return !m_values.empty();
}

bool ConfigFile::Load(const std::string& path) {
    std::optional<std::string> content = ReadWholeFile(path, kConfigFileCap);
    return content && LoadText(*content);
}

std::string ConfigFile::GetValue(const std::string& key, const std::string& section) const {
    std::string mapKey = section;
    mapKey += kKeyJoint;
    mapKey += key;
    auto found = m_values.find(mapKey);
    return found == m_values.end() ? std::string() : found->second;
}

int ConfigInt(const std::string& text) {
    const char* start = text.c_str();   // strtol skips the leading white space itself
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so a stale ERANGE would make
    // a good number read as 0.
    errno = 0;
    long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}

std::optional<SockAddr> ReadServerAddress(const ConfigFile& config, const std::string& prefix, bool requireBoth) {
    std::string ip = config.GetValue(prefix + "Srv_ip", "serveraddr");
    std::string port = config.GetValue(prefix + "Srv_port", "serveraddr");
    if (requireBoth && (ip.empty() || port.empty())) return std::nullopt;
    SockAddr address;
    ResolveSockAddr(ip, &address, static_cast<uint16_t>(ConfigInt(port)));
    return address;
}

KmsConfig ReadKmsConfig(const ConfigFile& config) {
    KmsConfig result;
    result.dnsKey = ConfigInt(config.GetValue("KARVO_DNS_KEY", "serveraddr"));
    // Only the value 1 selects the domain name. If the name doesn't resolve, control falls through
    // to the fixed KMSSrv_ip and KMSSrv_port, and kms stays empty when either is missing.
    if (result.dnsKey == 1) {
        std::string host = config.GetValue("DOMAIN_NAME", "serveraddr");
        if (ResolveHostInPlace(host) > 0) {
            SockAddr address{};
            SockAddrFromIPText(&address, host.c_str(),
                               static_cast<uint16_t>(ConfigInt(config.GetValue("DOMAIN_PORT", "serveraddr"))));
            result.kms = address;
            return result;
        }
    }
    result.kms = ReadServerAddress(config, "KMS", true);
    return result;
}

int ReadTimeOutSeconds(const ConfigFile& config, const std::string& key) {
    return ConfigInt(config.GetValue(key, "time_out"));
}

bool LoadServiceConfig(ConfigFile& config, const std::string& path) {
    if (config.Load(path)) return true;
    NetLog().Write(1, "Open config.ini Fail");
    return false;
}
