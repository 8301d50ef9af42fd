/*
 * Exercises WaveObject with files in a temporary folder and a private PulseAudio daemon: loading,
 * choosing a range in whole seconds, saving, and moving between stopped, playing and paused. Load
 * says little by its result, since a missing or broken file also gives S_OK; the total time, the
 * range and HasDevice show what came of it. GetPCMBuffer and SaveCutWavFile work on the same
 * current range. Some tests take the server away or freeze it during playback.
 */
#include "wave_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <thread>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/text_codec.h"
#include "karvo/testing/temp_folder.h"
#include "wave_bytes.h"

namespace karvo::wave {
namespace {

using namespace wave_bytes;

// 16-bit stereo at 8000 Hz: B = 32000 bytes a second.
constexpr int32_t kB = 32000;
constexpr auto kPlayWait = std::chrono::seconds(20);

LONG Status(const WaveObject& wave) {
    LONG status = 0;
    EXPECT_EQ(wave.GetPlayStatus(&status), S_OK);
    return status;
}

// Polls every 20 ms, because playback ends on its own and not through a call the test makes. A
// state held for less than that can be missed, so it suits a state that lasts, such as stopped.
bool WaitForStatus(const WaveObject& wave, LONG wanted) {
    auto deadline = std::chrono::steady_clock::now() + kPlayWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Status(wave) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class WaveObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error(); }

    // A file of the given length in bytes (16-bit stereo, 8000 Hz) loaded into m_wave.
    void LoadBytes(size_t bytes) {
        m_path = Utf8ToWide(m_folder.File("take.wav"));
        ASSERT_TRUE(WriteFile(m_folder.File("take.wav"), PlainWave(Samples(bytes))));
        ASSERT_EQ(m_wave.Load(m_path.c_str()), S_OK);
    }

    // Members are destroyed in reverse order, so m_wave goes first, while its daemon and folder
    // are still there. Keep it last.
    audio::testing::PrivatePulseDaemon m_daemon;
    TempFolder m_folder;
    std::wstring m_path;
    WaveObject m_wave;
};

TEST_F(WaveObjectTest, LoadGivesWholeSecondsAndARangeOverAllTheData) {
    // 336000 bytes at 32000 a second: the total time drops the half second, while the buffer keeps
    // it.
    LoadBytes(10 * kB + kB / 2);   // 10.5 s
    LONG total = 0;
    EXPECT_EQ(m_wave.GetTotalTime(&total), S_OK);
    EXPECT_EQ(total, 10);
    uint8_t* buffer = nullptr;
    int length = 0, rate = 0;
    EXPECT_EQ(m_wave.GetPCMBuffer(&buffer, &length, &rate), S_OK);
    EXPECT_EQ(length, 10 * kB + kB / 2);
    EXPECT_EQ(rate, 8000);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[5], 5);
    EXPECT_TRUE(m_wave.HasDevice());
    EXPECT_EQ(Status(m_wave), kStatusStopped);
}

