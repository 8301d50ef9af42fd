// The lobby's windows offscreen: the kit with the lobby's profile and its real UI
// definition, solid pictures (so pixels say what was drawn), a private sound server for
// the device lists, and a window titled as the player's that records what it is sent.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "karvo/audio/testing/pulse_daemon.h"
#include "support/kit_window_fixture.h"
#include "support/kvwin_test_support.h"

namespace lobby::test {

// The solid colours of the fixture's lobby pictures.
inline constexpr unsigned kPanelGround = 0xFF808080;
inline constexpr unsigned kGoldMicColor = 0xFFFFC000;
inline constexpr unsigned kPlainMicColor = 0xFF606070;
inline constexpr unsigned kDotColor = 0xFF00FF00;
inline constexpr unsigned kTickColor = 0xFFFF00FF;

struct CopyDataSeen {
    ULONG_PTR code;
    std::string bytes;
};

class LobbyWindowTest : public uikit::test::KitWindowTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes a window titled as the player's main window that records its copy-data.
    void OpenPlayerWindow();
    std::vector<CopyDataSeen> PlayerMessages() const { return *m_playerMessages; }

    static karvo::audio::testing::PrivatePulseDaemon& Sound() { return *s_sound; }

    std::unique_ptr<kvwin::test::RecordingWnd> m_player;
    std::shared_ptr<std::vector<CopyDataSeen>> m_playerMessages = std::make_shared<std::vector<CopyDataSeen>>();

private:
    static karvo::audio::testing::PrivatePulseDaemon* s_sound;
};

}  // namespace lobby::test
