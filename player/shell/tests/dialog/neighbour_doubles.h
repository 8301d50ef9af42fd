// Neighbours for the main dialog's tests: they record what the dialog asks of them and make
// plain windows where the dialog places one (lyric window, notices).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTimer>

#include "kvwin/wnd.h"
#include "player/neighbours/neighbours.h"
#include "support/kvwin_test_support.h"

class CKarvonaPlayerApp;

namespace dialogtest {

struct Tip {
    int item;
    int displayMs;
    std::wstring text;
    std::uint32_t colour;
    bool operator==(const Tip&) const = default;
};

// What the doubles were asked, each call a line ("HideMenus", "NewSeniorFun(CSeniorFun)").
std::vector<std::string>& Calls();
std::vector<Tip>& Tips();

// A lyric window: a plain pop-up that keeps its row rectangles and font size.
class LyricWindowDouble : public player::LyricWindow {
public:
    BOOL Create(kvwin::Wnd* parent) override;
    HWND GetSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    void SetRowRects(const RECT& upper, const RECT& lower) override {
        m_upper = upper;
        m_lower = lower;
    }
    void SetRowFont(const std::wstring&, float pixels) override { m_fontPixels = pixels; }
    void SetTimeSource(int (*source)()) override { m_timeSource = source; }
    void Reset() override {}
    void LoadFromEngine() override {}
    bool StartThread() override { return true; }
    void StopThread() override { Calls().push_back("StopThread"); }
    bool SaveLyricFile(const std::wstring&) override { return false; }

    kvwin::Wnd m_window;
    RECT m_upper{};
    RECT m_lower{};
    float m_fontPixels = 0;
    int (*m_timeSource)() = nullptr;
};

// A notice window: a plain pop-up with a record height of 40.
class NoticeDouble : public player::NoticeWindow {
public:
    static constexpr int kRecordHeight = 40;
    BOOL Create(kvwin::Wnd* parent) override;
    HWND GetSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    bool SetText(int, const std::wstring& text) override {
        m_text = text;
        return true;
    }
    void SetDisplayTime(int ms) override { m_displayMs = ms; }
    void SetOpacity(int) override {}
    void RestartHideTimer() override {}
    int RecordHeight() const override { return kRecordHeight; }

    kvwin::Wnd m_window;
    std::wstring m_text;
    int m_displayMs = 0;
};

// The program folder's skin texts and fonts for the application, and the kit's keys, as
// the player's start gives them to its windows.
testing::AssertionResult PrepareSkin(CKarvonaPlayerApp& app);

// A window of the test titled as the lobby's: the code of each copy-data it takes is added
// to codes, and it answers TRUE.
testing::AssertionResult OpenLobbyWindow(kvwin::test::RecordingWnd& lobby, std::vector<ULONG_PTR>& codes);

// The player's boxes with the caption, answered with OK as they come; their texts are kept.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::wstring caption);
    // The texts of the boxes answered since the last call.
    std::vector<std::wstring> Texts();
    bool Answered() const { return !m_texts.empty(); }

private:
    std::wstring m_caption;
    QTimer m_timer;
    HWND m_answered = nullptr;
    std::vector<std::wstring> m_texts;
};

// Installs the doubles (once per test program); the last lyric window made is kept here.
void InstallDoubles();
LyricWindowDouble* LastLyricWindow();

}  // namespace dialogtest