// SetEndPlayTime can cut the current range but not lengthen it, though it remembers the second
// given; SetBeginPlayTime then builds the range anew up to that end. So 5 followed by 8 stays at 5
// seconds until begin 0 makes it 8. End 10 equals the total time and stands for the end of the
// data, so begin 2 gives 336000 - 64000 = 272000 bytes, or 8.5 seconds.
TEST_F(WaveObjectTest, RangesFollowTheSecondsChosenEndFirst) {
    LoadBytes(10 * kB + kB / 2);
    struct Step {
        bool begin;        // SetBeginPlayTime, else SetEndPlayTime
        LONG seconds;
        int32_t offset;
        int32_t length;
    };
    // The end only ever shortens; a range running to the end keeps the last half second.
    const Step steps[] = {
        {false, 5, 0, 5 * kB},     {false, 8, 0, 5 * kB},     {true, 0, 0, 8 * kB},
        {false, 10, 0, 8 * kB},    {true, 2, 2 * kB, 8 * kB + kB / 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        HRESULT set = s.begin ? m_wave.SetBeginPlayTime(s.seconds) : m_wave.SetEndPlayTime(s.seconds);
        EXPECT_EQ(set, S_OK);
        uint8_t* buffer = nullptr;
        int length = 0, rate = 0;
        ASSERT_EQ(m_wave.GetPCMBuffer(&buffer, &length, &rate), S_OK);
        EXPECT_EQ(buffer[0], static_cast<uint8_t>(s.offset));
        EXPECT_EQ(length, s.length);
    }
}

// Tries each time as the end with each as the beginning, so negative, reversed and huge pairs all
// occur. The 6 bytes past the third second are not a whole number of 4-byte frames.
TEST_F(WaveObjectTest, EveryRangeLiesInsideTheDataForAnyTimes) {
    const int32_t dataLength = 3 * kB + 6;
    LoadBytes(dataLength);
    uint8_t* start = nullptr;
    int length = 0, rate = 0;
    // Taken before a range is set, so it points at the first data byte and later offsets can be
    // measured from it.
    ASSERT_EQ(m_wave.GetPCMBuffer(&start, &length, &rate), S_OK);
    // INT_MAX / kB + 1 is 67109, the first number of seconds whose byte offset, 2147488000, no
    // longer fits a signed 32-bit integer.
    const LONG times[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 1000, INT_MAX / kB + 1, INT_MAX};
    for (LONG end : times) {
        for (LONG begin : times) {
            SCOPED_TRACE(std::to_string(end) + " " + std::to_string(begin));
            ASSERT_EQ(m_wave.SetEndPlayTime(end), S_OK);
            ASSERT_EQ(m_wave.SetBeginPlayTime(begin), S_OK);
            uint8_t* buffer = nullptr;
            ASSERT_EQ(m_wave.GetPCMBuffer(&buffer, &length, &rate), S_OK);
            ptrdiff_t offset = buffer - start;
            EXPECT_GE(offset, 0);
            EXPECT_GE(length, 0);
            EXPECT_LE(offset + length, dataLength);
            // The cut file has to follow the range just read: 44 header bytes plus its length, so
            // an empty range leaves a bare header.
            ASSERT_EQ(m_wave.SaveCutWavFile(Utf8ToWide(m_folder.File("cut.wav")).c_str()), S_OK);
            EXPECT_EQ(FileText(m_folder.File("cut.wav")).size(), 44u + static_cast<size_t>(std::max(length, 0)));
        }
    }
}

TEST_F(WaveObjectTest, FilesThatAreNoPlayablePcmWaveGiveNoTimeAndNoRange) {
    struct Case {
        const char* what;
        std::string bytes;
        HRESULT play;   // S_FALSE where samples came but no device takes their format
    };
    // The last two cases are PCM with an unusable format. Zero channels make the byte rate 0,
    // which must not become a divisor when seconds are worked out. Four bytes times 0xFFFFFFFF
    // wraps to 0xFFFFFFFC, so 64 bytes come to 0 seconds.
    const Case cases[] = {
        {"empty", "", S_OK},
        {"cut header", "RIFF\x24", S_OK},
        {"not WAVE", Riff(FormatChunk(Format{}) + Chunk("data", Samples(64)), "WAVX"), S_OK},
        {"float", Riff(FormatChunk(Format{3, 2, 8000, 32}) + Chunk("data", Samples(64))), S_OK},
        {"zero channels", PlainWave(Samples(64), Format{1, 0, 8000, 16}), S_FALSE},
        {"rate of four billion", PlainWave(Samples(64), Format{1, 2, 0xFFFFFFFF, 16}), S_FALSE},
    };
    // One object loads all the files in turn, so data or a range left over from the file before
    // would show here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(m_folder.File("bad.wav"), c.bytes));
        EXPECT_EQ(m_wave.Load(Utf8ToWide(m_folder.File("bad.wav")).c_str()), S_OK);
        LONG total = 7;
        EXPECT_EQ(m_wave.GetTotalTime(&total), S_OK);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(m_wave.SetBeginPlayTime(1), S_OK);
        uint8_t* buffer = nullptr;
        int length = -1, rate = 0;
        EXPECT_EQ(m_wave.GetPCMBuffer(&buffer, &length, &rate), S_OK);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(m_wave.Play(), c.play);
        EXPECT_EQ(Status(m_wave), kStatusStopped);
    }
    for (const std::string& path : {m_folder.File("missing.wav"), m_folder.Path().string()}) {
        EXPECT_EQ(m_wave.Load(Utf8ToWide(path).c_str()), S_OK);
        LONG total = 7;
        EXPECT_EQ(m_wave.GetTotalTime(&total), S_OK);
        EXPECT_EQ(total, 0);
        EXPECT_FALSE(m_wave.HasDevice());
    }
}

