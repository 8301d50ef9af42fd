// The device pages: what they open on, what confirm and cancel leave in the main window
// (by name, -1 for a device that went), and a second device change closing an open page
// without a choice.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "device_page_part.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobby/dev_select_dlg.h"
#include "lobby/main_dlg.h"
#include "lobbykit/lobby_kit.h"
#include "support/page_fixture.h"

namespace {

using lobby::CDevSelectAvailable;
using lobby::CDevSelectDisAvailable;
using lobby::DeviceChoice;
using uikit::test::Settle;

class DevicePagesTest : public lobby::test::PageTest {
protected:
    // Device 1 is in use on both sides, Headset and Line In. As it is not the first row, a page
    // opening on the devices in use can be told from one opening on the first ones.
    void SetUp() override {
        PageTest::SetUp();
        ::setenv("KARVO_FAKE_CAMERAS", "", 1);
        OpenMain({{0, L"Speakers"}, {1, L"Headset"}, {2, L"HDMI"}}, {{0, L"Microphone"}, {1, L"Line In"}});
        m_main->SelectOutputDevice(1);
        m_main->SelectInputDevice(1);
    }
    // Runs the page modally; the steps act on it while it runs.
    INT_PTR Run(CDevSelectAvailable& page, std::function<void()> steps) {
        // DoModal blocks until the page ends, so the steps are queued beforehand and run from its
        // message loop. They must end the page themselves, or the call does not return.
        QTimer::singleShot(60, steps);
        return page.DoModal();
    }
    lobby::LobbyDevices& Devices() { return m_main->Devices(); }
};

// Index and name are checked together because a device can keep its name while its index changes.
bool Same(const DeviceChoice& choice, int index, const std::wstring& name) {
    return choice.index == index && choice.name == name;
}

// The first page opens on the devices in use, the second on the first row of each list. Button 104
// confirms in both and writes index and name of the selected rows.
TEST_F(DevicePagesTest, ConfirmWritesTheListsChoicesFromTheDevicesInUseOrTheFirstOnes) {
    {
        CDevSelectAvailable page(*m_main);
        EXPECT_EQ(Run(page,
                      [&] {
                          EXPECT_EQ(page.Part().OutputList()->m_selectedRow, 1);
                          EXPECT_EQ(page.Part().InputList()->m_selectedRow, 1);
                          EXPECT_EQ(page.Part().DeviceText(lobby::DeviceTab::Speaker, true, true), L"Headset");
                          // Button 107 is hidden here, where nothing has been picked in a list
                          // yet; the second page below shows it after a pick.
                          EXPECT_FALSE(page.GetDlgItem(107)->IsWindowVisible());
                          page.OnButtonClick(104);
                      }),
                  IDOK);
        EXPECT_TRUE(Same(Devices().m_chosenOutput, 1, L"Headset"));
        EXPECT_TRUE(Same(Devices().m_chosenInput, 1, L"Line In"));
    }
    CDevSelectDisAvailable page(*m_main);
    EXPECT_EQ(Run(page,
                  [&] {
                      // Row 0 is selected although output 1 is still the one in use.
                      EXPECT_EQ(page.Part().OutputList()->m_selectedRow, 0);
                      // Choosing in a list plays and selects nothing.
                      page.Part().OutputList()->m_selectedRow = 2;
                      // Setting the row alone tells the page nothing, so the test also sends the
                      // message that reports a selection, with the list's owner number and the
                      // row.
                      page.SendMessage(lobbykit::UM_LIST_SELECTED, lobby::kOutputListOwner, 2);
                      EXPECT_EQ(Devices().m_currentOutputIndex, 1);
                      EXPECT_TRUE(page.GetDlgItem(107)->IsWindowVisible());
                      page.OnButtonClick(104);
                  }),
              IDOK);
    EXPECT_TRUE(Same(Devices().m_chosenOutput, 2, L"HDMI"));
    // The input list was not touched, so its first row is confirmed in place of Line In, which the
    // first page had written.
    EXPECT_TRUE(Same(Devices().m_chosenInput, 0, L"Microphone"));
}

// Every case opens with Headset at index 1 and cancels after the output map was exchanged. The
// page has to remember the name and look up its index at the moment of cancelling: 1 if nothing
// moved, 2 if the order changed, -1 if the device is gone.
TEST_F(DevicePagesTest, CancelWritesBackTheDevicesOfTheOpeningByNameAndAGoneOneWithoutIndex) {
    const struct {
        const char* what;
        lobby::DeviceMap outputsMeanwhile;
        int outputIndex;
    } cases[] = {
        {"still there", {{0, L"Speakers"}, {1, L"Headset"}, {2, L"HDMI"}}, 1},
        {"under another index", {{0, L"HDMI"}, {1, L"Speakers"}, {2, L"Headset"}}, 2},
        {"gone", {{0, L"Speakers"}, {1, L"HDMI"}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDevSelectDisAvailable page(*m_main);
        EXPECT_EQ(Run(page,
                      [&] {
                          // A row other than the opening one is selected, so a cancel that wrote
                          // the list's choice would give Speakers and fail.
                          page.Part().OutputList()->m_selectedRow = 0;
                          Devices().m_outputMap = c.outputsMeanwhile;
                          page.OnButtonClick(106);
                      }),
                  IDCANCEL);
        // The name stays Headset in all three cases, even where the index is -1.
        EXPECT_TRUE(Same(Devices().m_chosenOutput, c.outputIndex, L"Headset"));
        EXPECT_TRUE(Same(Devices().m_chosenInput, 1, L"Line In"));
    }
}

TEST_F(DevicePagesTest, ASecondChangeClosesTheOpenPageWithoutAChoice) {
    // No page would write -7 or this name, so finding them afterwards proves that closing wrote
    // nothing, unlike the cancel button, which writes the opening devices back.
    Devices().m_chosenOutput = {-7, L"untouched"};
    Devices().m_chosenInput = {-7, L"untouched"};
    CDevSelectAvailable page(*m_main);
    EXPECT_EQ(Run(page,
                  [&] {
                      // The open page is looked up by its window title, so the title has to be the
                      // shared constant for the lookup to succeed.
                      const HWND open = ::FindWindow(nullptr, lobby::kDevSelectTitle);
                      ASSERT_EQ(open, page.GetSafeHwnd());
                      ::SendMessage(open, WM_CLOSE, 0, 0);
                  }),
              IDCANCEL);
    EXPECT_TRUE(Same(Devices().m_chosenOutput, -7, L"untouched"));
    EXPECT_TRUE(Same(Devices().m_chosenInput, -7, L"untouched"));
}

// String 5002 belongs to the speaker tab and 5003 to the microphone tab, and changing tabs swaps
// which one is shown. Asking for the camera tab with no camera leads back to the speaker tab.
TEST_F(DevicePagesTest, TheTabsShowTheirTextsAndTheCameraTabWithoutCamerasFallsBackSilently) {
    CDevSelectAvailable page(*m_main);
    lobby::test::BoxAnswerer boxes;
    EXPECT_EQ(Run(page,
                  [&] {
                      EXPECT_EQ(page.FindString(5002)->shown, 1);
                      page.OnButtonClick(102);
                      EXPECT_EQ(page.Tab(), lobby::DeviceTab::Microphone);
                      EXPECT_EQ(page.FindString(5002)->shown, 0);
                      EXPECT_EQ(page.FindString(5003)->shown, 1);
                      page.OnButtonClick(103);
                      EXPECT_EQ(page.Tab(), lobby::DeviceTab::Speaker);
                      EXPECT_EQ(page.FindString(5002)->shown, 1);
                      page.OnButtonClick(105);
                  }),
              IDCANCEL);
    // The settings page reports a missing camera in a box; this page must not.
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
