// The background video player's five graphs on the real graph host, the slide show module
// and fake cameras: how each is connected, which camera it takes, that only file graphs
// tell the main window of their events, and that an open without a close ends the graph
// it replaces.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "host/graph_building.h"
#include "source/capture_devices.h"
#include "source/clips.h"
#include "support/process_threads.h"
#include "video/video_fixture.h"
#include "writer/ffprobe.h"

namespace {

using namespace singing_test;

// Puts the cameras of the spec in place for the life of the object and removes the override at the
// end, even when an assertion leaves the test early. Names are separated by semicolons, a leading
// ! marks a camera that cannot be bound, and an empty spec lists none.
struct FakeCameras {
    explicit FakeCameras(const char* spec) { karvo::media::OverrideFakeCameras(std::string(spec)); }
    ~FakeCameras() { karvo::media::OverrideFakeCameras(std::nullopt); }
};

// The connections of the player's graph, as "upstream>downstream" filter names.
std::set<std::wstring> ConnectionsOf(CVidoePlayer& player) {
    // Stays null without a graph, which gives an empty set. The query adds a reference, released
    // once the names are read.
    IGraphBuilder2* graph = nullptr;
    if (!player.m_pMediaControl ||
        FAILED(player.m_pMediaControl->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph))))
        return {};
    std::set<std::wstring> links = media_test::Connections(graph);
    graph->Release();
    return links;
}

media_test::ClipSpec OneSecondClip() {
    media_test::ClipSpec spec;
    // In units of 100 ns this is 50 ms, so 20 frames last one second.
    spec.frameDuration = 500000;   // 20 frames a second
    spec.frames = 20;
    return spec;
}

// One way to open the player and what must come of it. An opened case with an empty connection set
// is the file, whose source filter's name the test does not fix.
struct ShapeCase {
    const char* name;
    const char* cameras;
    std::function<bool(CVidoePlayer&, const std::wstring& recording)> open;
    bool opened;
    std::set<std::wstring> connections;
};