TEST_F(WaveObjectTest, SavedWholeAndCutFilesLoadBackWithTheSameData) {
    LoadBytes(4 * kB + 8);
    const std::wstring whole = Utf8ToWide(m_folder.File("whole.wav"));
    const std::wstring cut = Utf8ToWide(m_folder.File("cut 剪.wav"));
    EXPECT_EQ(m_wave.Save(whole.c_str()), S_OK);
    EXPECT_EQ(m_wave.SetEndPlayTime(3), S_OK);
    // Seconds 1 to 3 are 64000 bytes starting at byte 32000.
    EXPECT_EQ(m_wave.SetBeginPlayTime(1), S_OK);
    EXPECT_EQ(m_wave.SaveCutWavFile(cut.c_str()), S_OK);

    std::string cutBytes = FileText(m_folder.File("cut 剪.wav"));
    ASSERT_EQ(cutBytes.size(), 44u + 2 * kB);
    EXPECT_EQ(cutBytes.substr(4, 4), Le32(36 + 2 * kB));
    EXPECT_EQ(cutBytes.substr(44), Samples(4 * kB + 8).substr(kB, 2 * kB));

    WaveObject again;
    ASSERT_EQ(again.Load(whole.c_str()), S_OK);
    uint8_t* buffer = nullptr;
    int length = 0, rate = 0;
    ASSERT_EQ(again.GetPCMBuffer(&buffer, &length, &rate), S_OK);
    ASSERT_EQ(length, 4 * kB + 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), Samples(4 * kB + 8));

    // The SUCCEEDED macro counts S_FALSE as success, so a caller has to compare with S_OK to
    // notice a failed save.
    EXPECT_EQ(m_wave.Save(Utf8ToWide(m_folder.File("no/folder.wav")).c_str()), S_FALSE);
    EXPECT_EQ(m_wave.SaveCutWavFile(m_folder.Path().wstring().c_str()), S_FALSE);
}

TEST_F(WaveObjectTest, PlayRunsTheRangeToItsEnd) {
    LoadBytes(kB / 4);
    EXPECT_EQ(m_wave.Play(), S_OK);
    EXPECT_TRUE(WaitForStatus(m_wave, kStatusStopped));
    EXPECT_EQ(m_wave.Play(), S_OK);   // and again from the start
    EXPECT_TRUE(WaitForStatus(m_wave, kStatusStopped));
}

TEST_F(WaveObjectTest, PauseResumeAndStopMoveTheStatus) {
    // Twenty seconds of sound, so that the range does not run out during the calls and turn an
    // expected playing state into stopped.
    LoadBytes(20 * kB);
    EXPECT_EQ(m_wave.Pause(), S_OK);   // stopped: nothing happens
    EXPECT_EQ(Status(m_wave), kStatusStopped);
    EXPECT_EQ(m_wave.Play(), S_OK);
    EXPECT_EQ(Status(m_wave), kStatusPlaying);
    EXPECT_EQ(m_wave.Play(), S_OK);   // already playing
    EXPECT_EQ(m_wave.Pause(), S_OK);
    EXPECT_EQ(Status(m_wave), kStatusPaused);
    EXPECT_EQ(m_wave.Pause(), S_OK);
    EXPECT_EQ(m_wave.Play(), S_OK);    // resumes
    EXPECT_EQ(Status(m_wave), kStatusPlaying);
    EXPECT_EQ(m_wave.Stop(), S_OK);
    EXPECT_EQ(Status(m_wave), kStatusStopped);
    EXPECT_EQ(m_wave.Stop(), S_OK);
    EXPECT_EQ(m_wave.Play(), S_OK);
    EXPECT_EQ(m_wave.Pause(), S_OK);
    EXPECT_EQ(m_wave.Stop(), S_OK);    // from paused
    EXPECT_EQ(Status(m_wave), kStatusStopped);
}

