// Arbitrary config.ini text must never crash the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigFile config;
    config.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    ConfigInt(config.GetValue("KMSSrv_port", "serveraddr"));
    return 0;
}
