// The command line of the small programs that show a skin's windows on a display for the
// screenshot script: --skin FOLDER (the build's program folder) and --seconds N (how long
// they stay, 30 by default).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

struct DemoOptions {
    std::string skin;
    int seconds = 30;
};

// None, after the usage was printed, when no skin folder was given.
inline std::optional<DemoOptions> ParseDemoOptions(int argc, char** argv, const char* program) {
    DemoOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--skin") options.skin = argv[i + 1];
        if (option == "--seconds") options.seconds = std::atoi(argv[i + 1]);
    }
    if (options.skin.empty()) {
        std::fprintf(stderr, "usage: %s --skin FOLDER [--seconds N]\n", program);
        return std::nullopt;
    }
    return options;
}
