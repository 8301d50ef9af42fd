// The music video of a saved recording on real parts: a barcode clip cut or repeated to
// the recording's length by copying its compressed frames, then the mix job's graph (the
// WAV, the cut video, the lyric blend module of the program folder, the WMV writer) run
// by the mix queue's worker. The files are read back by the ffmpeg programs.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "cut_wmv_video.h"
#include "karvo/lyric/lyrics_data.h"
#include "kvgdi/image.h"
#include "mix_manager.h"
#include "recording/player_recording.h"
#include "support/music_video_files.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"
#include "wav_wmv_mix.h"

namespace {

namespace fs = std::filesystem;
using media_test::Seconds;
using namespace recording_test;

TEST(CutWmvVideo, RepeatsAShortSourceAndStopsALongOneAtTheEndTime) {
    struct Case {
        const char* name;
        int sourceFrames;
        REFERENCE_TIME end;
        std::vector<int> barcodes;
    };
    const Case cases[] = {
        // Each copy starts right after the last frame of the one before; the frame at
        // exactly 25 s is still within the end time.
        {"10 s to 25 s", 200, 25 * kSecond, Joined({Codes(0, 199), Codes(0, 199), Codes(0, 100)})},
        {"a longer source stops at the end time", 600, 25 * kSecond, Codes(0, 500)},
        {"an end before the first frame copies nothing", 200, -1, {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = folder.File("cut.wmv");
        EXPECT_EQ(CutWmvVideo(media_test::Wide(BarcodeClip(c.sourceFrames)), media_test::Wide(cut), c.end), S_OK);
        const auto file = karvo::media::testing::DecodeWmv(cut);
        ASSERT_TRUE(file);
        EXPECT_EQ(Barcodes(*file), c.barcodes);
        for (size_t i = 0; i < file->frames.size(); ++i)
            ASSERT_EQ(file->frames[i].start, static_cast<REFERENCE_TIME>(i) * kFrame) << "frame " << i;
        if (!file->frames.empty()) {
            EXPECT_EQ(file->videoCodec, "wmv2");
        }
    }
}

// A source of one frame moves each copy on by no more than that frame's own length: the
// copy still ends, within the end time.
TEST(CutWmvVideo, AOneFrameSourceEnds) {
    TempFolder folder;
    const std::string cut = folder.File("cut.wmv");
    EXPECT_EQ(CutWmvVideo(media_test::Wide(BarcodeClip(1)), media_test::Wide(cut), 10 * kFrame), S_OK);
    const auto file = karvo::media::testing::DecodeWmv(cut);
    ASSERT_TRUE(file);
    ASSERT_GE(file->frames.size(), 11u);
    REFERENCE_TIME last = -1;
    for (const auto& frame : file->frames) {
        EXPECT_EQ(frame.barcode, 0);
        EXPECT_GT(frame.start, last);
        last = frame.start;
    }
    EXPECT_LE(last, 10 * kFrame);
}

TEST(CutWmvVideo, AMissingSourceFailsAndWritesNothing) {
    TempFolder folder;
    EXPECT_TRUE(FAILED(CutWmvVideo(media_test::Wide(folder.File("none.wmv")), media_test::Wide(folder.File("cut.wmv")),
                                   kSecond)));
    EXPECT_FALSE(fs::exists(folder.File("cut.wmv")));
}

// The take's files with a lyric file of a title and a line in each row.
class MusicVideo : public MusicVideoFolder {
protected:
    void SetUp() override {
        QImage beats(80, 20, QImage::Format_ARGB32_Premultiplied);
        beats.fill(0xFF00C000);
        CImageResManager::GetInstance()->SetImage(uikit::kPictureSmallBigBeatBat, std::make_unique<kvgdi::Bitmap>(beats));
        WriteLyricFile();
    }

    // A title and one line in each row, sung from 1 s to 3 s.
    void WriteLyricFile() {
        CLyricsData document;
        document.SongName = L"Song";
        document.SingerName = L"Singer";
        CLyrics part;
        part.ColorType = L"Mail";
        part.Channels.resize(2);
        for (int row = 0; row < 2; ++row) {
            CLyricTrack line;
            line.Txt = row == 0 ? L"Upper" : L"Lower";
            line.TmBegin = 500 * 1024;
            line.TmEnd = 3500 * 1024;
            line.ScanTracks.emplace_back(1000 * 1024, 3000 * 1024, line.Txt);
            part.Channels[static_cast<size_t>(row)].Tracks.push_back(line);
        }
        part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, 60000 * 1024, 0)};
        document.Parts.push_back(part);
        ASSERT_TRUE(document.SaveFile(Wide("take.lyr")));
    }

    // The recording: its WAV of the seconds given and its video cut to that length.
    void MakeTake(double seconds) {
        media_test::WriteWav(m_folder.File("take.wav"), 44100, 2, static_cast<int>(seconds * 44100));
        ASSERT_EQ(CutWmvVideo(media_test::Wide(BarcodeClip(200)), Wide("take.wmv"),
                              static_cast<REFERENCE_TIME>(seconds * kSecond)),
                  S_OK);
    }

    std::unique_ptr<WavWmvMix> Job(const char* audio = "take.wav") {
        return std::make_unique<WavWmvMix>(Wide("take.wmv"), Wide(audio), Wide("take.lyr"), Wide("End.wmv"), 0, kCaptionFont);
    }

    // Queues the job and waits for it as the save road does.
    double Render(std::unique_ptr<WavWmvMix> job) {
        IMix* watched = job.get();
        CMixManager manager;
        EXPECT_TRUE(manager.Queue(std::move(job)));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!watched->HasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(watched->HasEnded()) << "the job did not end within a minute";
        manager.StopWorker();
        return watched->GetProgress();
    }

};

TEST_F(MusicVideo, TheTakesVideoSoundAndLyricsMakeOneWmvOfTheSoundsLength) {
    struct Case {
        const char* name;
        bool lyricModule;
    };
    for (const Case& c : {Case{"through the lyric module", true}, Case{"without the module", false}}) {
        SCOPED_TRACE(c.name);
        UseComponents(c.lyricModule);
        MakeTake(4.0);
        EXPECT_EQ(Render(Job()), 100.0);

        const std::string made = m_folder.File("End.wmv");
        auto video = media_test::Probe(made, "v");
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "640");
        EXPECT_EQ(video["height"], "480");
        EXPECT_EQ(video["nb_read_frames"], "81");
        auto audio = media_test::Probe(made, "a");
        EXPECT_EQ(audio["codec_name"], "wmav2");
        EXPECT_NEAR(Seconds(audio, "duration"), 4.0, 0.047);
        const auto file = karvo::media::testing::DecodeWmv(made);
        ASSERT_TRUE(file);
        // Every frame of the cut, in order (the frame at 4 s included).
        EXPECT_EQ(Barcodes(*file), Codes(0, 80));

        const int rowHeight = CaptionRowHeight();
        Ink total;
        for (int index : {10, 40}) {   // 0.5 s: the title; 2 s: the line being sung
            const auto madeFrame = Frame(made, index);
            const auto clipFrame = Frame(m_folder.File("take.wmv"), index);
            ASSERT_TRUE(madeFrame && clipFrame);
            const Ink ink = InkOf(*madeFrame, *clipFrame, rowHeight);
            EXPECT_LT(ink.elsewhere, 50) << "frame " << index << " has ink outside the title and rows";
            total.title += ink.title;
            total.rows += index == 40 ? ink.rows : 0;
        }
        if (c.lyricModule) {
            EXPECT_GT(total.title, 200) << "no title drawn";
            EXPECT_GT(total.rows, 200) << "no lyrics drawn at the sung line";
        } else {
            EXPECT_LT(total.title + total.rows, 50);
        }
    }
}

