// A plain HTTP GET to the service's web port, as a browser or the updater would send it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace service_testing {

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// None when the connection fails or the answer is not HTTP.
std::optional<HttpAnswer> HttpGet(uint16_t port, const std::string& target, const std::string& method = "GET");

}  // namespace service_testing
