// Tool tips: a top-level pop-up that shows a tool's text after the initial delay, in its
// own colours and font, and hides on a press, when the pointer leaves the tool, or after
// the automatic pop delay.
#include "kvwin/tooltip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "bridge/input_state.h"
#include "core/thread_context.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/metrics.h"
#include "kvwin/paint.h"
#include "kvwin/rect.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

namespace {

// Ids of the timers on the tip's own window: the first runs before the tip shows, the other two
// only while it is up.
constexpr UINT_PTR kTimerInitial = 1;
constexpr UINT_PTR kTimerAutoPop = 2;
constexpr UINT_PTR kTimerPointer = 3;
// While the tip shows, the pointer is polled at this interval, so a leave that brings no mouse
// message still hides it.
constexpr UINT kPointerCheckMs = 100;
constexpr int kMargin = 3;
constexpr int kBelowPointer = 20;   // the tip appears under the pointer's hot spot

QColor ColourOf(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// The list belongs to the current thread and holds each pair once, so several rectangle tools on
// one window share a single entry.
void Subscribe(HWND tool, HWND tip) {
    auto& subscriptions = detail::ThreadContext::Current().Input().tipSubscriptions;
    if (std::find(subscriptions.begin(), subscriptions.end(), std::make_pair(tool, tip)) == subscriptions.end()) {
        subscriptions.emplace_back(tool, tip);
    }
}

// A null tool matches every entry of this tip, which WM_DESTROY uses to drop them together.
void Unsubscribe(HWND tool, HWND tip) {
    auto& subscriptions = detail::ThreadContext::Current().Input().tipSubscriptions;
    subscriptions.erase(std::remove_if(subscriptions.begin(), subscriptions.end(),
                                       [&](const auto& entry) { return entry.second == tip && (!tool || entry.first == tool); }),
                        subscriptions.end());
}

// With TTF_IDISHWND the id field carries the tool's window handle; otherwise the tool is an area
// of hwnd itself.
HWND ToolWindow(UINT flags, HWND hwnd, UINT_PTR id) { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }

}  // namespace

// The window starts with no size or position, since ShowTip measures the text and places it each
// time. WS_EX_NOACTIVATE keeps the tip from taking activation from the window it describes.
BOOL ToolTip::Create(Wnd* parent, DWORD style) {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"tooltips_class32", L"", WS_POPUP | style, 0, 0,
                    0, 0, parent ? parent->GetSafeHwnd() : nullptr);
}

// Without a rectangle the whole window is the tool, and its handle replaces the id passed in; the
// caller's id counts only together with a rectangle.
BOOL ToolTip::AddTool(Wnd* tool, const wchar_t* text, const RECT* rect, UINT_PTR id, UINT flags) {
    if (!tool) return FALSE;
    TOOLINFOW info{sizeof(TOOLINFOW), flags, tool->GetSafeHwnd(), id, rect ? *rect : RECT{}, nullptr, text, 0};
    if (!rect) {
        info.uFlags |= TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd());
    }
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void ToolTip::UpdateTipText(const wchar_t* text, Wnd* tool, UINT_PTR id) {
    if (!tool) return;
    TOOLINFOW info{sizeof(TOOLINFOW), 0, tool->GetSafeHwnd(), id, RECT{}, nullptr, text, 0};
    // When no tool has this window and id, the request is rewritten to the form AddTool uses for
    // whole-window tools, with the handle as id.
    if (!FindTool(tool->GetSafeHwnd(), id)) {
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd());
    }
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void ToolTip::RelayEvent(MSG* message) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message)); }
void ToolTip::Activate(BOOL active) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(active)); }
void ToolTip::SetDelayTime(UINT delayMs) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(static_cast<WORD>(delayMs), 0)); }
void ToolTip::SetTipBkColor(COLORREF colour) { SendMessage(TTM_SETTIPBKCOLOR, colour); }
void ToolTip::SetTipTextColor(COLORREF colour) { SendMessage(TTM_SETTIPTEXTCOLOR, colour); }
void ToolTip::Pop() { SendMessage(TTM_POP); }
std::wstring ToolTip::ShownText() const { return m_showing ? m_shownText : std::wstring(); }

// Matches the stored window and id, or, for id 0, a whole-window tool whose id is this handle. The
// result points into m_tools, so it holds only until a tool is added or removed.
ToolTip::Tool* ToolTip::FindTool(HWND hwnd, UINT_PTR id) {
    for (Tool& tool : m_tools) {
        if (tool.hwnd == hwnd && tool.id == id) return &tool;
        if ((tool.flags & TTF_IDISHWND) && tool.id == reinterpret_cast<UINT_PTR>(hwnd) && id == 0) return &tool;
    }
    return nullptr;
}

