// A private PulseAudio daemon with the standard sinks and sources, and the ALSA test
// devices with their configured values, for each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "karvo/audio/pulse_client.h"
#include "karvo/audio/testing/alsa_test_devices.h"
#include "karvo/audio/testing/pulse_daemon.h"

class SoundFixture : public ::testing::Test {
protected:
    using Kind = karvo::audio::testing::NullDevice::Kind;

    void SetUp() override {
        karvo::audio::testing::UseTestAlsaDevices(FakeCardNumbers());
        karvo::audio::testing::ResetFakeCards();
        ASSERT_TRUE(m_daemon.Start(Devices())) << m_daemon.Error();
    }

    // The daemon's sinks and sources.
    virtual std::vector<karvo::audio::testing::NullDevice> Devices() const {
        return karvo::audio::testing::PrivatePulseDaemon::StandardDevices();
    }
    // Whether every card number ("hw:N") opens the fake on-board card.
    virtual bool FakeCardNumbers() const { return false; }

    static std::optional<long> Card(const char* device, const char* control) {
        return karvo::audio::testing::ReadCardControl(device, control);
    }

    karvo::audio::testing::PrivatePulseDaemon m_daemon;
};

// The same, with the default sink and source standing on card 0, which is the fake
// on-board card (as every card number is).
class OnCardSoundFixture : public SoundFixture {
protected:
    std::vector<karvo::audio::testing::NullDevice> Devices() const override {
        std::vector<karvo::audio::testing::NullDevice> devices = SoundFixture::Devices();
        devices[0].properties = "alsa.card=0";   // the speakers sink
        devices[2].properties = "alsa.card=0";   // the microphone source
        return devices;
    }
    bool FakeCardNumbers() const override { return true; }
};

// A call may take its time-out; the bound leaves room for a loaded machine.
inline constexpr auto kCallBound = 5 * karvo::audio::kPulseCallTimeout;

template <typename Call>
std::chrono::steady_clock::duration Timed(Call call) {
    auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
}
