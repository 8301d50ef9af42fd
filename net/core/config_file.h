// Reader of "config.ini": the server addresses and time-outs of every service.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/sock_addr.h"

class ConfigFile {
public:
    // Reads and parses the file (by default "config.ini" in the current folder); true
    // when at least one value was stored. A file over 1 MiB is not read.
    bool Load(const std::string& path = "config.ini");

    // Parses text as the file's content; true when at least one value was stored.
    bool LoadText(std::string_view text);

    // The value of a key in a section, or an empty text.
    std::string GetValue(const std::string& key, const std::string& section) const;

private:
    void ParseLine(std::string_view line, std::string& section);

    std::map<std::string, std::string> m_values;   // section + "_____***_______" + key
};

// A signed decimal integer as the library reads one, in this file and in reply fields:
// leading white space, an optional sign, digits up to the first other character; 0 for
// no digits or a number that does not fit an int.
int ConfigInt(const std::string& text);

// Reads "<prefix>Srv_ip" / "<prefix>Srv_port" of section "serveraddr". With
// requireBoth the address is made only when both texts are non-empty; otherwise it is
// made in any case (an empty ip gives 0.0.0.0, a missing port 0).
std::optional<SockAddr> ReadServerAddress(const ConfigFile& config, const std::string& prefix, bool requireBoth);

// The main server's address and the DNS switch as the main, song and upload services
// read them.
struct KmsConfig {
    int dnsKey = 0;
    std::optional<SockAddr> kms;
};
KmsConfig ReadKmsConfig(const ConfigFile& config);

// A time-out key of section "time_out" in seconds (0 when missing).
int ReadTimeOutSeconds(const ConfigFile& config, const std::string& key);

// Loads "config.ini" for a service; logs "Open config.ini Fail" when it yields nothing.
bool LoadServiceConfig(ConfigFile& config, const std::string& path = "config.ini");
