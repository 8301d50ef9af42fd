// Neighbours for the main dialog's tests: they record what the dialog asks of them and make
// plain windows where the dialog places one (lyric window, notices).
#pragma once

#include <string>
#include <vector>

#include "kvwin/wnd.h"
#include "player/neighbours/neighbours.h"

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

// Installs the doubles (once per test program); the last lyric window made is kept here.
void InstallDoubles();
LyricWindowDouble* LastLyricWindow();

}  // namespace dialogtest
