// The take and its mix on a stepped engine with a scripted microphone: what is recorded,
// from where, across a pause and a device restart; the mix as saved and as played; and a
// save that cannot complete.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "mix/mix_saver.h"
#include "mix/stem_view.h"
#include "mix/wav_writer.h"
#include "song/kvs_writer.h"
#include "song_sketch.h"
#include "support/allocation_counter.h"
#include "support/scripted_mic.h"
#include "support/stepped_engine.h"

namespace karvona {
namespace {

using namespace std::chrono_literals;

// An organ chord that sounds without a break for `seconds`.
std::string SustainedSong(double seconds) {
    SongSketch sketch;
    sketch.Tempo(0, 120).Program(2, 19);
    sketch.Note(2, 0, sketch.Beats(seconds * 2), 48, 70).Note(2, 0, sketch.Beats(seconds * 2), 55, 70);
    SongMeta meta;
    return WriteSongKvs(meta, sketch.Smf(), nullptr, nullptr);
}

int16_t VoiceAt(int64_t n) { return test::ToneSample(n, 330, 6000); }

struct Wav {
    std::string bytes;
    int64_t Frames() const { return static_cast<int64_t>((bytes.size() - kWavHeaderBytes) / 4); }
    int16_t Sample(int64_t frame, int channel) const {
        int16_t value;
        std::memcpy(&value, bytes.data() + kWavHeaderBytes + 4 * frame + 2 * channel, 2);
        return value;
    }
};

class TakeAndMix : public ::testing::Test {
protected:
    void SetUp() override {
        engine().SetMicFeed(&m_mic);
        engine().MicInStart();
        engine().SetRecordFolder(m_folder.Path().string());
    }
    Engine& engine() { return m_stepped.engine(); }
    void Play() { ASSERT_EQ(engine().PlayFromBuffer(m_song.data(), static_cast<int>(m_song.size())), 0); }
    // Saves the mix and reads it back.
    Wav Save(const std::string& name) {
        std::string path = m_folder.File(name);
        EXPECT_EQ(engine().MixSave(path), 0);
        for (int i = 0; i < 5000 && engine().MixSaving(); ++i) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(engine().MixSaving(), 0);
        return Wav{FileText(path)};
    }
    // The accompaniment as rendered, as the music stem holds it.
    int16_t MusicAt(int64_t frame, int channel) { return FloatToPcm16(m_stepped.rendered().accompaniment[2 * frame + channel]); }

