// A lyric window as its owners make one, offscreen: under an owner window, moved to its
// place, with a test beat picture in the picture store and a time source the test turns.
// What it presents is read back from the window (grabbed with its alpha).
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <memory>

#include "kvgdi/image.h"
#include "kvwin/layered.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "layered/layered_support.h"
#include "lyric_builders.h"
#include "singing/wnd_lyrics.h"
#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"

namespace singing_test {

inline constexpr uint32_t kOpaqueBlack = 0xFF000000;
inline constexpr uint32_t kBeatGreen = 0xFF00C000;
inline constexpr const wchar_t* kTestBeats = L"TestBeats";
inline constexpr const wchar_t* kLyricFontFamily = L"微软雅黑";

// The window: a 640 x 200 picture with the beats over (0, 0, 200, 60) and the rows below.
inline const QRect kWindowRect(40, 40, 640, 200);
inline const RECT kBeatRect{0, 0, 200, 60};
inline const RECT kRow0{0, 60, 640, 130};
inline const RECT kRow1{0, 130, 640, 200};
inline QRect Area(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The time the window asks for, in lyric units, and how often it asked.
inline std::atomic<int> g_songTime{0};
inline std::atomic<int> g_timeAsked{0};
inline int SongTime() {
    ++g_timeAsked;
    return g_songTime.load();
}

inline int Ms(int ms) { return ms * 1024; }

// A part whose rows show the given texts for the whole test (nullptr: no line).
inline CLyrics PartWithRows(const wchar_t* name, const wchar_t* row0, const wchar_t* row1,
                            std::initializer_list<CPlayCount> beats = {}) {
    CLyrics part = lyric_test::MakePart(name, {});
    if (row0) part.Channels[0].Tracks.push_back(lyric_test::MakeLine(0, Ms(600000), {{Ms(500000), Ms(501000), row0}}));
    if (row1) part.Channels[1].Tracks.push_back(lyric_test::MakeLine(0, Ms(600000), {{Ms(500000), Ms(501000), row1}}));
    part.PlayCounts.assign(beats.begin(), beats.end());
    return part;
}

// Beat marks showing k quarters from the start of the song on.
inline CLyrics PartWithBeat(int quarters) { return PartWithRows(L"Mail", nullptr, nullptr, {{0, 0, quarters}, {0, Ms(600000), 0}}); }

class LyricWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage beats(40, 10, QImage::Format_ARGB32_Premultiplied);
        beats.fill(kBeatGreen);
        CImageResManager::GetInstance()->SetImage(kTestBeats, std::make_unique<kvgdi::Bitmap>(beats));
        ASSERT_TRUE(m_owner.CreateEx(0, L"#32770", L"Lyric owner", WS_POPUP, 0, 0, 100, 100, nullptr));
        m_window = std::make_unique<CWndLyrics>(&m_owner, kLyricFontFamily);
        m_window->SetBeatImageName(kTestBeats);
        ASSERT_TRUE(m_window->Create(CWndLyrics::IDD, &m_owner));
        m_window->MoveWindow(kWindowRect.x(), kWindowRect.y(), kWindowRect.width(), kWindowRect.height(), FALSE);
        m_window->SetBeatRect(kBeatRect);
        m_window->SetRowRects(kRow0, kRow1);
        m_window->ShowWindow(SW_SHOWNA);
        g_songTime = Ms(1000);
    }
    void TearDown() override {
        m_window.reset();
        m_owner.DestroyWindow();
    }

    HWND Hwnd() const { return m_window->GetSafeHwnd(); }

    // What the window shows once the thread asked for the time `frames` more times.
    QImage ShownAfterFrames(int frames) {
        const int target = g_timeAsked.load() + frames;
        EXPECT_TRUE(kvwin::test::PumpUntil([&] { return g_timeAsked.load() >= target; }, 5000));
        kvwin::test::PumpFor(10);
        return kvwin::test::Shown(Hwnd());
    }

    // Shows a picture of one colour as the window's own presents would.
    void PresentMarker(uint32_t stored) {
        kvgdi::MemoryDc marker;
        kvwin::test::FillPicture(marker, kWindowRect.width(), kWindowRect.height(), [stored](int, int) { return stored; });
        const POINT position{kWindowRect.x(), kWindowRect.y()};
        const SIZE size{kWindowRect.width(), kWindowRect.height()};
        const POINT origin{0, 0};
        const BLENDFUNCTION blend = kvwin::test::PerPixelAlpha();
        ASSERT_TRUE(::UpdateLayeredWindow(Hwnd(), nullptr, &position, &size, marker.GetDC(), &origin, 0, &blend, ULW_ALPHA));
        ASSERT_TRUE(kvwin::test::PumpUntil([&] {
            const QImage shown = kvwin::test::Shown(Hwnd());
            return !shown.isNull() && shown.pixel(1, 1) == stored;
        }));
    }

    kvwin::test::RecordingWnd m_owner;
    std::unique_ptr<CWndLyrics> m_window;
};

}  // namespace singing_test
