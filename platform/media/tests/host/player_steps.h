// The steps the player's graph code takes around a graph manager, as the tests of the
// graph shapes need them: the settings, finishing a built graph into a host window
// (with the letterbox fit), and closing it in the player's order. A recording window
// side stands in for the window layer.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "karvo/media/graph_host.h"
#include "karvo/media/video_surface.h"

namespace media_test {

// The player's four settings objects, loaded as it loads them.
struct PlayerSettings {
    PlayerSettings() {
        map[CRenderSets::GetTypeName()] = &render;
        map[CSubPicSets::GetTypeName()] = &subPictures;
        map[CAudioSets::GetTypeName()] = &audio;
        map[CFilterSets::GetTypeName()] = &filters;
        for (auto& [name, sets] : map) sets->LoadFromREG(L"Settings");
        render.m_videoRendererKind = 6;
    }
    CRenderSets render;
    CSubPicSets subPictures;
    CAudioSets audio;
    CFilterSets filters;
    SetsMap map;
};

// Stands in for the window layer's surfaces: one per owner, recording where it is.
class SurfaceRecorder {
public:
    struct State {
        OAHWND owner = 0;
        QRect window;
        bool visible = false;
        bool alive = true;
        std::atomic<int> pictures{0};
        std::shared_ptr<karvo::media::VideoPicture> picture;
    };

    SurfaceRecorder() {
        karvo::media::SetVideoSurfaceFactory([this](OAHWND owner, std::shared_ptr<karvo::media::VideoPicture> picture) {
            auto state = std::make_shared<State>();
            state->owner = owner;
            state->picture = std::move(picture);
            std::lock_guard<std::mutex> lock(m_lock);
            m_made.push_back(state);
            return std::unique_ptr<karvo::media::VideoSurface>(new Surface(state));
        });
    }
    ~SurfaceRecorder() { karvo::media::SetVideoSurfaceFactory(nullptr); }

    std::shared_ptr<State> Last() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_made.empty() ? nullptr : m_made.back();
    }

private:
    struct Surface final : karvo::media::VideoSurface {
        explicit Surface(std::shared_ptr<State> state) : state(std::move(state)) {}
        ~Surface() override { state->alive = false; }
        void PictureChanged() override { ++state->pictures; }
        void SetWindowPosition(const QRect& rect) override { state->window = rect; }
        void SetVisible(bool visible) override { state->visible = visible; }
        std::shared_ptr<State> state;
    };
    std::mutex m_lock;
    std::vector<std::shared_ptr<State>> m_made;
};

// A built graph with the members the player queries from it.
struct PlayerGraph {
    IGraphBuilder2* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IBasicVideo* basicVideo = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IVideoPresenter* presenter = nullptr;
    IMediaSeeking* seeking = nullptr;

    // Takes the manager's one reference.
    explicit PlayerGraph(CFGManager* manager) {
        EXPECT_EQ(manager->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph)), S_OK);
    }
    ~PlayerGraph() { Close(); }

    // Queries the members, places the video window in the host and fits the video with
    // fit mode 4 (the proportions kept, centred).
    void Finish(OAHWND host, OAHWND drain, QRect client) {
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basicVideo));
        graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow));
        graph->FindGraphInterface(IID_IVideoPresenter, reinterpret_cast<void**>(&presenter), 1);
        graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        if (videoWindow) {
            videoWindow->put_Owner(host);
            videoWindow->put_WindowStyle(0x46000000);
            videoWindow->put_MessageDrain(drain);
        }
        long width = 0, height = 0;
        if (!basicVideo || FAILED(basicVideo->GetVideoSize(&width, &height)) || width <= 0 || height <= 0) return;
        const long left = client.left(), top = client.top();
        const long right = left + client.width(), bottom = top + client.height();
        long fitWidth = (bottom - top) * width / height;
        long fitHeight = bottom - top;
        if (right - left < fitWidth) {
            fitWidth = right - left;
            fitHeight = (right - left) * height / width;
        }
        basicVideo->SetDefaultSourcePosition();
        basicVideo->SetDestinationPosition((left + right) / 2 - fitWidth / 2, (top + bottom) / 2 - fitHeight / 2, fitWidth,
                                           fitHeight);
        videoWindow->SetWindowPosition(left, top, right - left, bottom - top);
    }

    // The player's close: presenter, stop, members, the video window detached, the graph.
    void Close() {
        kvcom::SafeRelease(presenter);
        if (control) control->Stop();
        kvcom::SafeRelease(seeking);
        kvcom::SafeRelease(control);
        kvcom::SafeRelease(events);
        kvcom::SafeRelease(basicVideo);
        if (videoWindow) {
            videoWindow->put_Visible(OAFALSE);
            videoWindow->put_MessageDrain(0);
            videoWindow->put_Owner(0);
        }
        kvcom::SafeRelease(videoWindow);
        kvcom::SafeRelease(graph);
    }
};

}  // namespace media_test