    TempFolder m_folder;
    test::ScriptedMic m_mic{VoiceAt};
    std::string m_song = SustainedSong(6);
    test::SteppedEngine m_stepped;
};

TEST_F(TakeAndMix, ASavedTakeIsTheVoiceBesideTheMusicWithTheGainsAndTheDelay) {
    ASSERT_EQ(engine().StartRecording(), 0);   // armed: the take begins with the song
    Play();
    m_stepped.Render(2.0);
    ASSERT_EQ(engine().StopRecording(), 0);
    EXPECT_EQ(engine().TakeSeconds(), 2);

    struct Case {
        int music, voice, delayMs;
    };
    for (const Case& c : {Case{0, 100, 0}, Case{100, 0, 0}, Case{0, 50, 100}, Case{0, 100, -50}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " voice " << c.voice << " delay " << c.delayMs);
        engine().SetMixMusicGain(c.music);
        engine().SetMixVoiceGain(c.voice);
        engine().SetMixDelay(c.delayMs);
        Wav wav = Save("mix.wav");
        ASSERT_EQ(wav.bytes.size(), kWavHeaderBytes + 88200u * 4);
        auto header = CanonicalWavHeader(2, 44100, 88200 * 4);
        EXPECT_EQ(wav.bytes.substr(0, kWavHeaderBytes), std::string(header.begin(), header.end()));
        EXPECT_EQ(wav.bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.bytes.substr(36, 4), "data");
        int64_t delay = c.delayMs * 441 / 10;
        for (int64_t f = 0; f < wav.Frames(); ++f) {
            int64_t voiceFrame = f - delay;
            double voice = voiceFrame >= 0 && voiceFrame < 88200 ? VoiceAt(voiceFrame) * c.voice / 100.0 : 0.0;
            for (int channel = 0; channel < 2; ++channel) {
                double expected = voice + MusicAt(f, channel) * c.music / 100.0;
                ASSERT_NEAR(wav.Sample(f, channel), expected, 2.0) << "frame " << f;
            }
        }
    }
}

TEST_F(TakeAndMix, ATakeStartedAfterItsSongIsBackFilledToTheSongsStart) {
    Play();
    m_stepped.Render(1.5);
    ASSERT_EQ(engine().StartRecording(), 0);
    m_stepped.Render(1.0);
    engine().StopRecording();
    engine().SetMixMusicGain(0);
    Wav wav = Save("late.wav");
    ASSERT_EQ(wav.Frames(), 2.5 * 44100);
    for (int64_t f = 0; f < wav.Frames(); f += 7) ASSERT_NEAR(wav.Sample(f, 0), VoiceAt(f), 1) << f;
}

TEST_F(TakeAndMix, ADeviceRestartResumesTheSameTakeWithoutAGap) {
    ASSERT_EQ(engine().StartRecording(), 0);
    Play();
    m_stepped.Render(1.0);
    // The device goes: the song waits, paused, and the take with it.
    engine().SetDeviceError(1);
    EXPECT_EQ(engine().PlayState(), kPaused);
    m_stepped.Render(0.7);
    int32_t pausedAt = engine().MidiTime();
    m_stepped.Render(0.3);
    EXPECT_EQ(engine().MidiTime(), pausedAt);
    // It comes back: the player's restart sequence.
    engine().SetDeviceError(0);
    EXPECT_EQ(engine().PausePlay(), kPlaying);
    engine().MicInStart();
    engine().MicOutPlay();
    engine().SetRecording(0);
    engine().StartRecording();
    m_stepped.Render(1.0);
    engine().StopRecording();

    // The take holds every frame over which the song moved, and nothing else.
    int64_t songFrames = static_cast<int64_t>(engine().MidiTime()) * 4410 / 1024 / 100;
    engine().SetMixVoiceGain(0);
    Wav wav = Save("restart.wav");
    EXPECT_NEAR(static_cast<double>(wav.Frames()), static_cast<double>(songFrames), 2.0);
    // The organ never stops once it has sounded: the pause leaves a 5 ms dip in the take,
    // never silence.
    int longestSilence = 0, silence = 0;
    for (int64_t f = 4410; f < wav.Frames(); ++f) {
        silence = wav.Sample(f, 0) == 0 && wav.Sample(f, 1) == 0 ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
    }
    EXPECT_LT(longestSilence, 10);
}

TEST_F(TakeAndMix, TheMixPlaysThroughTheOutputPausesSeeksAndLoops) {
    ASSERT_EQ(engine().StartRecording(), 0);
    Play();
    m_stepped.Render(2.0);
    engine().StopRecording();
    engine().Stop();
    m_stepped.Render(0.1);
    engine().MicInStop();   // only the mix is heard from here
    engine().SetMixMusicGain(0);

    EXPECT_EQ(engine().MixPlay(), 2);
    size_t from = m_stepped.rendered().mix.size();
    m_stepped.Render(0.5);
    EXPECT_NEAR(engine().MixCentiseconds(), 50, 1);
    const auto& mix = m_stepped.rendered().mix;
    for (int64_t f = 0; f < 22050; f += 5) ASSERT_NEAR(mix[from + 2 * f], VoiceAt(f), 2) << f;

    engine().MixPause(1);
    m_stepped.Render(0.2);
    EXPECT_NEAR(engine().MixCentiseconds(), 50, 1) << "a paused mix stands still";
    from = m_stepped.rendered().mix.size();
    m_stepped.Render(0.1);
    for (size_t i = from; i < mix.size(); ++i) ASSERT_EQ(mix[i], 0);
    engine().MixPause(0);
    engine().MixGoTo(15);   // 1.5 s
    from = m_stepped.rendered().mix.size();
    m_stepped.Render(0.6);   // past the end: round again
    EXPECT_NEAR(engine().MixCentiseconds(), 10, 1);
    EXPECT_NEAR(mix[from], VoiceAt(66150), 2);
    EXPECT_NEAR(mix[from + 2 * 22050], VoiceAt(0), 2) << "the replay went round to the start";
    engine().MixStop();
    from = m_stepped.rendered().mix.size();
    m_stepped.Render(0.1);
    for (size_t i = from; i < mix.size(); ++i) ASSERT_EQ(mix[i], 0);
    EXPECT_EQ(engine().MixCentiseconds(), 0);
}

TEST_F(TakeAndMix, ASaveIsBusyFromItsCallAndAFailedSaveLeavesTheEarlierFile) {
    EXPECT_EQ(engine().MixSave(m_folder.File("none.wav")), kMixSaveNoTake) << "no take yet";
    EXPECT_EQ(engine().MixSaving(), 0);
    ASSERT_EQ(engine().StartRecording(), 0);
    Play();
    m_stepped.Render(1.0);
    engine().StopRecording();

    // The work file is a pipe: the save waits in it until the test reads, and the header
    // cannot be written into a pipe, so the save fails at its very end.
    std::string path = m_folder.File("song.wav");
    std::ofstream(path) << "the earlier recording";
    ASSERT_EQ(mkfifo((path + ".part").c_str(), 0600), 0);
    ASSERT_EQ(engine().MixSave(path), 0);
    EXPECT_EQ(engine().MixSaving(), 1) << "busy as soon as the call returns";
    EXPECT_EQ(engine().MixSave(path), kMixSaveBusy);
    int pipe = open((path + ".part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    char buffer[65536];
    size_t read = 0;
    for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;) read += static_cast<size_t>(n);
    close(pipe);
    EXPECT_EQ(read, kWavHeaderBytes + 44100u * 4);
    for (int i = 0; i < 5000 && engine().MixSaving(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(engine().MixSaving(), 0);
    EXPECT_EQ(FileText(path), "the earlier recording");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(TakeAndMix, ACrashOrAFullDiskDuringTheSaveLeavesTheEarlierFileWhole) {
    ASSERT_EQ(engine().StartRecording(), 0);
    Play();
    m_stepped.Render(1.0);
    engine().StopRecording();
    std::optional<TakeStems> stems = TakeStems{};
    // The stems of the closed take, as the save reads them.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        std::string name = entry.path().filename().string();
        if (name.find("-voice.raw") != std::string::npos) stems->voicePath = entry.path().string();
        if (name.find("-music.raw") != std::string::npos) stems->musicPath = entry.path().string();
    }
    stems->frames = 44100;
    std::unique_ptr<StemView> view = StemView::Map(*stems);
    ASSERT_NE(view, nullptr);
    std::string path = m_folder.File("song.wav");
    const std::string earlier = "the earlier recording";

    // A crash: the saving process is killed half-way through its file.
    std::ofstream(path) << earlier;
    ASSERT_EQ(mkfifo((path + ".part").c_str(), 0600), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int64_t> done{0};
        _exit(WriteMixFile(*view, MixSettings{}, path, done) == kMixSaveOk ? 0 : 1);
    }
    int pipe = open((path + ".part").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    ASSERT_GT(::read(pipe, buffer, sizeof buffer), 0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipe);
    EXPECT_EQ(FileText(path), earlier);
    unlink((path + ".part").c_str());

    // A full disk: the file may grow no further than 64 KiB.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::atomic<int64_t> done{0};
    int result = WriteMixFile(*view, MixSettings{}, path, done);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, kMixSaveFailed);
    EXPECT_EQ(FileText(path), earlier);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // With room again, the same save completes.
    EXPECT_EQ(WriteMixFile(*view, MixSettings{}, path, done), kMixSaveOk);
    EXPECT_EQ(FileText(path).size(), kWavHeaderBytes + 44100u * 4);
}

TEST_F(TakeAndMix, TheWholeBlockAllocatesNothingWithEverythingRunning) {
    // A first take, closed, for the mix to play while a second one records.
    ASSERT_EQ(engine().StartRecording(), 0);
    Play();
    m_stepped.Render(1.0);
    engine().StopRecording();
    engine().MicOutPlay();
    engine().MicSetRoomMode(6);
    engine().Tap().SetEnabled(true);
    EXPECT_EQ(engine().MixPlay(), 1);
    Play();
    engine().StartRecording();
    m_stepped.Render(0.5);
    static RenderedBlock block;
    long before = test::ThreadAllocations();
    for (int i = 0; i < 200; ++i) {
        if (i == 50) engine().SetKey(2);
        engine().RenderBlock(256, block);
    }
    EXPECT_EQ(test::ThreadAllocations(), before);
}

}  // namespace
}  // namespace karvona
