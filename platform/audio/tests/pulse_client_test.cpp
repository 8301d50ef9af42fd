/*
 * Exercises the client against a private daemon, using the daemon's own pactl helpers as an
 * independent view of volumes and mutes. The fixture starts a new daemon for each of its tests,
 * and the client is created in the test body because Start is what sets PULSE_SERVER. Later tests
 * restart, stop or freeze the daemon under a connected client to tell a server that is gone from
 * one that is merely silent. The last two use no fixture: one needs devices of its own, the other
 * no server.
 */
#include "karvo/audio/pulse_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "karvo/audio/testing/pulse_daemon.h"

namespace karvo::audio {
namespace {

using testing::NullDevice;
using testing::PrivatePulseDaemon;

// A call may take its time-out, with room for a loaded machine under sanitizers.
constexpr auto kCallBound = std::chrono::milliseconds(5 * kPulseCallTimeout.count());

class PulseClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error(); }
    PrivatePulseDaemon m_daemon;
};

// Runs the call once and returns its duration on the steady clock, which changes to the system
// time do not affect.
template <typename Call>
std::chrono::milliseconds Timed(Call call) {
    auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST_F(PulseClientTest, SnapshotListsDevicesInIndexOrderWithTheirDescriptionsAndDefaults) {
    PulseClient client;
    EXPECT_EQ(client.Probe(), PulseServerAnswer::Answering);
    std::optional<PulseServerState> state = client.Snapshot();
    ASSERT_TRUE(state);
    // The daemon's script makes the first sink and the first source it loads the defaults.
    EXPECT_EQ(state->defaultSink, testing::kSpeakersSink);
    EXPECT_EQ(state->defaultSource, testing::kMicSource);

    ASSERT_EQ(state->sinks.size(), 2u);
    EXPECT_EQ(state->sinks[0].name, testing::kSpeakersSink);
    EXPECT_EQ(state->sinks[1].name, testing::kHeadsetSink);
    EXPECT_EQ(state->sinks[1].description, "耳机 Karvo USB 音频");
    EXPECT_LT(state->sinks[0].index, state->sinks[1].index);
    EXPECT_EQ(state->sinks[0].volume, kPulseVolumeNorm);
    EXPECT_TRUE(state->sinks[0].alsaCard.empty());

    // Monitors are left out by their flag, so the comparison below tests isMonitor as well as
    // order: a monitor not marked as one would show up as an extra name.
    std::vector<std::string> inputs;
    for (size_t i = 0; i < state->sources.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(state->sources[i - 1].index, state->sources[i].index);
        }
        if (!state->sources[i].isMonitor) inputs.push_back(state->sources[i].name);
    }
    EXPECT_EQ(state->sources.size(), 4u);   // two monitors of the sinks, two inputs
    EXPECT_EQ(inputs, (std::vector<std::string>{testing::kMicSource, testing::kLineSource}));
}

TEST_F(PulseClientTest, VolumesAndMutesReachTheDevices) {
    // Pairs the client's device kind with the daemon's, since the two are separate types. Both
    // cases name a device that is not the default, so a call that ignored the name would be
    // caught.
    struct Case {
        PulseDeviceKind kind;
        NullDevice::Kind daemonKind;
        const char* name;
    };
    const Case cases[] = {
        {PulseDeviceKind::Sink, NullDevice::Kind::Sink, testing::kHeadsetSink},
        {PulseDeviceKind::Source, NullDevice::Kind::Source, testing::kLineSource},
    };
    PulseClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(client.SetVolume(c.kind, c.name, 21000));
        EXPECT_EQ(m_daemon.Volume(c.daemonKind, c.name), 21000u);
        EXPECT_TRUE(client.SetMute(c.kind, c.name, true));
        // Muted returns an optional, so it is compared with true: one holding false would still
        // pass a plain truth test.
        EXPECT_EQ(m_daemon.Muted(c.daemonKind, c.name), true);

        // Now the other way round, written by pactl and read by the client. The values differ from
        // those above (40000 after 21000, unmuted after muted), so stale state cannot pass.
        ASSERT_TRUE(m_daemon.SetVolume(c.daemonKind, c.name, 40000));
        ASSERT_TRUE(m_daemon.SetMuted(c.daemonKind, c.name, false));
        std::optional<PulseDevice> device = client.FindDevice(c.kind, c.name);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->volume, 40000u);
        EXPECT_FALSE(device->muted);
        EXPECT_EQ(device->channels, 2);
    }
}

