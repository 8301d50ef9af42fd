// Reading a new password: from the terminal without echo, asked twice; from a pipe, its
// first line (for scripts).
#pragma once

#include <optional>
#include <string>

namespace karvo::service {

// The password, or none (with the reason on standard error) when the two entries differ,
// it is shorter than six characters or nothing could be read.
std::optional<std::string> ReadNewPassword(const std::string& memberName);

}  // namespace karvo::service
