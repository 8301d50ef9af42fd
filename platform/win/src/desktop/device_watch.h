// Where device nodes appear and go: "<root>/snd/controlC<n>" for each sound card and
// "<root>/video<n>" for each video device, under /dev.
#pragma once

#include <string>

namespace kvwin::detail {

// Another root for the tests (before the first registration).
void SetDeviceRootForTests(const std::string& root);

}  // namespace kvwin::detail