TEST_F(MusicVideo, ATakeUnderASecondStillEnds) {
    UseComponents(true);
    MakeTake(0.5);
    EXPECT_EQ(Render(Job()), 100.0);
    EXPECT_NEAR(Seconds(media_test::Probe(m_folder.File("End.wmv"), "a"), "duration"), 0.5, 0.047);
}

// A failed job ends below 100, and the recording side's render leaves no file of it.
TEST_F(MusicVideo, AJobThatFailsEndsBelowAHundredAndLeavesNothing) {
    UseComponents(true);
    MakeTake(2.0);
    EXPECT_EQ(Render(Job("missing.wav")), 0.0);

    // The writer cannot finish its file: its folder is gone by the time it writes.
    auto recording = NewPlayerRecording();
    recording->CreateMixManager();
    player::MixJobPaths job{Wide("take.wmv"), Wide("missing.wav"), Wide("take.lyr"), Wide("End.wmv")};
    std::ofstream(m_folder.File("End.wmv")) << "an old file";
    EXPECT_FALSE(recording->RenderMusicVideo(nullptr, job));
    EXPECT_FALSE(fs::exists(m_folder.File("End.wmv")));

    job.output = karvo::Utf8ToWide(m_folder.File("gone/End.wmv"));
    job.audio = Wide("take.wav");
    EXPECT_FALSE(recording->RenderMusicVideo(nullptr, job));
    EXPECT_FALSE(fs::exists(m_folder.File("gone/End.wmv")));

    // A video without pictures leaves the writer's video input unfed: the job still ends.
    ASSERT_TRUE(media_test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=2", "-c:a", "wmav2",
                                     "-f", "asf", m_folder.File("sound.wmv")}));
    job.output = Wide("End.wmv");
    job.video = Wide("sound.wmv");
    const auto started = std::chrono::steady_clock::now();
    recording->RenderMusicVideo(nullptr, job);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    job.video = Wide("take.wmv");
    EXPECT_TRUE(recording->RenderMusicVideo(nullptr, job));
    EXPECT_TRUE(fs::exists(m_folder.File("End.wmv")));
    recording->DeleteMixManager();
}

}  // namespace
