// The music video of a take the singing engine made: a demo song sung through the engine's
// file microphone at ten times real time and stopped after its first lines, its mix saved
// under the mix progress dialog, a 10 s barcode clip cut to the take's length, the lyric
// file of the engine's tables, and the render through the lyric blend module, as the save
// road runs them. The made file is read back by the ffmpeg programs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cut_wmv_video.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvona/karvona.h"
#include "player/karvona_player_app.h"
#include "recording/player_recording.h"
#include "singing/engine_lyrics.h"
#include "support/engine_voice.h"
#include "support/kvwin_test_support.h"
#include "support/music_video_files.h"
#include "uikit/kit_context.h"

namespace {

using namespace recording_test;
using media_test::Seconds;

// Past the second line's start, so the cut repeats the 10 s clip (ms x 1024).
constexpr int kStopAtSongTime = 11500 * 1024;

// The seconds of a 16-bit PCM WAV of the engine's (a 44-byte header).
double WavSeconds(const std::string& path) {
    const std::string bytes = FileText(path);
    if (bytes.size() < 44) return 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&rate, bytes.data() + 24, 4);
    return channels && rate ? static_cast<double>(bytes.size() - 44) / (2.0 * channels * rate) : 0;
}

class EngineTake : public MusicVideoFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(singing::test::OpenEngineWithSinger());
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        UseComponents(true);
    }

    // Sings the song from its start to the song time given (ms x 1024), with the lyric file
    // saved from the engine's tables and the current entry's names; the take's whole seconds.
    int SingUntil(const std::string& song, int songTime) {
        EXPECT_EQ(KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        CLyricsData lyrics;
        SetCurrentSongNamesSource([](std::wstring& songName, std::wstring& singer) {
            songName = L"两只老虎";
            singer = L"Karvo";
        });
        LoadLyricsFromEngine(lyrics);
        SetCurrentSongNamesSource(nullptr);
        EXPECT_TRUE(lyrics.SaveFile(Wide("take.lyr")));
        m_lyrics = lyrics;

        SetRecOutDir(singing::test::EngineFolder().c_str());
        EXPECT_EQ(StartRecording(), 0);
        EXPECT_EQ(KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size())), 0);
        MicIn_Start();
        MicOut_Play();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (KarvoGetMidiTime() < songTime && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(KarvoGetMidiTime(), songTime) << "the song did not get there within 30 s";
        // The member stops: the take ends, then the song.
        MicIn_Stop();
        MicOut_Stop();
        StopRecording();
        KarvoStop();
        return GetRecMixPlayTotalTime();
    }

    CKarvonaPlayerApp m_app;
    CLyricsData m_lyrics;
};

TEST_F(EngineTake, ADemoSongsTakeBecomesAMusicVideoWithTheSungLineDrawnIn) {
    const std::string song = FileText(RECORDING_DEMO_SONG);
    ASSERT_FALSE(song.empty());
    const int seconds = SingUntil(song, kStopAtSongTime);
    ASSERT_GE(seconds, 11);

    // The save road: the cut and the lyrics at the stop, then the mix written under its
    // progress dialog, then the render.
    ASSERT_EQ(CutWmvVideo(media_test::Wide(BarcodeClip(200)), Wide("take.wmv"), seconds * kSecond), S_OK);
    auto recording = NewPlayerRecording();
    ASSERT_EQ(RecMixSave(m_folder.File("take.wav").c_str()), 0);
    EXPECT_EQ(recording->RunMixProgress(nullptr, seconds, L"      声音合成中……"), IDOK);
    ASSERT_EQ(GetRecMixState(), 0) << "the dialog closed before the mix was written";
    const double wavSeconds = WavSeconds(m_folder.File("take.wav"));
    ASSERT_NEAR(wavSeconds, seconds, 1.0);

    recording->CreateMixManager();
    const player::MixJobPaths job{Wide("take.wmv"), Wide("take.wav"), Wide("take.lyr"), Wide("End.wmv")};
    ASSERT_TRUE(recording->RenderMusicVideo(nullptr, job));
    recording->DeleteMixManager();

    const std::string made = m_folder.File("End.wmv");
    auto video = media_test::Probe(made, "v");
    EXPECT_EQ(video["codec_name"], "wmv2");
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "480");
    auto audio = media_test::Probe(made, "a");
    EXPECT_EQ(audio["codec_name"], "wmav2");
    EXPECT_NEAR(Seconds(audio, "duration"), wavSeconds, 0.046);
    // Every frame of the cut in its order: the clip, then the clip again from its start.
    const auto cut = karvo::media::testing::DecodeWmv(m_folder.File("take.wmv"));
    const auto file = karvo::media::testing::DecodeWmv(made);
    ASSERT_TRUE(cut && file);
    EXPECT_EQ(Barcodes(*cut), Joined({Codes(0, 199), Codes(0, seconds * 20 - 200)}));
    EXPECT_EQ(Barcodes(*file), Barcodes(*cut));
    EXPECT_EQ(video["nb_read_frames"], std::to_string(cut->frames.size()));

    // Half a second in: the title alone. Into the first line's third syllable: the rows.
    ASSERT_EQ(m_lyrics.Parts.size(), 2u);
    ASSERT_FALSE(m_lyrics.Parts[0].Channels[0].Tracks.empty());
    const auto& firstLine = m_lyrics.Parts[0].Channels[0].Tracks[0];
    ASSERT_GE(firstLine.ScanTracks.size(), 3u);
    const int sungMs = firstLine.ScanTracks[2].TmBegin / 1024 + 100;
    ASSERT_LT(sungMs, seconds * 1000);
    const int rowHeight = CaptionRowHeight();
    for (const auto& [index, sung] : {std::pair{10, false}, std::pair{sungMs / 50, true}}) {
        SCOPED_TRACE("frame " + std::to_string(index));
        const auto madeFrame = Frame(made, index);
        const auto clipFrame = Frame(m_folder.File("take.wmv"), index);
        ASSERT_TRUE(madeFrame && clipFrame);
        const Ink ink = InkOf(*madeFrame, *clipFrame, rowHeight);
        EXPECT_GT(ink.title, 200) << "no title drawn";
        EXPECT_LT(ink.elsewhere, 50) << "ink outside the title and rows";
        if (sung) {
            EXPECT_GT(ink.rows, 200) << "no lyrics drawn at the sung line";
        } else {
            EXPECT_LT(ink.rows, 50) << "lyrics before their line shows";
        }
    }
}

}  // namespace
