/*
 * Checks the listed wave devices, and the mapping from a wave index to a PulseAudio device name,
 * against a real server. Tests on the fixture get a private daemon of their own, so each begins
 * with the same two outputs and two inputs and loses whatever another test loaded. The last test
 * runs without the fixture and points the client at a socket path where no server listens.
 */
#include "karvo/audio/wave_devices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "karvo/audio/testing/pulse_daemon.h"

namespace karvo::audio {
namespace {

using testing::NullDevice;

class WaveDevicesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error(); }
    testing::PrivatePulseDaemon m_daemon;
};

std::vector<std::wstring> Names(const std::vector<WaveDevice>& devices) {
    std::vector<std::wstring> names;
    for (const WaveDevice& device : devices) names.push_back(device.name);
    return names;
}

TEST_F(WaveDevicesTest, OutputsAreSinksAndInputsAreSourcesOtherThanMonitorsWithNamesCutToWaveLength) {
    std::vector<WaveDevice> outputs = ListWaveDevices(WaveDirection::Output);
    EXPECT_EQ(Names(outputs), (std::vector<std::wstring>{L"Karvo Test Speakers with a Desc", L"耳机 Karvo USB 音频"}));
    // Stops the test here when the list is short, since the lines below index its first entry.
    ASSERT_EQ(outputs.size(), 2u);
    // The cut name has 31 characters, so the constant counts no terminator.
    EXPECT_EQ(outputs[0].name.size(), kWaveDeviceNameLength);
    EXPECT_EQ(outputs[0].description, L"Karvo Test Speakers with a Description Longer Than a Wave Name");
    EXPECT_EQ(outputs[0].pulseName, testing::kSpeakersSink);

    std::vector<WaveDevice> inputs = ListWaveDevices(WaveDirection::Input);
    EXPECT_EQ(Names(inputs), (std::vector<std::wstring>{L"Karvo Test Microphone", L"线路输入 Karvo Line In"}));
}

TEST_F(WaveDevicesTest, WaveIndexGivesThePulseDeviceAndEveryOtherIndexTheDefault) {
    struct Case {
        WaveDirection direction;
        int index;
        std::string device;
    };
    // With two outputs, 0 and 1 are the valid indexes, and -1 and 2 lie just outside them. INT_MAX
    // and INT_MIN catch arithmetic on the index before its range check.
    const Case cases[] = {
        {WaveDirection::Output, -1, ""},
        {WaveDirection::Output, 0, testing::kSpeakersSink},
        {WaveDirection::Output, 1, testing::kHeadsetSink},
        {WaveDirection::Output, 2, ""},
        {WaveDirection::Output, INT_MAX, ""},
        {WaveDirection::Input, 0, testing::kMicSource},
        {WaveDirection::Input, 1, testing::kLineSource},
        {WaveDirection::Input, INT_MIN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PulseDeviceForWaveIndex(c.direction, c.index), c.device);
    }
}

TEST_F(WaveDevicesTest, DeviceThatComesAndGoesJoinsTheEndOfTheListAndLeavesIt) {
    std::optional<uint32_t> module = m_daemon.LoadNullDevice({NullDevice::Kind::Source, "karvo_usb_mic", "USB 麦克风", ""});
    ASSERT_TRUE(module);
    // The new source comes third, so indexes 0 and 1 still mean the same devices.
    EXPECT_EQ(Names(ListWaveDevices(WaveDirection::Input)),
              (std::vector<std::wstring>{L"Karvo Test Microphone", L"线路输入 Karvo Line In", L"USB 麦克风"}));
    ASSERT_TRUE(m_daemon.UnloadModule(*module));
    EXPECT_EQ(ListWaveDevices(WaveDirection::Input).size(), 2u);
}

TEST(WaveDevicesWithoutServer, ListsAreEmptyAndEveryIndexIsTheDefault) {
    setenv("PULSE_SERVER", "unix:/nonexistent/karvo/native", 1);
    EXPECT_TRUE(ListWaveDevices(WaveDirection::Output).empty());
    EXPECT_TRUE(ListWaveDevices(WaveDirection::Input).empty());
    EXPECT_EQ(PulseDeviceForWaveIndex(WaveDirection::Output, 0), "");
}

}  // namespace
}  // namespace karvo::audio
