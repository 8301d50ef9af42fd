// Tool tips ("tooltips_class32"): tools are windows or rectangles of windows; mouse
// messages relayed to the tip (or seen on tools added with TTF_SUBCLASS) show the tool's
// text after the initial delay and hide it on a press, when the pointer leaves the tool,
// or after the automatic pop delay.
#pragma once

#include <string>
#include <vector>

#include "kvwin/control_codes.h"
#include "kvwin/wnd.h"

namespace kvwin {

class ToolTip : public Wnd {
public:
    BOOL Create(Wnd* parent, DWORD style = 0);
    // A tool for the whole window (no rectangle) or for a rectangle of it.
    BOOL AddTool(Wnd* tool, const wchar_t* text = L"", const RECT* rect = nullptr, UINT_PTR id = 0,
                 UINT flags = TTF_SUBCLASS);
    void UpdateTipText(const wchar_t* text, Wnd* tool, UINT_PTR id = 0);
    void RelayEvent(MSG* message);
    void Activate(BOOL active);
    void SetDelayTime(UINT delayMs);
    void SetTipBkColor(COLORREF colour);
    void SetTipTextColor(COLORREF colour);
    void Pop();
    // The text shown now; empty while no tip is up.
    std::wstring ShownText() const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        UINT flags;
        RECT rect;
        std::wstring text;
    };

    Tool* FindTool(HWND hwnd, UINT_PTR id);
    Tool* ToolAt(HWND hwnd, POINT client);
    void OnRelayedMouse(const MSG& message);
    void ShowTip();
    void HideTip();
    void PaintTip();
    bool PointerStillOverTool();

    std::vector<Tool> m_tools;
    Tool* m_hot = nullptr;      // the tool under the pointer
    bool m_showing = false;
    bool m_active = true;
    UINT m_initialMs = 500;
    UINT m_autoPopMs = 5000;
    UINT m_reshowMs = 100;
    COLORREF m_background = RGB(0xFF, 0xFF, 0xE1);
    COLORREF m_textColour = RGB(0, 0, 0);
    int m_maxWidth = -1;
    std::wstring m_shownText;
};

}  // namespace kvwin
