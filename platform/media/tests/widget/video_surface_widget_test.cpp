// The renderer's video window in a real window of the window layer, offscreen: what it
// paints, where input goes, and the graph's event message reaching the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <QWindow>

#include "graph/graph_fixture.h"
#include "render/painted_checks.h"
#include "karvo/media/media_window_hooks.h"
#include "karvo/media/testing/barcode.h"
#include "karvo/media/video_interfaces.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"
#include "render/video_renderer.h"
#include "support/kvwin_test_support.h"
#include "video_surface_widget.h"

using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

namespace {

constexpr UINT kGraphEvent = 5148;

// A shown 640 x 480 window, as the main dialog's video host is.
struct HostWindow : RecordingWnd {
    HostWindow() {
        CreateEx(0, L"#32770", L"Video host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr);
        PumpUntil([this] {
            QWidget* widget = kvwin::WidgetOf(GetSafeHwnd());
            return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
        });
    }
    OAHWND Handle() { return reinterpret_cast<OAHWND>(GetSafeHwnd()); }
};

}  // namespace

TEST(VideoSurfaceWidget, ShowsTheVideoLetterboxedAndUprightInTheOwnerAndLetsInputThrough) {
    karvo::media::RegisterMediaWindowHooks();
    HostWindow host;
    media_test::Graph graph;
    SyntheticOptions options;
    options.width = 1280;
    options.height = 720;
    options.frameCount = 10;   // 0.5 s
    SyntheticSource* source = SyntheticSource::Create(options);
    graph.Add(source, L"VideoSrc");
    ASSERT_EQ(graph.builder->Render(source->VideoPin()), S_OK);
    IBaseFilter* found = nullptr;
    ASSERT_EQ(graph.builder->FindFilterByName(L"Video Renderer", &found), S_OK);
    auto* renderer = static_cast<karvo::media::VideoRenderer*>(found);
    IVideoWindow* window = nullptr;
    IBasicVideo* video = nullptr;
    graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window));
    graph.builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
    ASSERT_EQ(window->put_Owner(host.Handle()), S_OK);
    window->put_WindowStyle(0x46000000);
    window->put_MessageDrain(host.Handle());
    // The player's fit: 1280 x 720 in 640 x 480 keeps its proportions, centred.
    video->SetDefaultSourcePosition();
    video->SetDestinationPosition(0, 60, 640, 360);
    window->SetWindowPosition(0, 0, 640, 480);
    graph.events->SetNotifyWindow(host.Handle(), kGraphEvent, 0);
    host.LogOnly({kGraphEvent});
    host.Log().clear();

    QWidget* owner = kvwin::WidgetOf(host.GetSafeHwnd());
    ASSERT_TRUE(renderer->HasSurface());
    QWidget* surface = nullptr;
    for (QObject* child : owner->children()) {
        if (auto* widget = dynamic_cast<karvo::media::VideoSurfaceWidget*>(child)) surface = widget;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(surface->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(owner->childAt(320, 240), nullptr);   // the mouse goes to the owner

    ASSERT_EQ(graph.control->Run(), S_OK);
    // The end of the stream reaches the window as its graph event message.
    ASSERT_TRUE(PumpUntil([&] { return !host.Messages().empty(); }, 10000));
    long code = 0;
    LONG_PTR p1, p2;
    ASSERT_EQ(graph.events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(renderer->PresentedCount() + renderer->DroppedCount(), 10);
    EXPECT_GE(renderer->PresentedCount(), 5);
    PumpUntil([] { return false; }, 100);

    const QImage painted = surface->grab().toImage();
    ASSERT_EQ(painted.size(), QSize(640, 480));
    media_test::ExpectBarsAboveAndBelow(painted);
    EXPECT_GT(qRed(painted.pixel(320, 150)), 200);
    EXPECT_GT(qBlue(painted.pixel(320, 400)), 200);
    EXPECT_EQ(media_test::BarcodeIn(painted, QRect(0, 60, 640, 360)), 9);   // the last picture

    // Detached in the player's order: the widget goes with the surface.
    window->put_Visible(OAFALSE);
    window->put_MessageDrain(0);
    window->put_Owner(0);
    EXPECT_FALSE(renderer->HasSurface());
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(owner->childAt(320, 240), nullptr);
    for (QObject* child : owner->children()) EXPECT_EQ(dynamic_cast<karvo::media::VideoSurfaceWidget*>(child), nullptr);
    graph.StopWithin(5000);
    window->Release();
    video->Release();
    found->Release();
    source->Release();
    karvo::media::SetVideoSurfaceFactory(nullptr);
    karvo::media::SetNotifyPoster(nullptr);
}