TEST_F(PulseClientTest, DeviceThatIsNotThereFailsAndTheConnectionStaysUsable) {
    PulseClient client;
    EXPECT_FALSE(client.FindDevice(PulseDeviceKind::Sink, "karvo_nowhere"));
    EXPECT_FALSE(client.SetVolume(PulseDeviceKind::Sink, "karvo_nowhere", 1000));
    EXPECT_FALSE(client.SetMute(PulseDeviceKind::Source, "karvo_nowhere", true));
    // The same client is used again, which shows that the failed lookups did not cost it the
    // connection.
    EXPECT_TRUE(client.FindDevice(PulseDeviceKind::Sink, testing::kSpeakersSink));
}

TEST_F(PulseClientTest, ServerThatRestartedIsFoundAgainByTheNextCall) {
    PulseClient client;
    ASSERT_TRUE(client.Snapshot());
    // Restart ends the process and launches a new one on the same socket path, so the connection
    // made by Snapshot is dead. SetVolume is the first call afterwards and has to succeed without
    // a failed call before it.
    ASSERT_TRUE(m_daemon.Restart()) << m_daemon.Error();
    EXPECT_TRUE(client.SetVolume(PulseDeviceKind::Sink, testing::kSpeakersSink, 30000));
    EXPECT_EQ(m_daemon.Volume(NullDevice::Kind::Sink, testing::kSpeakersSink), 30000u);
}

TEST_F(PulseClientTest, ServerThatStoppedGivesFailuresAtOnce) {
    PulseClient client;
    ASSERT_TRUE(client.Snapshot());
    // Stop waits for the process to exit, so the calls below meet a closed connection and not a
    // server still shutting down. All three share a single bound.
    m_daemon.Stop();
    auto took = Timed([&] {
        EXPECT_FALSE(client.Snapshot());
        EXPECT_FALSE(client.SetMute(PulseDeviceKind::Sink, testing::kSpeakersSink, true));
        EXPECT_EQ(client.Probe(), PulseServerAnswer::Absent);
    });
    EXPECT_LT(took, kCallBound);
}

TEST_F(PulseClientTest, ServerThatDoesNotAnswerFailsEachCallWithinItsTimeOut) {
    PulseClient client;
    ASSERT_TRUE(client.Snapshot());
    // Freeze returns true once the daemon is seen stopped, so no late answer can slip through. The
    // process and its socket still exist, which is why Probe must say Silent here and not Absent.
    ASSERT_TRUE(m_daemon.Freeze());
    EXPECT_LT(Timed([&] { EXPECT_FALSE(client.Snapshot()); }), kCallBound);
    EXPECT_LT(Timed([&] { EXPECT_FALSE(client.SetVolume(PulseDeviceKind::Sink, testing::kSpeakersSink, 5)); }),
              kCallBound);
    EXPECT_LT(Timed([&] { EXPECT_EQ(client.Probe(), PulseServerAnswer::Silent); }), kCallBound);
    ASSERT_TRUE(m_daemon.Thaw());
    // The client that ran into the time-outs must work again once the daemon resumes.
    EXPECT_TRUE(client.Snapshot());
}

TEST(PulseClientCards, DevicesTellTheAlsaCardBehindThem) {
    PrivatePulseDaemon daemon;
    // The last field of each device is applied by a separate proplist command after loading. The
    // source carries two properties, so its card must read "2" without the text that follows.
    ASSERT_TRUE(daemon.Start({{NullDevice::Kind::Sink, "karvo_card_out", "Card Out", "alsa.card=2"},
                              {NullDevice::Kind::Source, "karvo_card_in", "Card In", "alsa.card=2 device.api=alsa"}}))
        << daemon.Error();
    PulseClient client;
    std::optional<PulseDevice> out = client.FindDevice(PulseDeviceKind::Sink, "karvo_card_out");
    std::optional<PulseDevice> in = client.FindDevice(PulseDeviceKind::Source, "karvo_card_in");
    ASSERT_TRUE(out && in);
    EXPECT_EQ(out->alsaCard, "2");
    EXPECT_EQ(in->alsaCard, "2");
    // The description was given at load time and must survive the later property update.
    EXPECT_EQ(in->description, "Card In");
}

TEST(PulseClientWithoutServer, ProbeSaysAbsentAndCallsFail) {
    // The final 1 overwrites the address that an earlier test's Start may have left in the
    // environment, and it must be set before the client is made.
    setenv("PULSE_SERVER", "unix:/nonexistent/karvo/native", 1);
    PulseClient client;
    EXPECT_EQ(client.Probe(), PulseServerAnswer::Absent);
    EXPECT_FALSE(client.Snapshot());
    EXPECT_FALSE(client.SetVolume(PulseDeviceKind::Source, testing::kMicSource, 1));
}

}  // namespace
}  // namespace karvo::audio
