/*
 * Checks how a media type's format block is read: the row layout derived from a video header, the
 * refusal of blocks that are too short, of another kind or inconsistent, and the matching of
 * partly filled types.
 */
#include "karvo/media/media_type.h"

#include <gtest/gtest.h>

using karvo::media::MakeRgbVideoType;
using karvo::media::MediaType;
using karvo::media::RgbLayoutOf;

TEST(MediaType, RgbLayoutFollowsTheDibRules) {
    struct Case {
        int width, height, bitCount;
        bool bottomUp;
        int stride;
    };
    // Rows are padded to a multiple of 4 bytes: 854 * 3 = 2562 becomes 2564 and 853 * 3 = 2559
    // becomes 2560, while 641 * 4 = 2564 already fits.
    const Case cases[] = {
        {640, 480, 24, true, 1920}, {854, 480, 24, true, 2564}, {853, 2, 24, false, 2560}, {641, 1, 32, true, 2564},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        MediaType type = MakeRgbVideoType(c.width, c.height, c.bitCount, 400000, c.bottomUp);
        auto layout = RgbLayoutOf(type);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->stride, c.stride);
        EXPECT_EQ(layout->height, c.height);
        EXPECT_EQ(layout->bottomUp, c.bottomUp);
        EXPECT_EQ(layout->imageSize, static_cast<size_t>(c.stride) * c.height);
        EXPECT_EQ(type.lSampleSize, layout->imageSize);
        EXPECT_EQ(type.VideoInfo()->AvgTimePerFrame, 400000);
    }
}

TEST(MediaType, ViewsRefuseBlocksOfTheWrongKindOrSize) {
    MediaType video = MakeRgbVideoType(640, 480, 24, 500000);
    EXPECT_FALSE(video.WaveFormat());   // a video block is no wave format

    MediaType shortBlock = video;
    // One byte less than the 88-byte video header, so a view of it would read past the block.
    shortBlock.SetFormat(video.Format(), 87);
    EXPECT_FALSE(shortBlock.VideoInfo());
    EXPECT_FALSE(RgbLayoutOf(shortBlock));

    MediaType noFormat = video;
    noFormat.ResetFormat();
    EXPECT_FALSE(noFormat.VideoInfo());

    // A VIDEOINFO block (1128 bytes) carries the same header at its start.
    MediaType videoInfo = video;
    uint8_t* block = videoInfo.AllocFormat(karvo::media::kVideoInfoSize);
    std::memcpy(block, video.Format(), sizeof(karvo::media::VideoInfoHeader));
    // 640 * 3 = 1920, already a multiple of 4; a block longer than the header is accepted.
    EXPECT_EQ(RgbLayoutOf(videoInfo)->stride, 1920);

    struct Broken {
        const char* what;
        void (*change)(karvo::media::VideoInfoHeader&);
    };
    // Each entry spoils one field of an otherwise valid header, so a refusal can only come from
    // that field. The lowest int has its own case because negating it to get a top-down height
    // would overflow.
    const Broken broken[] = {
        {"bit count not the subtype's", [](karvo::media::VideoInfoHeader& h) { h.bmiHeader.biBitCount = 32; }},
        {"compressed", [](karvo::media::VideoInfoHeader& h) { h.bmiHeader.biCompression = 0x32564D57; }},
        {"no width", [](karvo::media::VideoInfoHeader& h) { h.bmiHeader.biWidth = 0; }},
        {"absurd height", [](karvo::media::VideoInfoHeader& h) { h.bmiHeader.biHeight = -100000; }},
        {"height of the lowest int", [](karvo::media::VideoInfoHeader& h) { h.bmiHeader.biHeight = INT32_MIN; }},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.what);
        MediaType type = video;
        // The header is copied, changed and written back to a copy of the type, so every round
        // starts from the intact video type.
        auto header = *type.VideoInfo();
        b.change(header);
        type.SetVideoInfo(header);
        EXPECT_FALSE(RgbLayoutOf(type));
    }

    MediaType audio = karvo::media::MakePcmAudioType(44100, 2);
    ASSERT_TRUE(audio.WaveFormat());
    // Two channels of 2 bytes make 4 bytes a sample frame, and 44100 of them a second make 176400
    // bytes.
    EXPECT_EQ(audio.WaveFormat()->nBlockAlign, 4);
    EXPECT_EQ(audio.WaveFormat()->nAvgBytesPerSec, 176400u);
    // One byte less than the 18-byte wave header.
    audio.SetFormat(audio.Format(), 17);
    EXPECT_FALSE(audio.WaveFormat());
}

TEST(MediaType, PartialMatchTreatsNullIdsAsWildcards) {
    MediaType rgb24 = MakeRgbVideoType(320, 240, 24, 500000);
    // Only the major type is set; the subtype stays null and so matches RGB24 as well.
    MediaType anyVideo;
    anyVideo.majortype = MEDIATYPE_Video;
    EXPECT_TRUE(rgb24.MatchesPartial(anyVideo));
    MediaType rgb32Only = anyVideo;
    rgb32Only.subtype = MEDIASUBTYPE_RGB32;
    EXPECT_FALSE(rgb24.MatchesPartial(rgb32Only));
    EXPECT_TRUE(rgb24.MatchesPartial(MediaType()));
    // The types differ only in frame duration, which is enough to make them unequal.
    EXPECT_FALSE(rgb24 == MakeRgbVideoType(320, 240, 24, 400000));
}