TEST_F(WaveObjectTest, RefusedDeviceLeavesTheObjectStopped) {
    // Has to be set before the load, because HasDevice is already expected to be false straight
    // after it.
    setenv("PULSE_SERVER", "unix:/nonexistent/karvo/native", 1);
    LoadBytes(kB);
    EXPECT_FALSE(m_wave.HasDevice());
    EXPECT_EQ(m_wave.Play(), S_FALSE);
    EXPECT_EQ(Status(m_wave), kStatusStopped);
    EXPECT_EQ(m_wave.Stop(), S_OK);
    EXPECT_EQ(m_wave.Pause(), S_OK);
    EXPECT_EQ(Status(m_wave), kStatusStopped);
}

TEST_F(WaveObjectTest, ServerThatDiesWhilePlayingEndsThePlay) {
    LoadBytes(20 * kB);
    ASSERT_EQ(m_wave.Play(), S_OK);
    m_daemon.Stop();
    // Nobody calls Stop here: the object has to notice the lost server by itself and leave the
    // playing state.
    EXPECT_TRUE(WaitForStatus(m_wave, kStatusStopped));
    EXPECT_EQ(m_wave.Play(), S_FALSE);
    EXPECT_EQ(Status(m_wave), kStatusStopped);
}

TEST_F(WaveObjectTest, ServerThatHangsWhilePlayingHoldsUpNeitherStopNorTheObjectsEnd) {
    auto wave = std::make_unique<WaveObject>();
    ASSERT_TRUE(WriteFile(m_folder.File("long.wav"), PlainWave(Samples(20 * kB))));
    ASSERT_EQ(wave->Load(Utf8ToWide(m_folder.File("long.wav")).c_str()), S_OK);
    ASSERT_EQ(wave->Play(), S_OK);
    // A frozen server answers nothing but does not close its connection, so calls can end by
    // timeout and not by an error. Pause, Stop and the destructor together must take less than
    // five call timeouts; the object is held by pointer so that its end can be timed too.
    ASSERT_TRUE(m_daemon.Freeze());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wave->Pause(), S_OK);
    EXPECT_EQ(wave->Stop(), S_OK);
    EXPECT_EQ(Status(*wave), kStatusStopped);
    wave.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5 * audio::kPulseCallTimeout);
    ASSERT_TRUE(m_daemon.Thaw());
}

TEST_F(WaveObjectTest, NullArgumentsFailAndMp3IsNotMadeHere) {
    LoadBytes(kB);
    EXPECT_EQ(m_wave.Load(nullptr), E_POINTER);
    EXPECT_EQ(m_wave.Save(nullptr), E_POINTER);
    EXPECT_EQ(m_wave.SaveCutWavFile(nullptr), E_POINTER);
    EXPECT_EQ(m_wave.GetPlayStatus(nullptr), E_POINTER);
    EXPECT_EQ(m_wave.GetTotalTime(nullptr), E_POINTER);
    EXPECT_EQ(m_wave.GetConverMp3Percent(nullptr), E_POINTER);
    uint8_t* buffer = nullptr;
    int value = 0;
    EXPECT_EQ(m_wave.GetPCMBuffer(nullptr, &value, &value), E_POINTER);
    EXPECT_EQ(m_wave.GetPCMBuffer(&buffer, nullptr, &value), E_POINTER);
    EXPECT_EQ(m_wave.GetPCMBuffer(&buffer, &value, nullptr), E_POINTER);
    // SaveAsMp3 takes 16-bit units, while wchar_t has 32 bits on Linux, so a wide string literal
    // would not fit.
    const unsigned short mp3[] = {'a', '.', 'm', 'p', '3', 0};
    EXPECT_EQ(m_wave.SaveAsMp3(mp3), S_FALSE);
    int percent = 7;
    EXPECT_EQ(m_wave.GetConverMp3Percent(&percent), S_OK);
    EXPECT_EQ(percent, 0);
    // A path that does not convert whole names no file at all.
    const wchar_t broken[] = {L'/', L't', L'm', L'p', L'/', static_cast<wchar_t>(0xD800), L'x', 0};
    // 0xD800 is half of a surrogate pair and has no UTF-8 form. Dropping it would save under
    // another name without telling the caller.
    EXPECT_EQ(m_wave.Save(broken), S_FALSE);
}

}  // namespace
}  // namespace karvo::wave
