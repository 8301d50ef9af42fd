// The WMV file writer's own threads (the pictures converted and encoded behind the
// caller): a file that cannot grow fails the writes and the finish instead of hanging or
// reporting success.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ffmpeg/wmv_file_writer.h"
#include "karvo/media/wm_profile.h"
#include "karvo/testing/temp_folder.h"
#include "support/file_size_limit.h"

namespace {

using namespace karvo::media;

TEST(WmvFileWriter, AFileThatCannotGrowFailsTheWritesAndTheFinish) {
    TempFolder folder;
    const std::string path = folder.File("full.wmv");
    const int result = testing_support::RunWithFileSizeLimit(256 * 1024, [&] {
        const RgbLayout layout = *RgbLayoutOf(MakeRgbVideoType(640, 480, 24, 500000));
        std::vector<uint8_t> bytes(layout.imageSize);
        uint32_t noise = 1;
        WmvFileWriter file;
        const int stream = file.AddVideo(MakeVideoStream(640, 480, 500000), layout);
        if (stream < 0 || FAILED(file.Open(path))) return 10;
        int failedWrites = 0;
        // Noise in every frame: far more than the limit at the stream's rate.
        for (int n = 0; n < 200; ++n) {
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
            if (FAILED(file.WriteVideo(stream, *FrameView::Of(bytes.data(), bytes.size(), layout), n * 500000LL))) ++failedWrites;
        }
        const bool finishFailed = FAILED(file.Finish());
        // The writes after the failure fail at once, and so does the end.
        return failedWrites > 100 && finishFailed ? 0 : 20;
    }, 60000);
    EXPECT_EQ(result, 0) << "-1: the writer hung; 20: a failure went unreported";
}

}  // namespace
