// What the graph tests of the background player and the preview stand on: the media
// classes and window hooks, a log of the pictures the video windows show (with the barcode
// each holds), a stand-in main window with the video host, the component list naming the
// filter modules of the test's program folder, photos, and the recordings' profile.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "karvo/filters/lyric_overlay.h"
#include "karvo/filters/slide_show.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/media_window_hooks.h"
#include "karvo/media/testing/barcode.h"
#include "karvo/media/video_surface.h"
#include "karvo/testing/temp_folder.h"
#include "kvcom/plugin_module.h"
#include "kvwin/styles.h"
#include "singing/static_video.h"
#include "singing/video_player.h"
#include "support/kvwin_test_support.h"
#include "uikit/ocx_manager.h"

namespace singing_test {

inline constexpr UINT kGraphEvent = CVidoePlayer::kDefaultGraphEventMessage;

// A picture as a video window shows it, and the barcode it holds (-1: none).
struct ShownPicture {
    QImage image;
    int barcode = -1;
};

inline std::optional<int> BarcodeOf(const QImage& picture) {
    QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    karvo::media::RgbLayout layout;
    layout.width = bgr.width();
    layout.height = bgr.height();
    layout.bytesPerPixel = 3;
    layout.stride = static_cast<int>(bgr.bytesPerLine());
    layout.bottomUp = false;
    layout.imageSize = static_cast<size_t>(bgr.sizeInBytes());
    const auto frame = karvo::media::FrameView::Of(bgr.bits(), layout.imageSize, layout);
    return frame ? karvo::media::testing::ReadBarcode(*frame) : std::nullopt;
}

// Stands in for the window layer's video surfaces: every picture a renderer shows is
// painted as its video window would paint it and kept, in order.
class PictureLog {
public:
    PictureLog() {
        karvo::media::SetVideoSurfaceFactory([this](OAHWND, std::shared_ptr<karvo::media::VideoPicture> picture) {
            return std::unique_ptr<karvo::media::VideoSurface>(new Surface(this, std::move(picture)));
        });
    }
    ~PictureLog() { karvo::media::RegisterMediaWindowHooks(); }

    std::vector<int> Barcodes() const {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<int> codes;
        for (const ShownPicture& shown : m_pictures) codes.push_back(shown.barcode);
        return codes;
    }
    std::vector<ShownPicture> Pictures() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pictures.clear();
    }
    // Runs the event loop until count pictures were shown (at most 20 s).
    bool WaitFor(size_t count) const {
        return kvwin::test::PumpUntil([&] { return Count() >= count; }, 20000);
    }

private:
    class Surface final : public karvo::media::VideoSurface {
    public:
        Surface(PictureLog* log, std::shared_ptr<karvo::media::VideoPicture> picture)
            : m_log(log), m_picture(std::move(picture)) {}
        void PictureChanged() override {
            QRect window;
            {
                std::lock_guard<std::mutex> lock(m_windowLock);
                window = m_window;
            }
            if (window.isEmpty()) window = QRect(QPoint(0, 0), m_picture->VideoSize());
            ShownPicture shown{QImage(window.size(), QImage::Format_RGB32), -1};
            {
                QPainter painter(&shown.image);
                m_picture->Paint(painter, QRect(QPoint(0, 0), window.size()));
            }
            shown.barcode = BarcodeOf(shown.image).value_or(-1);
            std::lock_guard<std::mutex> lock(m_log->m_lock);
            m_log->m_pictures.push_back(std::move(shown));
        }
        void SetWindowPosition(const QRect& rect) override {
            std::lock_guard<std::mutex> lock(m_windowLock);
            m_window = rect;
        }
        void SetVisible(bool) override {}

    private:
        PictureLog* const m_log;
        const std::shared_ptr<karvo::media::VideoPicture> m_picture;
        std::mutex m_windowLock;
        QRect m_window;
    };

    mutable std::mutex m_lock;
    std::vector<ShownPicture> m_pictures;   // guarded by m_lock
};