TEST(BackgroundPlayer, BuildsEachGraphInItsShapeAndOnlyFileGraphsPostEvents) {
    RegisterMediaForTests();
    PictureLog pictures;
    ComponentList components;
    Photos photos(3);
    const std::wstring clip = media_test::Wide(media_test::Clip(OneSecondClip()));
    // The filter has the same name whichever camera is bound, so this set serves an index past the
    // end of the list as well as a first camera that cannot be bound.
    const std::set<std::wstring> camera = {L"Video Capture Device>Video Renderer"};
    const ShapeCase cases[] = {
        {"a file", "", [&](CVidoePlayer& p, const std::wstring&) { return p.OpenFile(clip); }, true, {}},
        {"a slide show", "", [&](CVidoePlayer& p, const std::wstring&) { return p.OpenPhotoShow(photos.Pointers(), photos.Count()); },
         true, {L"ImagesSource>ColorSpace", L"ColorSpace>Video Renderer"}},
        {"a recorded slide show", "",
         [&](CVidoePlayer& p, const std::wstring& out) { return p.RecordPhotoShow(photos.Pointers(), photos.Count(), out); },
         true, {L"ImagesSource>SmartTee", L"SmartTee>Mux", L"SmartTee>ColorSpace", L"ColorSpace>Video Renderer"}},
        {"camera index 2 of one", "Cam A", [](CVidoePlayer& p, const std::wstring&) { return p.OpenCamera(2); }, true, camera},
        {"camera index 0 unbindable", "!Broken;Cam B", [](CVidoePlayer& p, const std::wstring&) { return p.OpenCamera(0); },
         true, camera},
        {"a recorded camera", "!Broken;Cam B", [](CVidoePlayer& p, const std::wstring& out) { return p.RecordCamera(0, out); },
         true, {L"Video Capture Device>SmartTee", L"SmartTee>Mux", L"SmartTee>Video Renderer"}},
        {"no camera", "!Broken", [](CVidoePlayer& p, const std::wstring&) { return p.OpenCamera(0); }, false, {}},
        {"no camera to record", "!Broken",
         [](CVidoePlayer& p, const std::wstring& out) { return p.RecordCamera(1, out); }, false, {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must stand before the open, which is when the player looks for a camera.
        FakeCameras cameras(c.cameras);
        TempFolder folder;
        const std::wstring recording = karvo::Utf8ToWide(folder.File("take.wmv"));
        MainWindowStandIn main;
        pictures.Clear();
        EXPECT_EQ(c.open(main.player, recording), c.opened);
        EXPECT_EQ(main.player.HasGraph(), c.opened);
        if (!c.opened) {
            // A recording that finds no camera must not leave an output file behind.
            EXPECT_FALSE(std::filesystem::exists(folder.File("take.wmv")));
            continue;
        }
        const std::set<std::wstring> links = ConnectionsOf(main.player);
        if (c.connections.empty()) {
            // The file source straight into the renderer.
            ASSERT_EQ(links.size(), 1u);
            EXPECT_TRUE(links.begin()->ends_with(L">Video Renderer"));
        } else {
            EXPECT_EQ(links, c.connections);
        }
        ASSERT_NE(main.player.m_pMediaControl, nullptr);
        // Pause may answer S_FALSE while the graph is still on its way to paused, which is a
        // success too, so only failure is ruled out.
        ASSERT_TRUE(SUCCEEDED(main.player.m_pMediaControl->Pause()));
        ASSERT_EQ(main.player.m_pMediaControl->Run(), S_OK);
        EXPECT_TRUE(pictures.WaitFor(5));
        // Events arrive through the message loop, so a wrong post needs this extra time to be
        // counted.
        kvwin::test::PumpFor(100);
        // Only the file graph has a seeking interface, which the restart at the end of a clip
        // needs; here it also tells the two kinds of graph apart.
        const bool fileGraph = main.player.m_pMediaSeeking != nullptr;
        EXPECT_EQ(fileGraph, std::string(c.name) == "a file");
        if (!fileGraph) {
            EXPECT_EQ(main.graphEventPosts.load(), 0) << "a live graph told the main window of an event";
        }
        main.player.CloseGraph();
        EXPECT_FALSE(main.player.HasGraph());
        EXPECT_EQ(main.player.m_pMediaControl, nullptr);
    }
}

TEST(BackgroundPlayer, LoopsAFileAtItsEndThroughTheMainWindowsHandler) {
    RegisterMediaForTests();
    PictureLog pictures;
    MainWindowStandIn main;
    ASSERT_TRUE(main.player.OpenFile(media_test::Wide(media_test::Clip(OneSecondClip()))));
    ASSERT_EQ(main.player.m_pMediaControl->Run(), S_OK);
    // Three passes end and a fourth has begun: the barcodes restarted three times.
    auto restarts = [&] {
        // Within a pass the barcodes rise, so a fall marks a new pass: 18, 19, 0, 1 counts one
        // restart. Unreadable pictures, given as -1, are skipped so that they do not count as a
        // fall.
        int count = 0;
        int last = -1;
        for (int code : pictures.Barcodes()) {
            if (code < 0) continue;
            count += code < last ? 1 : 0;
            last = code;
        }
        return count;
    };
    // The end of each pass is handled in the message loop, so the clip starts over only while this
    // pumps. Three restarts therefore need at least three posts.
    EXPECT_TRUE(kvwin::test::PumpUntil([&] { return restarts() >= 3; }, 15000)) << restarts() << " restarts";
    EXPECT_GE(main.graphEventPosts.load(), 3);
    const std::vector<int> codes = pictures.Barcodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), -1), 0) << "a picture without its barcode";
}

TEST(BackgroundPlayer, AnOpenWithoutACloseEndsTheGraphItReplaces) {
    RegisterMediaForTests();
    PictureLog pictures;
    ComponentList components;
    Photos photos(3);
    TempFolder folder;
    MainWindowStandIn main;
    // Counted after the helpers exist and before the first graph, so whatever is above it later
    // belongs to a graph.
    const int idle = ThreadsOfProcess();
    const auto pump = [] { kvwin::test::PumpFor(5); };

    // A recording that runs, then a file graph in its place as the next song prepares.
    ASSERT_TRUE(main.player.RecordPhotoShow(photos.Pointers(), photos.Count(), karvo::Utf8ToWide(folder.File("first.wmv"))));
    ASSERT_TRUE(SUCCEEDED(main.player.m_pMediaControl->Pause()));
    ASSERT_EQ(main.player.m_pMediaControl->Run(), S_OK);
    // Ten pictures on screen give the writer enough frames for the check of at least five below.
    ASSERT_TRUE(pictures.WaitFor(10));
    EXPECT_GT(ThreadsOfProcess(), idle);
    ASSERT_TRUE(main.player.OpenFile(media_test::Wide(media_test::Clip(OneSecondClip()))));
    // The new file graph is open but not running and adds no thread, so the count can fall back to
    // idle only once the recording's threads have ended. Waiting here also means the file is
    // probed after its graph has gone.
    EXPECT_TRUE(ThreadsBecome(idle, pump)) << "the replaced graph still runs";
    // Its writer finished the file.
    const auto probe = media_test::Probe(folder.File("first.wmv"), "v");
    EXPECT_EQ(probe.count("nb_read_frames"), 1u);
    // The expectation above does not stop the test, so a missing key is read as 0 here instead of
    // letting at() throw.
    EXPECT_GE(std::atoi(probe.count("nb_read_frames") ? probe.at("nb_read_frames").c_str() : "0"), 5);
}

}  // namespace
