// Layered windows of the window layer on a real display server: an opaque backdrop, a
// translucent window whose picture a drawing thread presents every 40 ms (as the lyric
// window does), and a colour-keyed overlay with a native edit (as the lobby's login
// fields). Only the screenshot test starts it (through scripts/screenshot.sh); no program
// ships it.
//   kvwin_layered_window [--seconds N]
#include <QApplication>

#include <cstdio>
#include <string>
#include <thread>

#include "karvo/event.h"
#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvgdi/memory_dc.h"
#include "kvwin/controls.h"
#include "kvwin/layered.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace {

using namespace kvgdi;

// Where the windows go; the screenshot test reads the same places.
constexpr RECT kBackdrop{100, 100, 500, 400};
constexpr RECT kLyrics{300, 200, 700, 500};
constexpr RECT kOverlay{120, 130, 320, 193};

constexpr UINT_PTR kQuitTimer = 1;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// An opaque window painted with GDI through its paint message's device context.
class Backdrop : public kvwin::Wnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            const RECT client{0, 0, Width(kBackdrop), Height(kBackdrop)};
            FillRect(reinterpret_cast<HDC>(wParam), &client, m_blue);
            return TRUE;
        }
        if (message == WM_TIMER && wParam == kQuitTimer) PostQuitMessage(0);
        return Wnd::WindowProc(message, wParam, lParam);
    }
    ~Backdrop() override {
        DestroyWindow();
        DeleteObject(m_blue);
    }

private:
    HBRUSH m_blue = CreateSolidBrush(RGB(0, 0, 255));
};

// A dialog background in the key colour with a white edit on it.
class Overlay : public kvwin::Wnd {
public:
    bool Create() {
        if (!CreateEx(WS_EX_LAYERED, L"Overlay", L"", WS_POPUP, kOverlay.left, kOverlay.top, Width(kOverlay),
                      Height(kOverlay), nullptr))
            return false;
        SetLayeredWindowAttributes(*this, RGB(255, 0, 255), 0, LWA_COLORKEY);
        m_edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 43, Width(kOverlay), 63}, this, 1052);
        m_edit.SetWindowText(L"karvo@example.com");
        ShowWindow(SW_SHOWNA);
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ERASEBKGND) {
            const RECT client{0, 0, Width(kOverlay), Height(kOverlay)};
            FillRect(reinterpret_cast<HDC>(wParam), &client, m_magenta);
            return TRUE;
        }
        return Wnd::WindowProc(message, wParam, lParam);
    }
    ~Overlay() override {
        DestroyWindow();
        DeleteObject(m_magenta);
    }

private:
    kvwin::Edit m_edit;
    HBRUSH m_magenta = CreateSolidBrush(RGB(255, 0, 255));
};

// One frame of the translucent picture: half-transparent red, a clear band on top, an
// opaque band at the bottom, and a line of text.
void DrawFrame(MemoryDc& dc, int frameNumber) {
    Graphics g(dc.GetDC());
    g.Clear(Color(0x80FF0000));
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush clear{Color(0x00000000)}, opaque{Color(0xFFFF0000)};
    g.FillRectangle(&clear, 0, 0, Width(kLyrics), 40);
    g.FillRectangle(&opaque, 0, Height(kLyrics) - 40, Width(kLyrics), 40);
    g.SetCompositingMode(CompositingModeSourceOver);
    const Font font(L"微软雅黑", 28.0f, FontStyleRegular, UnitPixel);
    SolidBrush white{Color(0xFFFFFFFF)};
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    const std::wstring text = L"卡拉OK 半透明 " + std::to_wstring(frameNumber % 10);
    g.DrawString(text.c_str(), -1, &font, RectF(0, 40, REAL(Width(kLyrics)), REAL(Height(kLyrics) - 80)), &centred, &white);
}

// The translucent window and its drawing thread, which only presents: the window's
// thread joins it without serving anything.
class Lyrics : public kvwin::Wnd {
public:
    bool Create() {
        if (!CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST, L"Lyrics", L"", WS_POPUP | WS_DISABLED,
                      kLyrics.left, kLyrics.top, Width(kLyrics), Height(kLyrics), nullptr))
            return false;
        ShowWindow(SW_SHOWNA);
        const HWND hwnd = *this;
        m_drawer = std::thread([this, hwnd] {
            MemoryDc dc;
            if (dc.Create(nullptr, Width(kLyrics), Height(kLyrics)) != MemoryDc::CreateResult::Created) return;
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            for (int n = 0; !m_stop.Wait(40); ++n) {
                DrawFrame(dc, n);
                RECT rect{};
                ::GetWindowRect(hwnd, &rect);
                const POINT place{rect.left, rect.top};
                const SIZE size{Width(rect), Height(rect)};
                const POINT origin{0, 0};
                UpdateLayeredWindow(hwnd, nullptr, &place, &size, dc.GetDC(), &origin, 0, &blend, ULW_ALPHA);
            }
        });
        return true;
    }
    ~Lyrics() override {
        m_stop.Set();
        if (m_drawer.joinable()) m_drawer.join();
        DestroyWindow();
    }

private:
    karvo::Event m_stop{karvo::Event::Reset::Manual};
    std::thread m_drawer;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int seconds = 30;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds") seconds = std::stoi(argv[i + 1]);

    Backdrop backdrop;
    backdrop.CreateEx(0, L"Backdrop", L"", WS_POPUP | WS_VISIBLE, kBackdrop.left, kBackdrop.top, Width(kBackdrop),
                      Height(kBackdrop), nullptr);
    Lyrics lyrics;
    Overlay overlay;
    if (!lyrics.Create() || !overlay.Create()) return 1;
    backdrop.SetTimer(kQuitTimer, static_cast<UINT>(seconds) * 1000);
    std::printf("ready\n");
    std::fflush(stdout);
    return kvwin::RunMessageLoop();
}