// The main dialog's part for the background: the video host (control 1000 over the whole
// client area) joined with the player, and the graph-event handler, which loops a file
// graph at its end when asked to.
class MainWindowStandIn : public kvwin::Wnd {
public:
    explicit MainWindowStandIn(QSize client = QSize(640, 480)) {
        EXPECT_TRUE(CreateEx(0, L"#32770", L"Main stand-in", WS_POPUP | WS_VISIBLE, 0, 0, client.width(), client.height(),
                             nullptr));
        host.Create(L"", WS_VISIBLE, RECT{0, 0, client.width(), client.height()}, this, CStaticVideo::IDC);
        player.SetHost(&host);
        host.SetPlayer(&player);
    }
    ~MainWindowStandIn() override {
        player.CloseGraph();
        DestroyWindow();
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kGraphEvent) return Wnd::WindowProc(message, wParam, lParam);
        ++graphEventPosts;
        long code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        while (player.m_pMediaEvent && player.m_pMediaEvent->GetEvent(&code, &param1, &param2, 0) == S_OK) {
            if (code == EC_COMPLETE && loop && player.m_pMediaSeeking) {
                LONGLONG start = 0;
                player.m_pMediaSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                                     AM_SEEKING_NoPositioning);
            }
            player.m_pMediaEvent->FreeEventParams(code, param1, param2);
        }
        return 0;
    }

    CStaticVideo host;
    CVidoePlayer player;
    bool loop = true;
    std::atomic<int> graphEventPosts{0};
};

// The component list of the player's program folder, naming the filter modules the build
// put beside the test program; without lists the modules are left out.
class ComponentList {
public:
    explicit ComponentList(bool lyricFilter = true, bool slideShow = true) {
        std::ofstream list(m_folder.File("ocx.xml"));
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCX>\n";
        if (lyricFilter) Item(list, "LyricBlendFilter", kLyricBlendFilterModule, CLSID_LyricBlendFilter);
        if (slideShow) Item(list, "SlideShowFilter", kSlideShowFilterModule, CLSID_SlideShowFilter);
        list << "</OCX>\n";
        list.close();
        EXPECT_EQ(m_components.Load(karvo::Utf8ToWide(m_folder.File("ocx.xml"))), 1);
    }

private:
    static void Item(std::ofstream& list, const char* name, const char* module, REFCLSID clsid) {
        list << "  <ITEM NAME=\"" << name << "\" PATH=\"" << module << "\" GUIID=\"" << kvcom::GuidToString(clsid)
             << "\"/>\n";
    }
    TempFolder m_folder;
    COcxManager m_components;
};

// Photos as the album maker lends them: 640 x 480, 24 bits, bottom-up, one colour each.
class Photos {
public:
    explicit Photos(int count) {
        for (int i = 0; i < count; ++i) {
            m_pictures.emplace_back(kSlidePhotoBytes, static_cast<uint8_t>(60 + 60 * i));
            m_pointers.push_back(m_pictures.back().data());
        }
    }
    void** Pointers() { return m_pointers.data(); }
    int Count() const { return static_cast<int>(m_pointers.size()); }

private:
    std::vector<std::vector<uint8_t>> m_pictures;
    std::vector<void*> m_pointers;
};

// The recordings' profile in the program folder's "Record", there (or not) for a test.
// The program folder is shared by the tests that run at once: only one test may use this.
class RecordProfile {
public:
    explicit RecordProfile(bool present) {
        std::error_code error;
        std::filesystem::create_directories(Folder(), error);
        std::filesystem::remove(Path(), error);
        if (present) std::filesystem::copy_file(std::string(KARVO_MEDIA_PROFILES) + "/album_chs.prx", Path(), error);
    }
    ~RecordProfile() {
        std::error_code error;
        std::filesystem::remove(Path(), error);
    }
    static std::filesystem::path Folder() { return std::filesystem::path(kvcom::ProgramFolder()) / "Record"; }
    static std::filesystem::path Path() { return Folder() / "album_chs.prx"; }
};

// The media classes, and the window layer's posting of graph events to windows.
inline void RegisterMediaForTests() {
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
}

}  // namespace singing_test
