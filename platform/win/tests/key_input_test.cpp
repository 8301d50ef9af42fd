// Key input: Qt key events become key messages with their virtual keys, characters
// follow only key-downs nobody consumed, and queued messages pass the pre-translation
// walk from the target up through parents and owners to the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <vector>

#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::SendKey;
using kvwin::test::Seen;

// A top-level window and a focused child; the child's messages are logged, the parent
// may consume queued messages in its PreTranslateMessage.
class KeyScene {
public:
    // Lets each test decide what the parent consumes: with no function set, PreTranslateMessage
    // returns FALSE and the message goes on its way.
    class Parent : public RecordingWnd {
    public:
        using RecordingWnd::RecordingWnd;
        std::function<BOOL(MSG*)> preTranslate;
        BOOL PreTranslateMessage(MSG* message) override { return preTranslate ? preTranslate(message) : FALSE; }
    };

    // The parent comes first because the child needs its handle. The log is cleared last, so that
    // a test sees only what its own keys cause.
    KeyScene() {
        parent.CreateEx(0, L"TestKeys", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr);
        child.CreateEx(0, L"TestKeyChild", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.GetSafeHwnd(), 1);
        child.LogOnly({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR});
        ::SetFocus(child.GetSafeHwnd());
        child.Log().clear();
    }

    // Asked anew for each key, since Qt key events go to the widget that has the focus, here the
    // child's.
    QWidget* Widget() { return QApplication::focusWidget(); }

    // The child is declared after its parent and so is destroyed before it.
    Parent parent;
    RecordingWnd child;
};

TEST(KeyInput, KeyEventsBecomeKeyMessagesAndCharactersFollowKeyDowns) {
    struct Case {
        const char* what;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        std::vector<Seen> expected;   // hwnd filled in by the test
    };
    // A key-up says that the key was down before and is now let go, so both bits are set beside
    // the repeat count of 1.
    constexpr LPARAM kUp = KF_REPEAT_BIT | KF_UP_BIT;
    // The virtual key names the key and WM_CHAR the character: Shift and 1 comes from Qt as
    // Key_Exclam, yet is expected as key '1' with character '!'. Delete has a text in Qt but must
    // type nothing. The last row has no virtual key, so its press gives only the character 0x4E2D
    // and its release gives nothing.
    const Case cases[] = {
        {"a letter", Qt::Key_A, "a", Qt::NoModifier, false,
         {{nullptr, WM_KEYDOWN, 'A', 1}, {nullptr, WM_CHAR, 'a', 1}, {nullptr, WM_KEYUP, 'A', 1 | kUp}}},
        {"shift and a digit", Qt::Key_Exclam, "!", Qt::ShiftModifier, false,
         {{nullptr, WM_KEYDOWN, '1', 1}, {nullptr, WM_CHAR, '!', 1}, {nullptr, WM_KEYUP, '1', 1 | kUp}}},
        {"an arrow types nothing and is extended", Qt::Key_Left, "", Qt::NoModifier, false,
         {{nullptr, WM_KEYDOWN, VK_LEFT, 1 | KF_EXTENDED_BIT}, {nullptr, WM_KEYUP, VK_LEFT, 1 | KF_EXTENDED_BIT | kUp}}},
        {"enter types a carriage return", Qt::Key_Return, "\r", Qt::NoModifier, false,
         {{nullptr, WM_KEYDOWN, VK_RETURN, 1}, {nullptr, WM_CHAR, '\r', 1}, {nullptr, WM_KEYUP, VK_RETURN, 1 | kUp}}},
        {"delete types nothing", Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier, false,
         {{nullptr, WM_KEYDOWN, VK_DELETE, 1 | KF_EXTENDED_BIT}, {nullptr, WM_KEYUP, VK_DELETE, 1 | KF_EXTENDED_BIT | kUp}}},
        {"keypad digit", Qt::Key_5, "5", Qt::KeypadModifier, false,
         {{nullptr, WM_KEYDOWN, VK_NUMPAD5, 1}, {nullptr, WM_CHAR, '5', 1}, {nullptr, WM_KEYUP, VK_NUMPAD5, 1 | kUp}}},
        {"alt makes system keys", Qt::Key_X, "x", Qt::AltModifier, false,
         {{nullptr, WM_SYSKEYDOWN, 'X', 1 | KF_ALTDOWN_BIT}, {nullptr, WM_SYSCHAR, 'x', 1 | KF_ALTDOWN_BIT},
          {nullptr, WM_SYSKEYUP, 'X', 1 | KF_ALTDOWN_BIT | kUp}}},
        {"a repeated key says so", Qt::Key_B, "b", Qt::NoModifier, true,
         {{nullptr, WM_KEYDOWN, 'B', 1 | KF_REPEAT_BIT}, {nullptr, WM_CHAR, 'b', 1 | KF_REPEAT_BIT},
          {nullptr, WM_KEYUP, 'B', 1 | kUp}}},
        {"a CJK character without a key of its own", Qt::Key_unknown, QString::fromUtf8("中"), Qt::NoModifier, false,
         {{nullptr, WM_CHAR, 0x4E2D, 1}}},
    };
    KeyScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one scene, so the messages of the row before are dropped first.
        scene.child.Log().clear();
        SendKey(scene.Widget(), QEvent::KeyPress, c.key, c.text, c.modifiers, c.autoRepeat);
        // This is a real release, in the repeated row too, so every row with a virtual key ends in
        // a key-up.
        SendKey(scene.Widget(), QEvent::KeyRelease, c.key, c.text, c.modifiers);
        std::vector<Seen> expected = c.expected;
        // The table is built before the scene, when the child has no handle yet.
        for (Seen& seen : expected) seen.hwnd = scene.child.GetSafeHwnd();
        EXPECT_EQ(scene.child.Log(), expected);
    }
}

TEST(KeyInput, AHeldKeyRepeatsKeyDownsAndReleasesOnceAsOnWindows) {
    KeyScene scene;
    // X11's repeat: release-press pairs marked as repeats, then the real release.
    SendKey(scene.Widget(), QEvent::KeyPress, Qt::Key_PageDown, "");
    // The first press and two repeated ones make three key-downs. The two releases marked as
    // repeats give no message, so only the last release makes a key-up.
    for (int i = 0; i < 2; ++i) {
        SendKey(scene.Widget(), QEvent::KeyRelease, Qt::Key_PageDown, "", Qt::NoModifier, true);
        // GetKeyState sets the highest bit of its short while a key is down, which makes the value
        // negative.
        EXPECT_LT(::GetKeyState(VK_NEXT), 0) << "the key stays down while held";
        SendKey(scene.Widget(), QEvent::KeyPress, Qt::Key_PageDown, "", Qt::NoModifier, true);
    }
    SendKey(scene.Widget(), QEvent::KeyRelease, Qt::Key_PageDown, "");
    EXPECT_EQ(scene.child.Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_GE(::GetKeyState(VK_NEXT), 0);
}

TEST(KeyInput, AConsumedKeyDownTypesNoCharacterButItsKeyUpArrives) {
    KeyScene scene;
    std::vector<UINT> offered;
    // The keys go to the child, but its parent is asked before they are dispatched. TRUE for the
    // key-down keeps it from the child and also stops the character that would have followed.
    scene.parent.preTranslate = [&](MSG* message) {
        offered.push_back(message->message);
        return message->message == WM_KEYDOWN ? TRUE : FALSE;
    };
    SendKey(scene.Widget(), QEvent::KeyPress, Qt::Key_A, "a");
    SendKey(scene.Widget(), QEvent::KeyRelease, Qt::Key_A, "a");
    EXPECT_EQ(scene.child.Messages(), (std::vector<UINT>{WM_KEYUP}));
    // The parent is offered no WM_CHAR either: the character was never made, not just held back
    // later.
    EXPECT_EQ(offered, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

TEST(KeyInput, APostedKeyDownTypesTheCharacterOfItsVirtualKey) {
    KeyScene scene;
    // A posted message brings no text from Qt, so the character has to be worked out from
    // VK_RETURN alone.
    scene.child.PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    // The post only queues the message; both it and its character arrive while the queue is
    // pumped.
    ASSERT_TRUE(PumpUntil([&] { return scene.child.Log().size() >= 2; }));
    EXPECT_EQ(scene.child.Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(scene.child.Log()[1].wParam, static_cast<WPARAM>('\r'));
}

TEST(KeyInput, KeyStateFollowsTheKeysAndModifiersOfInput) {
    KeyScene scene;
    std::vector<short> shiftStates;
    std::vector<short> letterStates;
    // The states are read inside the handler, because they must already be right while the key
    // message is being handled. Returning false leaves the message to its usual handling.
    scene.child.SetHandler([&](UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_KEYDOWN || message == WM_KEYUP) {
            shiftStates.push_back(GetKeyState(VK_SHIFT));
            letterStates.push_back(GetKeyState('Q'));
        }
        return false;
    });
    SendKey(scene.Widget(), QEvent::KeyPress, Qt::Key_Q, "Q", Qt::ShiftModifier);
    // No event of the Shift key itself is sent. The press carries the Shift modifier and this
    // release does not, so VK_SHIFT must follow the modifiers of each event: down at the key-down,
    // up at the key-up.
    SendKey(scene.Widget(), QEvent::KeyRelease, Qt::Key_Q, "Q", Qt::NoModifier);
    ASSERT_EQ(shiftStates.size(), 2u);
    EXPECT_LT(shiftStates[0], 0);
    EXPECT_EQ(shiftStates[1], 0);
    EXPECT_LT(letterStates[0], 0);
    EXPECT_EQ(letterStates[1], 0);
}

// The walk: the target first, then its parents, owners and the main window; a window
// outside the main window's tree still lets the main window see its keys.
class WalkWnd : public RecordingWnd {
public:
    // The default of 0 consumes nothing, since PreTranslateMessage compares it only with the three
    // messages it records, and none of them is 0.
    WalkWnd(std::vector<std::string>* order, std::string name, UINT consumes = 0)
        : m_order(order), m_name(std::move(name)), m_consumes(consumes) {}
    BOOL PreTranslateMessage(MSG* message) override {
        // Other queued messages pass unrecorded, so that they cannot upset the expected order.
        if (message->message != WM_KEYDOWN && message->message != WM_TIMER && message->message != WM_USER) return FALSE;
        m_order->push_back(m_name);
        return message->message == m_consumes ? TRUE : FALSE;
    }

private:
    // Not owned: the vector must outlive the window, so the test declares it before its windows.
    std::vector<std::string>* m_order;
    std::string m_name;
    UINT m_consumes;
};

TEST(PreTranslateWalk, RunsFromTheTargetThroughParentsAndOwnersToTheMainWindow) {
    std::vector<std::string> order;
    WalkWnd main(&order, "main");
    WalkWnd page(&order, "page");
    WalkWnd button(&order, "button");
    WalkWnd loner(&order, "loner");
    WalkWnd overlapped(&order, "overlapped");
    ASSERT_TRUE(main.CreateEx(0, L"#32770", L"Main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr));
    // The page is a popup owned by main, while the button is a true child of the page, so a walk
    // from the button goes first to a parent and then to an owner.
    ASSERT_TRUE(page.CreateEx(0, L"#32770", L"Page", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, main.GetSafeHwnd()));
    ASSERT_TRUE(button.CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE, 1, 1, 20, 20, page.GetSafeHwnd(), 101));
    ASSERT_TRUE(loner.CreateEx(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr));
    ASSERT_TRUE(overlapped.CreateEx(0, L"Frame", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, main.GetSafeHwnd()));
    // Tells the walk which window is the main one; without it, loner would have no way to main, as
    // it has neither parent nor owner.
    kvwin::SetMainWindow(main.GetSafeHwnd());

    struct Case {
        const char* what;
        HWND target;
        UINT message;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a key of a page's control", button.GetSafeHwnd(), WM_KEYDOWN, {"button", "page", "main"}},
        {"a posted message", button.GetSafeHwnd(), WM_USER, {"button", "page", "main"}},
        {"a window outside the main window's tree", loner.GetSafeHwnd(), WM_KEYDOWN, {"loner", "main"}},
        // GetParent of an owned overlapped window is null, so the walk stops; the main
        // window is then offered the key once.
        {"an owned overlapped window", overlapped.GetSafeHwnd(), WM_KEYDOWN, {"overlapped", "main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        order.clear();
        ::PostMessage(c.target, c.message, 0, 0);
        // Waits only until enough windows were asked; the short pump after it gives one call too
        // many, such as main asked twice, time to show up.
        ASSERT_TRUE(PumpUntil([&] { return order.size() >= c.expected.size(); }));
        kvwin::test::PumpFor(5);
        EXPECT_EQ(order, c.expected);
    }

    // A consuming page keeps the message from the button's window procedure.
    WalkWnd consumingPage(&order, "page", WM_KEYDOWN);
    ASSERT_TRUE(consumingPage.CreateEx(0, L"#32770", L"Page2", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main.GetSafeHwnd()));
    // The windows are nested as before, but this page consumes key-downs.
    WalkWnd inner(&order, "inner");
    ASSERT_TRUE(inner.CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, consumingPage.GetSafeHwnd(), 1));
    inner.LogOnly({WM_KEYDOWN});
    // What creation caused is dropped, so the two checks at the end speak of the posted key alone.
    inner.Log().clear();
    order.clear();
    ::PostMessage(inner.GetSafeHwnd(), WM_KEYDOWN, 'P', 0);
    ASSERT_TRUE(PumpUntil([&] { return order.size() >= 2; }));
    kvwin::test::PumpFor(5);
    // The target is asked before the page, and main is missing: once a window consumes the
    // message, the walk ends and the main window is not offered it either.
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "page"}));
    EXPECT_TRUE(inner.Log().empty());
}

}  // namespace
