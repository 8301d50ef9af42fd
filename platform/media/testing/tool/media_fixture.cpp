// Writes a barcode test clip: media_fixture OUT.wmv [--seconds S] [--fps F] [--size WxH] [--audio]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "karvo/media/testing/fixture_writer.h"

namespace {
// Returns 2, which main passes on as the exit code, to keep a bad command line apart from a failed
// write, which gives 1.
int Usage() {
    std::fprintf(stderr, "usage: media_fixture OUT.wmv [--seconds S] [--fps F] [--size WxH] [--audio]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    karvo::media::testing::FixtureOptions options;
    double seconds = 3;
    int fps = 25;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text.
        bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--fps" && hasValue) {
            fps = std::atoi(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.source.width, &options.source.height) != 2) return Usage();
        } else if (arg == "--audio") {
            options.source.audio = true;
        } else {
            return Usage();
        }
    }
    // Must precede the division by fps: atoi gives 0 for text that is not a number.
    if (fps < 1 || fps > 60 || seconds <= 0 || seconds > 3600) return Usage();
    // Integer division drops the remainder: 30 fps gives 333333 units a frame.
    options.source.frameDuration = 10000000 / fps;
    // Adding 0.5 rounds to the nearest frame: 2.5 s at 25 fps is 62.5, so 63 frames.
    options.source.frameCount = static_cast<int64_t>(seconds * fps + 0.5);
    HRESULT hr = karvo::media::testing::WriteBarcodeWmv(argv[1], options, 600000);
    if (FAILED(hr)) {
        std::fprintf(stderr, "media_fixture: writing %s failed (0x%08X)\n", argv[1], static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
