/*
 * Drives WaveOut against a private PulseAudio daemon and judges it mainly by the notices it gives.
 * A test passes the log's handler to Open, writes silence and then compares the collected notices,
 * waiting on the log where a notice comes later from another thread. Other tests ask the daemon
 * for the stream's state, or stop or freeze it to see how the device fails. The log must outlive
 * the device, because the handler keeps a pointer to it.
 */
#include "karvo/audio/wave_out.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "karvo/audio/testing/pulse_daemon.h"

namespace karvo::audio {
namespace {

// A wait ends as soon as its condition holds, so only a failing test takes this long.
constexpr auto kNoticeWait = std::chrono::seconds(20);
constexpr PcmFormat kCdFormat{2, 44100, 16};

// The notices a device gave, in order; safe to read while the device thread adds.
class NoticeLog {
public:
    // The Close notice comes while the device is destroyed. The tests hold the device in a local
    // variable, which goes before the fixture's log does.
    WaveOut::NoticeHandler Handler() {
        return [this](WaveOutNotice notice) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_notices.push_back(notice);
            m_changed.notify_all();
        };
    }
    // Returns a copy taken under the lock, so a caller can compare it while more notices arrive.
    std::vector<WaveOutNotice> Notices() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notices;
    }
    // Counts all notices since the log was made, not new ones: after Open, the first Done makes
    // the count 2. Notices that came before the call count too, so none is missed. False when the
    // time runs out.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = kNoticeWait) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_notices.size() >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<WaveOutNotice> m_notices;   // guarded by m_lock
};

std::vector<uint8_t> Silence(std::chrono::milliseconds length, const PcmFormat& format = kCdFormat) {
    // For 300 ms at 44100 Hz this gives 13230 frames, and at 2 channels of 16 bits 52920 bytes.
    // Rounding down to frames first keeps the buffer a whole number of frames.
    size_t frames = static_cast<size_t>(format.sampleRate) * length.count() / 1000;
    return std::vector<uint8_t>(frames * format.channels * format.bitsPerSample / 8);
}

// Polls pactl until the one stream playing shows the corked state wanted.
bool WaitForCorked(testing::PrivatePulseDaemon& daemon, bool corked) {
    auto deadline = std::chrono::steady_clock::now() + kNoticeWait;
    std::string wanted = corked ? "Corked: yes" : "Corked: no";
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<std::string> inputs = daemon.SinkInputs();
        // A listing that could not be had counts as "not yet" and is asked for again.
        if (inputs && inputs->find(wanted) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error(); }
    testing::PrivatePulseDaemon m_daemon;
    NoticeLog m_log;
};

TEST_F(WaveOutTest, BufferPlaysToItsEndBetweenOpenAndCloseNotices) {
    std::vector<uint8_t> sound = Silence(std::chrono::milliseconds(300));
    {
        // The device lives only in this block, so its Close notice is in the log before the final
        // comparison.
        std::unique_ptr<WaveOut> device = WaveOut::Open(kCdFormat, m_log.Handler());
        ASSERT_TRUE(device);
        // Checked without a wait: the Open notice must be there when Open returns.
        EXPECT_EQ(m_log.Notices(), std::vector<WaveOutNotice>{WaveOutNotice::Open});
        ASSERT_TRUE(device->Write(sound.data(), sound.size()));
        EXPECT_FALSE(device->Write(sound.data(), sound.size()));   // one buffer at a time
        ASSERT_TRUE(m_log.WaitForCount(2));
        EXPECT_TRUE(device->Write(sound.data(), sound.size()));   // and the next after it
        ASSERT_TRUE(m_log.WaitForCount(3));
    }
    EXPECT_EQ(m_log.Notices(), (std::vector<WaveOutNotice>{WaveOutNotice::Open, WaveOutNotice::Done,
                                                            WaveOutNotice::Done, WaveOutNotice::Close}));
}

TEST_F(WaveOutTest, PauseCorksTheStreamAndResetEndsTheBufferBeforeReturning) {
    // Ten seconds, so that the Done expected below comes from Reset and not from the sound running
    // out.
    std::vector<uint8_t> sound = Silence(std::chrono::seconds(10));
    std::unique_ptr<WaveOut> device = WaveOut::Open(kCdFormat, m_log.Handler());
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->Write(sound.data(), sound.size()));
    EXPECT_TRUE(device->Pause());
    // Asks the server, since Pause returning true does not show that the stream stopped.
    EXPECT_TRUE(WaitForCorked(m_daemon, true));
    EXPECT_TRUE(device->Restart());
    EXPECT_TRUE(WaitForCorked(m_daemon, false));

    EXPECT_TRUE(device->Reset());
    // No wait here either: Done must have been given before Reset returned.
    EXPECT_EQ(m_log.Notices(), (std::vector<WaveOutNotice>{WaveOutNotice::Open, WaveOutNotice::Done}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_log.Notices().size(), 2u);   // no late notice of the dropped buffer
    EXPECT_TRUE(device->Reset());            // nothing playing: no notice
    EXPECT_EQ(m_log.Notices().size(), 2u);
}

TEST_F(WaveOutTest, FormatsNoDeviceCanPlayAreRefused) {
    // Covers zero channels, rate and sample size, a 12-bit sample size, and a channel count and a
    // rate at the top of their 16-bit and 32-bit ranges.
    const PcmFormat formats[] = {{0, 44100, 16}, {2, 44100, 12}, {2, 0, 16}, {2, 44100, 0}, {65535, 8000, 8},
                                 {1, 0xFFFFFFFF, 16}};
    for (const PcmFormat& format : formats) {
        SCOPED_TRACE(format.channels);
        EXPECT_FALSE(WaveOut::Open(format, m_log.Handler()));
    }
    EXPECT_TRUE(m_log.Notices().empty());
    // An ordinary format still opens. This comes after the check for an empty log because a
    // successful open adds notices.
    EXPECT_TRUE(WaveOut::Open({1, 8000, 8}, m_log.Handler()));
}

TEST_F(WaveOutTest, ServerThatDiesWhilePlayingEndsTheBuffer) {
    std::vector<uint8_t> sound = Silence(std::chrono::seconds(10));
    std::unique_ptr<WaveOut> device = WaveOut::Open(kCdFormat, m_log.Handler());
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->Write(sound.data(), sound.size()));
    m_daemon.Stop();
    // The loss of the server reaches the log from another thread, so the test waits for Done
    // before it looks at the device.
    ASSERT_TRUE(m_log.WaitForCount(2));
    EXPECT_EQ(m_log.Notices()[1], WaveOutNotice::Done);
    EXPECT_FALSE(device->Alive());
    EXPECT_FALSE(device->Write(sound.data(), sound.size()));
    EXPECT_FALSE(device->Pause());
}

TEST_F(WaveOutTest, ServerThatDoesNotAnswerRefusesTheDeviceWithinTheTimeOut) {
    ASSERT_TRUE(m_daemon.Freeze());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaveOut::Open(kCdFormat, m_log.Handler()));
    // The limit is a multiple of one call's timeout, so an open may wait more than once but not
    // without end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5 * kPulseCallTimeout);
    ASSERT_TRUE(m_daemon.Thaw());
}

TEST(WaveOutWithoutServer, DeviceIsRefused) {
    setenv("PULSE_SERVER", "unix:/nonexistent/karvo/native", 1);
    EXPECT_FALSE(WaveOut::Open(kCdFormat, nullptr));
}

}  // namespace
}  // namespace karvo::audio
