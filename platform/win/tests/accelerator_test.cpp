// Accelerator tables: virtual-key entries with exact modifiers, character entries, and
// the application table as the main window uses it in its pre-translation.
#include <gtest/gtest.h>

#include <QApplication>

#include <vector>

#include "kvwin/accel.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::RecordingWnd;
using kvwin::test::SendKey;

// A part of the player's table: T, Esc, PageDown, keypad 0 and 0, F11, the characters
// [ and ], and one Ctrl+Shift entry for the modifier rule.
const ACCEL kTable[] = {
    {FVIRTKEY, 'T', 32794},          {FVIRTKEY, VK_ESCAPE, 32776},  {FVIRTKEY, VK_NEXT, 32803},
    {FVIRTKEY, '0', 32789},          {FVIRTKEY, VK_NUMPAD0, 32789}, {FVIRTKEY, VK_F11, 32777},
    {0, '[', 32781},                 {0, ']', 32782},               {FVIRTKEY | FCONTROL | FSHIFT, 'S', 40000},
};
constexpr UINT kTableId = 213;

// A main window that offers keys to the table in force and then consumes every
// key-down, as the player's dialogs do.
class MainWnd : public RecordingWnd {
public:
    HACCEL table = nullptr;
    BOOL PreTranslateMessage(MSG* message) override {
        if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
            if (table && TranslateAccelerator(GetSafeHwnd(), table, message)) return TRUE;
            if (message->message == WM_KEYDOWN) return TRUE;
        }
        return FALSE;
    }
};

TEST(Accelerators, KeysBecomeCommandsOfTheTableInForce) {
    kvwin::RegisterAcceleratorResource(kTableId, kTable, static_cast<int>(std::size(kTable)));
    const HACCEL table = LoadAccelerators(nullptr, kTableId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAccelerators(nullptr, kTableId), table);
    EXPECT_EQ(LoadAccelerators(nullptr, 999), nullptr);
    EXPECT_FALSE(DestroyAcceleratorTable(table));   // a loaded table lives on

    MainWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"#32770", L"Karvona Player", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr));
    RecordingWnd page;
    ASSERT_TRUE(page.CreateEx(0, L"#32770", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, main.GetSafeHwnd()));
    kvwin::SetMainWindow(main.GetSafeHwnd());
    main.table = table;
    main.LogOnly({WM_COMMAND});
    page.LogOnly({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ::SetFocus(page.GetSafeHwnd());

    struct Case {
        const char* what;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {"T stops the song", Qt::Key_T, "t", Qt::NoModifier, {MAKEWPARAM(32794, 1)}},
        {"Esc", Qt::Key_Escape, "\x1b", Qt::NoModifier, {MAKEWPARAM(32776, 1)}},
        {"Page Down", Qt::Key_PageDown, "", Qt::NoModifier, {MAKEWPARAM(32803, 1)}},
        {"keypad 0", Qt::Key_0, "0", Qt::KeypadModifier, {MAKEWPARAM(32789, 1)}},
        {"shift changes the key", Qt::Key_T, "T", Qt::ShiftModifier, {}},
        {"ctrl and shift both needed", Qt::Key_S, "\x13", Qt::ControlModifier | Qt::ShiftModifier, {MAKEWPARAM(40000, 1)}},
        {"ctrl alone is not enough", Qt::Key_S, "\x13", Qt::ControlModifier, {}},
        // The character entries never fire here: the key-down is consumed before it can
        // type its character.
        {"the character [", Qt::Key_BracketLeft, "[", Qt::NoModifier, {}},
        {"a key without an entry", Qt::Key_K, "k", Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.Log().clear();
        page.Log().clear();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        SendKey(focus, QEvent::KeyPress, c.key, c.text, c.modifiers);
        SendKey(focus, QEvent::KeyRelease, c.key, c.text, c.modifiers);
        std::vector<WPARAM> commands;
        for (const auto& seen : main.Log()) commands.push_back(seen.wParam);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(page.Messages(), (std::vector<UINT>{WM_KEYUP}));
    }

    // Offered a character, a character entry answers.
    main.Log().clear();
    MSG character{page.GetSafeHwnd(), WM_CHAR, ']', 1, 0, {}};
    EXPECT_EQ(TranslateAccelerator(main.GetSafeHwnd(), table, &character), 1);
    ASSERT_EQ(main.Log().size(), 1u);
    EXPECT_EQ(main.Log()[0].wParam, MAKEWPARAM(32782, 1));

    // With no table in force (a modal page), keys do nothing.
    main.table = nullptr;
    main.Log().clear();
    SendKey(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_T, "t");
    EXPECT_TRUE(main.Log().empty());
}

TEST(Accelerators, ATableMadeFromEntriesIsItsOwn) {
    const ACCEL entries[] = {{FVIRTKEY | FALT, 'X', 7}};
    const HACCEL table = CreateAcceleratorTable(entries, 1);
    ASSERT_NE(table, nullptr);
    RecordingWnd window;
    ASSERT_TRUE(window.CreateMessageWindow(L"Target"));
    window.LogOnly({WM_COMMAND});
    window.Log().clear();
    MSG plain{window.GetSafeHwnd(), WM_KEYDOWN, 'X', 0, 0, {}};
    EXPECT_EQ(TranslateAccelerator(window.GetSafeHwnd(), table, &plain), 0);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_EQ(CreateAcceleratorTable(entries, 0), nullptr);
}

}  // namespace
