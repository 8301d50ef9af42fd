// The camera preview on fake cameras: the list's order, a start past the last camera, a
// camera that does not open, a picture in the host, and the pages without a camera.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <set>

#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "lobby/capture_video.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"
#include "lobby/setting_dlg.h"
#include "device_page_part.h"
#include "support/fake_volume.h"
#include "support/kvwin_test_support.h"
#include "support/page_fixture.h"
#include "support/test_engine.h"

namespace {

using lobby::CCaptureVideo;
using lobby::CVideoCapture;
using lobby::test::BoxAnswerer;
using uikit::test::Settle;

class CapturePreviewTest : public lobby::test::PageTest {
protected:
    // The camera list is set before the main window opens. An exclamation mark makes a fake camera
    // that is listed, without the mark, but fails to open.
    void SetUp() override {
        PageTest::SetUp();
        ::setenv("KARVO_FAKE_CAMERAS", "Cam A;!Broken;Cam B", 1);
        OpenMain();
        // A plain page: the host's own pixels are what it shows.
        m_page = std::make_unique<kvwin::test::Panel>();
        m_host = std::make_unique<CVideoCapture>(m_page.get());
        ASSERT_TRUE(m_host->Create(m_host->TemplateId(), m_page.get()));
        m_host->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The host goes before the page, which is its parent window, and both go before the
        // fixture takes down the rest.
        m_host.reset();
        m_page.reset();
        PageTest::TearDown();
    }
    std::unique_ptr<kvwin::test::Panel> m_page;
    std::unique_ptr<CVideoCapture> m_host;
};

TEST_F(CapturePreviewTest, CamerasAreListedInTheSystemsOrder) {
    std::vector<std::wstring> names;
    EXPECT_TRUE(lobby::EnumVideoCaptureDevices(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Cam A", L"Broken", L"Cam B"}));
    ::setenv("KARVO_FAKE_CAMERAS", "", 1);
    names.clear();
    // An empty system gives false as well as an empty list, so callers can test either.
    EXPECT_FALSE(lobby::EnumVideoCaptureDevices(names));
    EXPECT_TRUE(names.empty());
}

// The result has three kinds: 0 for a running preview, 1 for an index outside the list, and a
// negative value for a camera that failed. Only the last one opens a message box.
TEST_F(CapturePreviewTest, AStartPastTheLastCameraIsOneWithoutAWordAndABrokenCameraSaysSo) {
    BoxAnswerer boxes;
    {
        CCaptureVideo preview;
        // Three cameras have the indexes 0 to 2, so 3 is the first one past the end.
        EXPECT_EQ(preview.StartPreview(3, m_host->GetSafeHwnd()), 1);
        EXPECT_EQ(preview.StartPreview(-1, m_host->GetSafeHwnd()), 1);
    }
    EXPECT_TRUE(boxes.Texts().empty());
    CCaptureVideo broken;
    EXPECT_LT(broken.StartPreview(1, m_host->GetSafeHwnd()), 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"Can’t build the graph"});
}

TEST_F(CapturePreviewTest, ACameraShowsItsMovingPictureInTheHostUntilThePreviewGoes) {
    QWidget* host = kvwin::WidgetOf(m_host->GetSafeHwnd());
    ASSERT_NE(host, nullptr);
    // Counts the distinct colours on a coarse grid of the host, every 13th pixel across and every
    // 17th down. A camera picture gives many, the plain host at most two, so no exact picture has
    // to be compared.
    auto colours = [host] {
        const QImage image = host->grab().toImage();
        std::set<QRgb> seen;
        for (int y = 10; y < image.height(); y += 17) {
            for (int x = 10; x < image.width(); x += 13) seen.insert(image.pixel(x, y));
        }
        return seen.size();
    };
    {
        // The inner block ends the preview's life before the host is checked again; its destructor
        // has to take the video window away.
        CCaptureVideo preview;
        ASSERT_EQ(preview.StartPreview(2, m_host->GetSafeHwnd()), 0);
        // The picture may arrive some time after the start, so the test keeps pumping until it
        // shows or the limit of 5000 runs out.
        EXPECT_TRUE(kvwin::test::PumpUntil([&] { return colours() > 8; }, 5000)) << colours();
    }
    // The video window left the host with the preview; repainted, the host shows no picture.
    EXPECT_TRUE(host->children().isEmpty());
    m_host->Invalidate(TRUE);
    Settle(100);
    EXPECT_LE(colours(), 2u);
}

// Button 103 asks for the camera tab. With no camera the page has to report it once, end up on the
// speaker tab and show the no-device text for the camera.
TEST_F(CapturePreviewTest, WithoutCamerasTheSettingsCameraTabSaysSoAndShowsTheSpeakerTab) {
    ::setenv("KARVO_FAKE_CAMERAS", "", 1);
    lobby::test::OpenTestEngine();
    lobby::test::FakeVolume volume;
    volume.AddRef();
    m_app->SetVolume(&volume);
    std::unique_ptr<CLobbyPage> page = lobby::OpenSettingsPage(*m_main);
    ASSERT_NE(page, nullptr);
    auto& settings = dynamic_cast<lobby::CSettingDlg&>(*page);
    BoxAnswerer boxes;
    settings.OnButtonClick(103);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"没发现摄像头"});
    EXPECT_EQ(settings.Tab(), lobby::DeviceTab::Speaker);
    EXPECT_EQ(settings.Part().DeviceText(lobby::DeviceTab::Camera, true, true), lobby::kNoDeviceText);
    // The page is gone before the volume is taken from the application, and the application lets
    // go of it before the local object leaves scope.
    page.reset();
    m_app->SetVolume(nullptr);
}

}  // namespace
