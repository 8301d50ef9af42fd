// The messages windows get, in order, when they are made, shown, placed, enabled,
// focused, painted and destroyed.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::RecordingWnd;
using kvwin::test::Seen;

// One expected message: which window, which message, and its wParam when it matters.
struct Expect {
    // The name the window was given in Scene::Add; ExpectLog compares it with what NameOf finds
    // for the logged handle.
    const char* window;
    UINT message;
    // Zero is a value to check, not a blank: FALSE and SIZE_RESTORED are both 0, so leaving a
    // wParam open takes a negative number.
    long long wParam = -1;   // -1: any
};

// Windows named for the table, all logging into one list.
class Scene {
public:
    // The list exists before the first window does, because each window added is handed this same
    // list. That is what gives one order across several windows.
    Scene() : m_log(std::make_shared<std::vector<Seen>>()) {}
    // Makes the C++ object but no window yet; the caller goes on with CreateEx on the result. The
    // reference stays good while more windows are added, since the map holds pointers. Adding a
    // name a second time destroys the earlier object of that name.
    RecordingWnd& Add(const std::string& name) {
        m_windows[name] = std::make_unique<RecordingWnd>(m_log);
        // ExpectLog wants an exact match, so a message outside this set must not reach the log.
        // The filter is in place before CreateEx, early enough for WM_CREATE.
        m_windows[name]->LogOnly({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                                  WM_ENABLE, WM_DESTROY, WM_NCDESTROY, WM_ERASEBKGND, WM_PAINT});
        return *m_windows[name];
    }
    // A name that was not added throws from at() instead of quietly making an empty entry.
    RecordingWnd& operator[](const std::string& name) { return *m_windows.at(name); }
    HWND Handle(const std::string& name) { return m_windows.at(name)->GetSafeHwnd(); }
    // Clears the log and remembers the names of the windows there are now, so that
    // messages of windows destroyed by the action still carry their names.
    void Clear() {
        // Only the log is emptied. Names remembered by earlier calls stay, and a handle that comes
        // up again takes its newest name.
        m_log->clear();
        for (const auto& [name, window] : m_windows) {
            // A window not created yet, or already destroyed, has a null handle and must not claim
            // the null key.
            if (window->GetSafeHwnd()) m_names[window->GetSafeHwnd()] = name;
        }
    }

    // The logged messages as "window:message" pairs; wParam of a message that names a
    // window is turned into that window's name.
    void ExpectLog(const std::vector<Expect>& expected) {
        // Both sides become text so that a failure prints the two whole sequences: WM_MOVE is 3,
        // so a moved parent reads "parent:3". The wParam is left out here and compared as a number
        // further down.
        std::vector<std::string> seen;
        for (const Seen& entry : *m_log) seen.push_back(NameOf(entry.hwnd) + ":" + std::to_string(entry.message));
        std::vector<std::string> wanted;
        for (const Expect& e : expected) wanted.push_back(std::string(e.window) + ":" + std::to_string(e.message));
        // A mismatch leaves this function at once. Past this line both lists have the same length,
        // so an index into expected is also valid in the log.
        ASSERT_EQ(seen, wanted);
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].wParam >= 0) {
                EXPECT_EQ(static_cast<long long>((*m_log)[i].wParam), expected[i].wParam) << "entry " << i;
            }
        }
    }

    // Living windows are asked first, then the names Clear remembered. When "owned" has been
    // destroyed its object no longer holds the handle, and the second lookup still gives "owned".
    std::string NameOf(HWND hwnd) {
        for (const auto& [name, window] : m_windows) {
            if (window->GetSafeHwnd() == hwnd) return name;
        }
        auto known = m_names.find(hwnd);
        // An unknown handle becomes a visible mismatch in the compared text.
        return known == m_names.end() ? "?" : known->second;
    }

    // For checks that the Expect table cannot hold, such as a wParam that is a handle known only
    // at run time.
    std::vector<Seen>& Log() { return *m_log; }

private:
    // Declared before the windows, so it is destroyed after them.
    std::shared_ptr<std::vector<Seen>> m_log;
    std::map<std::string, std::unique_ptr<RecordingWnd>> m_windows;
    std::map<HWND, std::string> m_names;
};

// Each case runs in a Scene of its own: setUp builds the windows, Clear drops what that logged,
// act does the thing under test, and ExpectLog compares what act alone caused.
TEST(WindowSequence, CreatingShowingPlacingAndEnabling) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> setUp;
        std::function<void(Scene&)> act;
        std::vector<Expect> expected;
    };
    // The parent is made without WS_VISIBLE. Its place and size, 10,20 and 300x200, are the
    // starting values for the placing case below.
    auto makeParent = [](Scene& scene) {
        scene.Add("parent").CreateEx(0, L"TestParent", L"Parent", WS_POPUP, 10, 20, 300, 200, nullptr);
    };
    const Case cases[] = {
        {"a visible pop-up is made, shown, activated and focused", [](Scene&) {},
         [](Scene& scene) { scene.Add("popup").CreateEx(0, L"TestPopup", L"Popup", WS_POPUP | WS_VISIBLE, 5, 6, 100, 50, nullptr); },
         {{"popup", WM_CREATE}, {"popup", WM_SIZE, SIZE_RESTORED}, {"popup", WM_MOVE}, {"popup", WM_SHOWWINDOW, TRUE},
          {"popup", WM_ACTIVATE, WA_ACTIVE}, {"popup", WM_SETFOCUS}}},
        {"a hidden child is made; showing it twice tells it once", makeParent,
         [](Scene& scene) {
             // Without WS_VISIBLE, creation ends at WM_MOVE. Of the four ShowWindow calls the
             // first and third change the state, which gives one TRUE and one FALSE.
             scene.Add("child").CreateEx(0, L"TestChild", L"", WS_CHILD, 1, 2, 30, 40, scene.Handle("parent"), 7);
             ::ShowWindow(scene.Handle("child"), SW_SHOW);
             ::ShowWindow(scene.Handle("child"), SW_SHOW);
             ::ShowWindow(scene.Handle("child"), SW_HIDE);
             ::ShowWindow(scene.Handle("child"), SW_HIDE);
         },
         {{"child", WM_CREATE}, {"child", WM_SIZE}, {"child", WM_MOVE}, {"child", WM_SHOWWINDOW, TRUE},
          {"child", WM_SHOWWINDOW, FALSE}}},
        {"placing sends WM_MOVE then WM_SIZE, only for what changed", makeParent,
         [](Scene& scene) {
             // From 10,20 300x200 the first call changes place and size, giving both messages; the
             // second changes nothing. The third moves x from 50 to 70, its zero size being
             // ignored because of SWP_NOSIZE. MoveWindow keeps 70,60 and shrinks 310x210 to
             // 100x100, so it gives WM_SIZE alone.
             const HWND parent = scene.Handle("parent");
             ::SetWindowPos(parent, nullptr, 50, 60, 310, 210, SWP_NOZORDER | SWP_NOACTIVATE);
             ::SetWindowPos(parent, nullptr, 50, 60, 310, 210, SWP_NOZORDER | SWP_NOACTIVATE);
             ::SetWindowPos(parent, nullptr, 70, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             ::MoveWindow(parent, 70, 60, 100, 100, TRUE);
         },
         {{"parent", WM_MOVE}, {"parent", WM_SIZE}, {"parent", WM_MOVE}, {"parent", WM_SIZE}}},
        {"enabling tells only changes", makeParent,
         [](Scene& scene) {
             const HWND parent = scene.Handle("parent");
             // EnableWindow returns whether the window was disabled before the call, not whether
             // it succeeded: FALSE, then TRUE for the repeat, then TRUE when it is enabled again.
             EXPECT_FALSE(::EnableWindow(parent, FALSE));
             EXPECT_TRUE(::EnableWindow(parent, FALSE));
             EXPECT_FALSE(::IsWindowEnabled(parent));
             EXPECT_TRUE(::EnableWindow(parent, TRUE));
         },
         {{"parent", WM_ENABLE, FALSE}, {"parent", WM_ENABLE, TRUE}}},
        {"destroying: owned windows first, then the window before its children", 
         [](Scene& scene) {
             scene.Add("owner").CreateEx(0, L"TestOwner", L"", WS_POPUP, 0, 0, 100, 100, nullptr);
             scene.Add("kid").CreateEx(0, L"TestKid", L"", WS_CHILD, 0, 0, 10, 10, scene.Handle("owner"), 1);
             // The pop-up names the kid as its parent but belongs to the kid's top-level window,
             // so destroying "owner" takes it along first.
             scene.Add("owned").CreateEx(0, L"TestOwned", L"", WS_POPUP, 0, 0, 10, 10, scene.Handle("kid"));
         },
         [](Scene& scene) { scene["owner"].DestroyWindow(); },
         {{"owned", WM_DESTROY}, {"owned", WM_NCDESTROY}, {"owner", WM_DESTROY}, {"kid", WM_DESTROY},
          {"kid", WM_NCDESTROY}, {"owner", WM_NCDESTROY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        c.setUp(scene);
        // Has to stand between setUp and act: it also stores the handles by which windows
        // destroyed in act are still named.
        scene.Clear();
        c.act(scene);
        scene.ExpectLog(c.expected);
    }
}

TEST(WindowSequence, FocusNamesTheOtherWindow) {
    Scene scene;
    // A visible pop-up takes the focus when it is made, so the first SetFocus below takes it from
    // "top".
    scene.Add("top").CreateEx(0, L"TestTop", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr);
    scene.Add("a").CreateEx(0, L"TestA", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, scene.Handle("top"), 1);
    scene.Add("b").CreateEx(0, L"TestB", L"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, scene.Handle("top"), 2);
    scene.Clear();
    ::SetFocus(scene.Handle("a"));
    EXPECT_EQ(::GetFocus(), scene.Handle("a"));
    ::SetFocus(scene.Handle("b"));
    EXPECT_EQ(::GetFocus(), scene.Handle("b"));
    // The window losing the focus is told before the one receiving it.
    scene.ExpectLog({{"top", WM_KILLFOCUS}, {"a", WM_SETFOCUS}, {"a", WM_KILLFOCUS}, {"b", WM_SETFOCUS}});
    const auto& log = scene.Log();
    // WM_KILLFOCUS carries the window that gets the focus, WM_SETFOCUS the one that lost it.
    EXPECT_EQ(reinterpret_cast<HWND>(log[0].wParam), scene.Handle("a"));
    EXPECT_EQ(reinterpret_cast<HWND>(log[1].wParam), scene.Handle("top"));
    EXPECT_EQ(reinterpret_cast<HWND>(log[2].wParam), scene.Handle("b"));
    EXPECT_EQ(reinterpret_cast<HWND>(log[3].wParam), scene.Handle("a"));
}

TEST(WindowSequence, EraseComesBeforePaintOnlyWhenAsked) {
    Scene scene;
    RecordingWnd& window = scene.Add("w");
    window.CreateEx(0, L"TestPaint", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr);
    kvwin::test::PumpFor(20);   // the first paint of the new window
    struct Case {
        const char* what;
        BOOL erase;
        std::vector<Expect> expected;
    };
    const Case cases[] = {
        {"invalidated with erase", TRUE, {{"w", WM_ERASEBKGND}, {"w", WM_PAINT}}},
        {"invalidated without erase", FALSE, {{"w", WM_PAINT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops whatever the previous round or the creation logged.
        scene.Clear();
        ::InvalidateRect(window.GetSafeHwnd(), nullptr, c.erase);
        ::UpdateWindow(window.GetSafeHwnd());
        // No pumping is needed in between, as UpdateWindow delivers the paint before it returns.
        scene.ExpectLog(c.expected);
        // The update above left the window valid, so a second one must log nothing.
        scene.Clear();
        ::UpdateWindow(window.GetSafeHwnd());   // nothing left to paint
        EXPECT_TRUE(scene.Log().empty());
    }
}

}  // namespace
