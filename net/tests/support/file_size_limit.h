// A full disk without filling one: work run in a forked child whose files may not grow
// past a limit (RLIMIT_FSIZE). SIGXFSZ is ignored there, so a write past the limit fails
// with EFBIG as a write to a full disk fails, instead of ending the process.
#pragma once

#include <cstddef>
#include <functional>

namespace testing_support {

// Runs body in the child and gives its result (0 to 255), or -1 when the child did not
// end by itself within timeoutMs (it is then killed). The child starts no thread.
int RunWithFileSizeLimit(size_t limitBytes, const std::function<int()>& body, int timeoutMs = 10000);

}  // namespace testing_support