// Rectangles are tested in client coordinates of hwnd, and where tools overlap the one added first
// wins.
ToolTip::Tool* ToolTip::ToolAt(HWND hwnd, POINT client) {
    for (Tool& tool : m_tools) {
        if (tool.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(tool.id) == hwnd) return &tool;
        } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, client)) {
            return &tool;
        }
    }
    return nullptr;
}

// Compares in screen coordinates. A whole-window tool uses its window rectangle; a rectangle tool
// is shifted by its window's client origin, so {10, 10, 50, 30} with the origin at 200, 100
// becomes {210, 110, 250, 130}. The right and bottom edges lie outside.
bool ToolTip::PointerStillOverTool() {
    if (!m_hot) return false;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    RECT area{};
    if (m_hot->flags & TTF_IDISHWND) {
        ::GetWindowRect(reinterpret_cast<HWND>(m_hot->id), &area);
    } else {
        area = m_hot->rect;
        POINT origin{0, 0};
        ::ClientToScreen(m_hot->hwnd, &origin);
        OffsetRect(&area, origin.x, origin.y);
    }
    return PtInRect(&area, pointer) != FALSE;
}

void ToolTip::OnRelayedMouse(const MSG& message) {
    switch (message.message) {
    case WM_MOUSEMOVE: {
        if (!m_active) return;
        Tool* tool = ToolAt(message.hwnd, POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
        // Moves within the same tool end here, so they do not restart the delay. This also keeps a
        // tip hidden by a press from returning while m_hot still names the tool.
        if (tool == m_hot) return;
        // Read before HideTip clears it: going straight from a shown tip to another tool uses the
        // reshow delay.
        const bool wasShowing = m_showing;
        HideTip();
        m_hot = tool;
        // With no tool under the pointer, an initial timer still pending is left to run out;
        // WM_TIMER then finds m_hot null and shows nothing.
        if (tool) SetTimer(kTimerInitial, wasShowing ? m_reshowMs : m_initialMs);
        return;
    }
    case WM_MOUSELEAVE:
        KillTimer(kTimerInitial);
        HideTip();
        m_hot = nullptr;
        return;
    default:
        // A press (or release) hides the tip; it comes back after the pointer leaves the tool.
        KillTimer(kTimerInitial);
        HideTip();
        return;
    }
}

void ToolTip::ShowTip() {
    // A tool with empty text stays the hot one but never gets a tip.
    if (!m_active || !m_hot || m_hot->text.empty()) return;
    // Without TTS_ALWAYSTIP a tip shows only over the active window.
    const HWND toolWindow = ToolWindow(m_hot->flags, m_hot->hwnd, m_hot->id);
    if (!(GetStyle() & TTS_ALWAYSTIP)) {
        Wnd* tool = FromHandle(toolWindow);
        Wnd* top = tool ? tool->GetTopLevelParent() : nullptr;
        if (!top || ::GetActiveWindow() != top->GetSafeHwnd()) return;
    }
    QFont font = QApplication::font();
    ResolveFont(GetFont(), &font);
    const QFontMetrics metrics(font);
    const QString text = QString::fromWCharArray(m_hot->text.data(), static_cast<qsizetype>(m_hot->text.size()));
    // With no maximum width set, the text is laid out in a very wide area, so in practice it
    // breaks only at its own line breaks.
    const int wrapWidth = m_maxWidth > 0 ? m_maxWidth : 10000;
    const QRect textRect = metrics.boundingRect(QRect(0, 0, wrapWidth, 10000), Qt::TextWordWrap, text);
    // A margin of 3 and a border of 1 on both sides: text 80 wide gives 80 + 6 + 2 = 88. PaintTip
    // insets the text by the same 4 pixels, so the two must change together.
    const int width = textRect.width() + 2 * kMargin + 2;
    const int height = textRect.height() + 2 * kMargin + 2;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    int x = pointer.x;
    int y = pointer.y + kBelowPointer;
    // Keeps the right edge on the screen: at 1800 on a screen 1920 wide, a tip of 200 moves to
    // 1720. The outer max comes last, so a tip wider than the screen starts at 0.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
    // Too low to fit, the tip goes above the pointer instead: on a screen 1080 high with the
    // pointer at 1070, a height of 30 gives y = 1040.
    if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = pointer.y - height;
    // Painting uses this text and not the tool's, so PaintTip does not depend on m_hot.
    m_shownText = m_hot->text;
    m_showing = true;
    SetWindowPos(HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate(TRUE);
    SetTimer(kTimerAutoPop, m_autoPopMs);
    SetTimer(kTimerPointer, kPointerCheckMs);
}

// Stops the timers of a shown tip and may be called when none is up. It leaves m_hot and the
// initial timer alone, so each caller decides whether the same tool may start a new delay.
void ToolTip::HideTip() {
    KillTimer(kTimerAutoPop);
    KillTimer(kTimerPointer);
    if (!m_showing) return;
    m_showing = false;
    m_shownText.clear();
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void ToolTip::PaintTip() {
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    if (QPainter* painter = CurrentPaintPainter(GetSafeHwnd())) {
        RECT client{};
        GetClientRect(&client);
        const QRect area(0, 0, client.right, client.bottom);
        painter->fillRect(area, ColourOf(m_background));
        painter->setPen(ColourOf(m_textColour));
        // A one-pixel outline is drawn on the right and bottom coordinates themselves, so the
        // rectangle is shrunk by one to stay inside the window.
        painter->drawRect(area.adjusted(0, 0, -1, -1));
        QFont font = QApplication::font();
        ResolveFont(GetFont(), &font);
        painter->setFont(font);
        painter->drawText(area.adjusted(kMargin + 1, kMargin + 1, -kMargin - 1, -kMargin - 1),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                          QString::fromWCharArray(m_shownText.data(), static_cast<qsizetype>(m_shownText.size())));
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT ToolTip::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = GetSafeHwnd();
    switch (message) {
    case TTM_ADDTOOLW: {
        auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info) return FALSE;
        m_hot = nullptr;   // the vector may move
        // Null text is stored as empty, which ShowTip refuses to show.
        m_tools.push_back(Tool{info->hwnd, info->uId, info->uFlags, info->rect, info->lpszText ? info->lpszText : L""});
        if (info->uFlags & TTF_SUBCLASS) Subscribe(ToolWindow(info->uFlags, info->hwnd, info->uId), self);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info) return 0;
        // Hiding and clearing m_hot come before the erase, because m_hot points into the vector
        // about to be changed.
        HideTip();
        m_hot = nullptr;
        Unsubscribe(ToolWindow(info->uFlags, info->hwnd, info->uId), self);
        m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                                     [&](const Tool& tool) { return tool.hwnd == info->hwnd && tool.id == info->uId; }),
                      m_tools.end());
        return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_NEWTOOLRECTW: {
        auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        Tool* tool = info ? FindTool(info->hwnd, info->uId) : nullptr;
        // A whole-window tool may be named with a different owner window than it was added with;
        // its handle in uId is then enough to find it.
        if (!tool && info && (info->uFlags & TTF_IDISHWND)) tool = FindTool(reinterpret_cast<HWND>(info->uId), 0);
        if (!tool) return 0;
        if (message == TTM_NEWTOOLRECTW) {
            tool->rect = info->rect;
        } else {
            tool->text = info->lpszText ? info->lpszText : L"";
            if (m_showing && tool == m_hot) {
                // Hiding and showing again measures the new text and places the window afresh; if
                // the new text is empty, the tip stays hidden.
                HideTip();
                ShowTip();
            }
        }
        return 0;
    }
    case TTM_RELAYEVENT:
        if (lParam) OnRelayedMouse(*reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ACTIVATE:
        m_active = wParam != 0;
        if (!m_active) {
            KillTimer(kTimerInitial);
            HideTip();
        }
        return 0;
    case TTM_SETDELAYTIME: {
        // The low word is read as signed: -1 selects 500 ms, and so does 40000, which turns
        // negative in 16 bits. The largest delay taken as given is 32767.
        const int value = static_cast<int16_t>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        const UINT delay = value < 0 ? 500u : static_cast<UINT>(value);
        switch (wParam) {
        case TTDT_AUTOMATIC:
            // The other two delays follow from the initial one: 500 gives 5000 for the automatic
            // hide and 100 for the reshow.
            m_initialMs = delay;
            m_autoPopMs = delay * 10;
            m_reshowMs = delay / 5;
            break;
        case TTDT_INITIAL:
            m_initialMs = delay;
            break;
        case TTDT_AUTOPOP:
            m_autoPopMs = delay;
            break;
        case TTDT_RESHOW:
            m_reshowMs = delay;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_SETTIPBKCOLOR:
        m_background = static_cast<COLORREF>(wParam);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        m_textColour = static_cast<COLORREF>(wParam);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = m_maxWidth;
        m_maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_POP:
        HideTip();
        return 0;
    case WM_TIMER:
        if (wParam == kTimerInitial) {
            // Window timers repeat, so this one is stopped at its first tick to act once.
            KillTimer(kTimerInitial);
            if (PointerStillOverTool()) ShowTip();
        } else if (wParam == kTimerAutoPop) {
            // m_hot is kept, so the tip does not return while the pointer stays on the tool.
            HideTip();
        } else if (wParam == kTimerPointer && !PointerStillOverTool()) {
            HideTip();
            // Forgetting the tool lets a return to it count as a new entry and start the delay
            // again.
            m_hot = nullptr;
        }
        return 0;
    case WM_PAINT:
        PaintTip();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCHITTEST:
        // Keeps the tip out of hit testing, so mouse input is meant for the window beneath it.
        return HTTRANSPARENT;
    case WM_DESTROY:
        Unsubscribe(nullptr, self);
        return 0;
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin
