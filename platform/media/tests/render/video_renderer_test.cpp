/*
 * Checks the video renderer at three levels: painting one picture onto an image, timing and
 * counting pictures in a running graph, and driving a surface on the window side. Painting uses
 * frames with a barcode, so the number read back from the image proves which picture was painted
 * and which way up. The graph tests render a synthetic source, look up the renderer by its filter
 * name, and compare its own counts with what the source sent or the surface received. The surface
 * factory is set through a free function, so the test that installs one takes it away again after
 * its graph is gone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "graph/graph_fixture.h"
#include "render/painted_checks.h"
#include "karvo/media/testing/callback_transform.h"
#include "karvo/media/video_interfaces.h"
#include "karvo/media/video_surface.h"
#include "render/video_renderer.h"

using karvo::media::FrameView;
using karvo::media::MediaType;
using karvo::media::RgbLayout;
using karvo::media::VideoRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::Graph;

namespace {

// A bottom-up barcode frame of the given size.
struct BarcodeFrame {
    // The buffer must have the layout's size before View is called, because View dereferences the
    // result of Of without a check. For 1280 x 720 at 24 bits that is 1280 * 3 * 720 = 2,764,800
    // bytes.
    BarcodeFrame(int width, int height, int index) {
        layout = *karvo::media::RgbLayoutOf(karvo::media::MakeRgbVideoType(width, height, 24, 400000));
        bytes.resize(layout.imageSize);
        karvo::media::testing::DrawBarcode(View(), index);
    }
    // The view refers to the bytes and doesn't copy them, which is how DrawBarcode fills the
    // frame.
    FrameView View() { return *FrameView::Of(bytes.data(), bytes.size(), layout); }
    RgbLayout layout;
    std::vector<uint8_t> bytes;
};

// Stands in for the window side's surface: records what the renderer asks of it.
struct RecordingSurface final : karvo::media::VideoSurface {
    // The thread id is written to a variable outside the surface, since it is read after the
    // surface is gone. That variable must outlive the surface.
    explicit RecordingSurface(std::thread::id* destroyedOn) : destroyedOn(destroyedOn) {}
    ~RecordingSurface() override { *destroyedOn = std::this_thread::get_id(); }
    void PictureChanged() override {
        ++changes;
        // The making thread is noted at construction, so calls from a streaming thread can be told
        // apart. Both counters are atomic because the test thread reads them.
        if (std::this_thread::get_id() != madeOn) ++changesFromOtherThreads;
    }
    void SetWindowPosition(const QRect& rect) override { window = rect; }
    void SetVisible(bool shown) override { visible = shown; }
    std::thread::id madeOn = std::this_thread::get_id();
    std::thread::id* destroyedOn;
    std::atomic<int> changes{0};
    std::atomic<int> changesFromOtherThreads{0};
    QRect window;
    bool visible = false;
};

}  // namespace

TEST(VideoPicture, PaintsALetterboxedUprightCopyOfTheFrame) {
    // A 1280 x 720 picture in a 640 x 480 window, fitted as the player fits it.
    BarcodeFrame frame(1280, 720, 1234);
    karvo::media::VideoPicture picture;
    picture.Configure(1280, 720, 3);
    QImage painted(640, 480, QImage::Format_RGB32);
    // White to start with, so black found later must have been painted.
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        picture.Paint(painter, painted.rect());
    }
    EXPECT_TRUE(media_test::IsBlack(painted.pixel(320, 240)));   // black until the first picture
    picture.Present(frame.View());
    // Had the picture only pointed at this buffer, the colours and barcode checked below would
    // come out grey.
    std::fill(frame.bytes.begin(), frame.bytes.end(), 0x80);   // the renderer kept a copy
    // Full width gives 640 * 720 / 1280 = 360 rows, which leaves (480 - 360) / 2 = 60 above and
    // below.
    const QRect destination(0, 60, 640, 360);
    picture.SetDestination(destination);
    {
        QPainter painter(&painted);
        picture.Paint(painter, painted.rect());
    }
    media_test::ExpectBarsAboveAndBelow(painted);
    // Upright: red above the middle, blue below, the barcode on top.
    EXPECT_GT(qRed(painted.pixel(320, 150)), 200);
    EXPECT_LT(qBlue(painted.pixel(320, 150)), 60);
    // The picture's middle is at row 240. Row 400 lies in its lower half and row 150 in its upper
    // half, so a bottom-up frame painted unturned would swap the two colours.
    EXPECT_GT(qBlue(painted.pixel(320, 400)), 200);
    EXPECT_LT(qRed(painted.pixel(320, 400)), 60);
    EXPECT_EQ(media_test::BarcodeIn(painted, destination), 1234);
}

TEST(VideoRenderer, CountsPresentedAndLatePicturesAndTheGraphAnswersForItsVideoWindow) {
    Graph graph;
    IVideoWindow* window = nullptr;
    // No renderer is in the graph yet, so the query fails; the same query succeeds once the source
    // is rendered.
    EXPECT_EQ(graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), E_NOINTERFACE);
    EXPECT_EQ(window, nullptr);

    SyntheticOptions options = media_test::SmallVideo(20);   // 1 s at 20 frames a second
    SyntheticSource* source = SyntheticSource::Create(options);
    // Frame 5 comes 300 ms late: it and those queued behind it are more than a frame late.
    auto* slow = karvo::media::testing::CallbackTransform::Create([](const FrameView&, REFERENCE_TIME start) {
        // Frame 5 is due at 250 ms and leaves this filter at about 550 ms. Frame 6, due at 300 ms,
        // can't overtake it and is about 250 ms late, five frame lengths.
        if (start == 5 * 500000) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    graph.Add(source, L"ImagesSource");
    graph.Add(slow, L"Slow");
    ASSERT_EQ(graph.builder->Connect(source->VideoPin(), slow->InputPin()), S_OK);
    ASSERT_EQ(graph.builder->Render(slow->OutputPin()), S_OK);
    IBaseFilter* found = nullptr;
    ASSERT_EQ(graph.builder->FindFilterByName(L"Video Renderer", &found), S_OK);
    // The cast holds only because the filter of this name is a VideoRenderer. The reference in
    // found keeps it alive while renderer is used.
    auto* renderer = static_cast<VideoRenderer*>(found);

    ASSERT_EQ(graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
    IBasicVideo* video = nullptr;
    ASSERT_EQ(graph.builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
    long width = 0, height = 0;
    ASSERT_EQ(video->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);

    // Without a window side nothing is shown, yet every picture is timed and counted.
    ASSERT_EQ(window->put_Owner(0x51), S_OK);
    // No surface factory is installed in this test, so setting an owner makes no surface.
    EXPECT_FALSE(renderer->HasSurface());
    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    // Which pictures are dropped depends on timing, so only the sum is exact.
    EXPECT_EQ(renderer->PresentedCount() + renderer->DroppedCount(), 20);
    EXPECT_GE(renderer->DroppedCount(), 2);
    EXPECT_TRUE(renderer->Picture()->HasPicture());
    graph.StopWithin(5000);

    window->Release();
    video->Release();
    found->Release();
    slow->Release();
    source->Release();
}

TEST(VideoRenderer, MakesItsSurfaceOnTheOwnersThreadAndTellsItOfEachPictureFromTheStreamingThread) {
    std::thread::id destroyedOn;
    // A plain pointer that owns nothing: the surface belongs to whoever took the factory's result,
    // and this one dangles once the owner is detached.
    RecordingSurface* made = nullptr;
    karvo::media::SetVideoSurfaceFactory([&](OAHWND owner, std::shared_ptr<karvo::media::VideoPicture> picture) {
        EXPECT_EQ(owner, 0x77);
        EXPECT_TRUE(picture);
        auto surface = std::make_unique<RecordingSurface>(&destroyedOn);
        made = surface.get();
        return surface;
    });
    {
        Graph graph;
        SyntheticSource* source = SyntheticSource::Create(media_test::SmallVideo(6));
        graph.Add(source, L"VideoSrc");
        ASSERT_EQ(graph.builder->Render(source->VideoPin()), S_OK);
        IVideoWindow* window = nullptr;
        ASSERT_EQ(graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
        // Placed before there is an owner, so the renderer has to remember the rectangle and pass
        // it to the surface when that is made.
        ASSERT_EQ(window->SetWindowPosition(10, 20, 300, 200), S_OK);
        ASSERT_EQ(window->put_Owner(0x77), S_OK);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->window, QRect(10, 20, 300, 200));
        // A new surface starts with visible false, so the renderer must have shown it.
        EXPECT_TRUE(made->visible);
        // The surface stays hidden for the run below and is still told of the pictures.
        ASSERT_EQ(window->put_Visible(OAFALSE), S_OK);
        EXPECT_FALSE(made->visible);
        IBaseFilter* found = nullptr;
        ASSERT_EQ(graph.builder->FindFilterByName(L"Video Renderer", &found), S_OK);
        auto* renderer = static_cast<VideoRenderer*>(found);
        ASSERT_EQ(graph.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
        // A picture that comes late is dropped by design: every one presented, and only
        // those, reached the surface, from the streaming thread.
        EXPECT_EQ(renderer->PresentedCount() + renderer->DroppedCount(), 6);
        EXPECT_EQ(made->changes.load(), renderer->PresentedCount());
        EXPECT_EQ(made->changesFromOtherThreads.load(), renderer->PresentedCount());
        // Without this, the equal counts above would also hold if nothing had been presented.
        EXPECT_GE(made->changes.load(), 1);
        found->Release();
        graph.StopWithin(5000);
        // Detaching destroys the surface here, on the owner's thread.
        ASSERT_EQ(window->put_Owner(0), S_OK);
        EXPECT_EQ(destroyedOn, std::this_thread::get_id());
        window->Release();
        source->Release();
    }
    // The factory refers to this test's local variables, so it must not stay installed after they
    // are gone.
    karvo::media::SetVideoSurfaceFactory(nullptr);
}
