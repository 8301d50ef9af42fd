/*
 * Reads the encoded samples of WMV clips, writes them to new files at shifted times and checks
 * what comes back. The first test walks one clip twice through WmvSampleReader, with a Rewind in
 * between. The second passes samples from a reader through CopyRepeated to a WmvSampleWriter and
 * compares the decoded barcodes and start times. The writer is opened with a reader that is
 * already open, and End comes before the file is decoded.
 */
#include <gtest/gtest.h>

#include "karvo/media/testing/decoded_file.h"
#include "karvo/media/wmv_sample_copy.h"
#include "source/clips.h"

using karvo::media::WmvSample;
using karvo::media::WmvSampleReader;
using karvo::media::WmvSampleWriter;
using karvo::media::testing::DecodeWmv;
using media_test::Clip;
using media_test::ClipSpec;
using media_test::Wide;

namespace {

constexpr REFERENCE_TIME kFrame = 400000;   // 25 frames a second

// The source written again and again, each copy shifted by the source's length, up to
// end: the pass loop the recording's video cut runs.
int CopyRepeated(WmvSampleReader& reader, WmvSampleWriter& writer, REFERENCE_TIME end) {
    int written = 0;
    REFERENCE_TIME offset = 0;
    WmvSample sample;
    HRESULT read = reader.ReadNext(&sample);
    if (read != S_OK || sample.time > end) return 0;
    for (int pass = 0; pass < 100; ++pass) {
        while (read == S_OK && offset + sample.time <= end) {
            if (writer.Write(sample, offset + sample.time) == S_OK) ++written;
            read = reader.ReadNext(&sample);
        }
        // After a whole pass, sample must still hold the last one read: the shift relies on the
        // ReadNext that found nothing leaving it alone. With 50 frames its time is 19600000, and
        // the duration of 400000 makes the next offset 20000000. If the loop stopped at end
        // instead, sample is the one that did not fit, so offset passes end and the copy is over.
        offset += sample.time;
        if (offset > end) break;
        offset += sample.duration;
        reader.Rewind();
        read = reader.ReadNext(&sample);
        if (read != S_OK || offset + sample.time > end) break;
    }
    return written;
}

}  // namespace

TEST(WmvSampleCopy, ReadsEverySampleWithAFrameLongDurationAndRewindsToTheFirst) {
    WmvSampleReader reader;
    ASSERT_EQ(reader.Open(Wide(Clip(ClipSpec{}))), S_OK);
    EXPECT_EQ(reader.FrameDuration(), kFrame);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WmvSample sample;
        int count = 0;
        while (reader.ReadNext(&sample) == S_OK) {
            EXPECT_EQ(sample.time, count * kFrame);
            EXPECT_EQ(sample.duration, kFrame);   // also where the file gives none
            EXPECT_EQ(sample.key, count % 50 == 0);
            EXPECT_FALSE(sample.bytes.empty());
            ++count;
        }
        EXPECT_EQ(count, 125);
        // The second round starts from an exhausted reader, so Rewind has to work after the end of
        // the file too.
        ASSERT_EQ(reader.Rewind(), S_OK);
    }
    WmvSampleReader sound;
    TempFolder folder;
    media_test::WriteWav(folder.File("voice.wav"), 8000, 1, 8000);
    EXPECT_EQ(sound.Open(Wide(folder.File("voice.wav"))), MEDIA_E_NOT_FOUND);
}

TEST(WmvSampleCopy, ARepeatedCopyFillsTheLengthWithoutReencodingAndACutEndsAtTheLastFrameInside) {
    ClipSpec spec;
    spec.frames = 50;   // 2 s
    const std::string source = Clip(spec);
    TempFolder folder;
    struct Case {
        const char* name;
        REFERENCE_TIME end;
        size_t frames;
    };
    // 5 s: two whole passes and the first second (and its last frame at 5 s) of a third.
    // 1.5 s: cut at the frame that starts at 1.5 s.
    const Case cases[] = {{"repeated", 50000000, 126}, {"cut", 15000000, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmvSampleReader reader;
        ASSERT_EQ(reader.Open(Wide(source)), S_OK);
        WmvSampleWriter writer;
        const std::string out = folder.File(std::string(c.name) + ".wmv");
        ASSERT_EQ(writer.Open(Wide(out), reader), S_OK);
        // For 5 s the third pass starts at 40000000 and takes frames 0 to 25: 50 + 50 + 26 = 126.
        // For 1.5 s, 15000000 / 400000 is 37.5, so frames 0 to 37 fit, which makes 38.
        EXPECT_EQ(CopyRepeated(reader, writer, c.end), static_cast<int>(c.frames));
        ASSERT_EQ(writer.End(), S_OK);

        auto decoded = DecodeWmv(out);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->videoCodec, "wmv2");
        EXPECT_EQ(decoded->width, 320);
        ASSERT_EQ(decoded->frames.size(), c.frames);
        for (size_t i = 0; i < decoded->frames.size(); ++i) {
            SCOPED_TRACE(i);
            // Barcodes start over with each pass while the times run on: frame 50 shows barcode 0
            // at 20000000.
            EXPECT_EQ(decoded->frames[i].barcode, static_cast<int>(i % 50));
            EXPECT_EQ(decoded->frames[i].start, static_cast<REFERENCE_TIME>(i) * kFrame);
        }
    }
}
