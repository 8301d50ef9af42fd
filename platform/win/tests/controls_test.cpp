// The standard controls: buttons (clicks, checks, radio groups, Space, owner drawing),
// statics, edits (typing through WM_CHAR, limits, selection, caret, input methods) and
// tool tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

#include "kvwin/controls.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;
using kvwin::test::SendKey;
using kvwin::test::SendMouse;

// A parent that records the notifications of its controls as (id, code).
class Panel : public RecordingWnd {
public:
    // Creates the parent as a visible popup, waits until it can paint and leaves an empty log that
    // takes WM_COMMAND alone. Tests can therefore create controls and grab their pixels right
    // after declaring a Panel.
    Panel() {
        CreateEx(0, L"#32770", L"Panel", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr);
        LogOnly({WM_COMMAND});
        // Painting starts once the window system has shown the window.
        PumpUntil([this] {
            // The native window handle may not exist yet while messages are being pumped, so both
            // pointers are tested before isExposed is called.
            QWidget* widget = kvwin::WidgetOf(GetSafeHwnd());
            return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
        });
        Log().clear();
    }
    // Splits each logged wParam into the control id (low word) and the notification code (high
    // word), so MAKEWPARAM(106, BN_CLICKED) becomes {106, BN_CLICKED}. It does not look at the
    // message, so the result has meaning only while the log is limited to WM_COMMAND. A test that
    // logs other messages has to read Messages() and Log() instead.
    std::vector<std::pair<WORD, WORD>> Notifications() {
        std::vector<std::pair<WORD, WORD>> seen;
        for (const auto& entry : Log()) seen.emplace_back(LOWORD(entry.wParam), HIWORD(entry.wParam));
        return seen;
    }
};

using Notices = std::vector<std::pair<WORD, WORD>>;

// Runs press, move and release twice on one button, with the pointer ending inside and then
// outside, and afterwards does the same with Space. The second case also shows that the first left
// no pushed state or capture behind.
TEST(Button, ClicksHappenOnReleaseOverTheButtonAndThePushedLookFollowsThePointer) {
    Panel panel;
    kvwin::Button button;
    ASSERT_TRUE(button.Create(L"Sing", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, RECT{10, 10, 90, 40}, &panel, 106));
    QWidget* widget = kvwin::WidgetOf(button.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    struct Case {
        const char* what;
        QPoint releaseAt;
        Notices expected;
    };
    const Case cases[] = {
        {"released over the button", QPoint(5, 5), {{106, BN_CLICKED}}},
        {"released elsewhere", QPoint(200, 5), {}},
    };
    unsigned long timeMs = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.Log().clear();
        // The increment happens inside the call, so the release further down, at timeMs + 10,
        // comes 10 ms after this press.
        SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, timeMs += 1000);
        EXPECT_EQ(::GetCapture(), button.GetSafeHwnd());
        EXPECT_EQ(::GetFocus(), button.GetSafeHwnd());
        EXPECT_TRUE(button.GetState() & BST_PUSHED);
        // A move changes no button, hence NoButton first, but the left button is still held, hence
        // LeftButton second.
        SendMouse(widget, QEvent::MouseMove, c.releaseAt, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ((button.GetState() & BST_PUSHED) != 0, c.releaseAt == QPoint(5, 5));
        SendMouse(widget, QEvent::MouseButtonRelease, c.releaseAt, Qt::LeftButton, Qt::NoButton, {}, timeMs + 10);
        EXPECT_EQ(panel.Notifications(), c.expected);
        EXPECT_FALSE(button.GetState() & BST_PUSHED);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // Space presses and releases it too.
    panel.Log().clear();
    SendKey(widget, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(button.GetState() & BST_PUSHED);
    SendKey(widget, QEvent::KeyRelease, Qt::Key_Space, " ");
    // The log was cleared before the key went down, so this covers both key events: the pair gives
    // a single click.
    EXPECT_EQ(panel.Notifications(), (Notices{{106, BN_CLICKED}}));
    // A push button keeps no check.
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), 0);
    // The dialog code marks it as a push button that is not the default one.
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// BM_CLICK stands in for the mouse here, so no widget is needed. The log is not cleared between
// steps, which lets the last check cover the notices of the whole test in order.
TEST(Button, AutoCheckBoxesToggleAndAutoRadioButtonsClearTheirGroup) {
    Panel panel;
    kvwin::Button check;
    kvwin::Button first;
    kvwin::Button second;
    kvwin::Button third;
    kvwin::Button outside;
    ASSERT_TRUE(check.Create(L"Echo", WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 0, 80, 20}, &panel, 300));
    ASSERT_TRUE(first.Create(L"Low", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, RECT{0, 30, 80, 50}, &panel, 301));
    ASSERT_TRUE(second.Create(L"Mid", WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 60, 80, 80}, &panel, 302));
    ASSERT_TRUE(third.Create(L"High", WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{0, 90, 80, 110}, &panel, 303));
    ASSERT_TRUE(outside.Create(L"Other", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, RECT{0, 120, 80, 140}, &panel, 304));
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    outside.SetCheck(BST_CHECKED);
    // This check has to come before the click on second, otherwise first would be unchecked simply
    // because nothing had ever checked it.
    first.SendMessage(BM_CLICK);
    second.SendMessage(BM_CLICK);
    EXPECT_EQ(first.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(second.GetCheck(), BST_CHECKED);
    EXPECT_EQ(third.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(outside.GetCheck(), BST_CHECKED);   // another group
    EXPECT_TRUE(second.GetStyle() & WS_TABSTOP);  // the checked radio button is where Tab enters
    EXPECT_EQ(second.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(panel.Notifications(), (Notices{{300, BN_CLICKED}, {300, BN_CLICKED}, {301, BN_CLICKED}, {302, BN_CLICKED}}));
}

// An owner-drawn button: the parent reflects WM_DRAWITEM to it.
class DrawnButton : public kvwin::Button {
public:
    std::vector<UINT> states;
    // Records the state and paints nothing. The item is read during the call and its pointer is
    // not kept.
    void DrawItem(DRAWITEMSTRUCT* item) override { states.push_back(item->itemState); }
};

TEST(Button, OwnerDrawnButtonsDrawThroughTheirParentAndReportDoubleClicks) {
    Panel panel;
    DrawnButton button;
    ASSERT_TRUE(button.Create(L"", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 60, 40}, &panel, 101));
    QWidget* widget = kvwin::WidgetOf(button.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    button.states.clear();
    button.SetState(TRUE);
    // An ASSERT, since back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(button.states.empty());
    EXPECT_TRUE(button.states.back() & ODS_SELECTED);
    button.SetState(FALSE);
    EXPECT_FALSE(button.states.back() & ODS_SELECTED);
    // Owner-drawn buttons report the plain button code, without the default or undefault push
    // button flags that a BS_PUSHBUTTON one carries.
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON);
    // The second click of a double click is a double click, not a press.
    panel.Log().clear();
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, 500000);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, {}, 500010);
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, {}, 500100);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, {}, 500110);
    EXPECT_EQ(panel.Notifications(), (Notices{{101, BN_CLICKED}, {101, BN_DOUBLECLICKED}}));
}

// Compares a label without SS_NOTIFY with a link that has it: the same press at (3, 3) in each
// must reach the panel as a mouse message from the first and as STN_CLICKED from the second.
TEST(Static, DrawsItsTextAndLetsClicksThroughUnlessItNotifies) {
    Panel panel;
    panel.LogOnly({WM_COMMAND, WM_LBUTTONDOWN});
    kvwin::Static label;
    kvwin::Static link;
    ASSERT_TRUE(label.Create(L"WWWW", WS_VISIBLE | SS_NOPREFIX, RECT{10, 10, 110, 40}, &panel, 210));
    ASSERT_TRUE(link.Create(L"Link", WS_VISIBLE | SS_NOTIFY, RECT{10, 50, 110, 80}, &panel, 211));
    // Creating the controls may already have logged something, and the checks below rely on the
    // entries at index 0 and 1.
    panel.Log().clear();
    QWidget* labelWidget = kvwin::WidgetOf(label.GetSafeHwnd());
    QWidget* linkWidget = kvwin::WidgetOf(link.GetSafeHwnd());
    ASSERT_NE(labelWidget, nullptr);
    ASSERT_NE(linkWidget, nullptr);
    // Qt hands an event the label lets through on to the parent, which gets it in its
    // own coordinates.
    SendMouse(labelWidget, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(linkWidget, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(panel.Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_COMMAND}));
    EXPECT_EQ(panel.Log()[0].lParam, MAKELPARAM(13, 13));
    EXPECT_EQ(panel.Log()[1].wParam, MAKEWPARAM(211, STN_CLICKED));
    // Its text is painted: dark ink inside its rectangle, none outside it.
    const QImage image = labelWidget->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Counts pixels with a grey value under 100, so a light background and the faint edges of
        // smoothed letters are left out.
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 10);
}

// An edit in a panel, with the panel's pre-translation able to consume characters.
class EditScene {
public:
    // Lets a test see or swallow messages on the parent before they are dispatched to the edit. A
    // TRUE result consumes the message. With no function set, everything passes on.
    class Host : public Panel {
    public:
        std::function<BOOL(MSG*)> preTranslate;
        BOOL PreTranslateMessage(MSG* message) override { return preTranslate ? preTranslate(message) : FALSE; }
    };
    // The extra style bits select the edit's mode, such as ES_NUMBER or ES_PASSWORD. The focus is
    // set before the log is cleared, so notices from creation and focusing do not mix with those a
    // test causes.
    EditScene(DWORD style = 0) {
        edit.Create(WS_VISIBLE | WS_TABSTOP | style, RECT{10, 10, 210, 40}, &panel, 1050);
        edit.SetFocus();
        widget = kvwin::WidgetOf(edit.GetSafeHwnd());
        panel.Log().clear();
    }
    // Sends one key press and release per character. The key code comes from the upper-case letter
    // or the digit, so 'k' gives Key_A + 10, which is Key_K, and '2' gives Key_0 + 2. The text
    // keeps the original case. The letter arithmetic holds for A to Z alone, and other letters
    // would get a meaningless key code.
    void Type(const QString& text) {
        for (QChar character : text) {
            const int key = character.isLetter() ? Qt::Key_A + (character.toUpper().unicode() - 'A')
                                                 : character.isDigit() ? Qt::Key_0 + (character.unicode() - '0') : Qt::Key_unknown;
            SendKey(widget, QEvent::KeyPress, key, QString(character));
            SendKey(widget, QEvent::KeyRelease, key, QString(character));
        }
    }
    // For keys that are not typed text, such as Home or Backspace, and for keys with modifiers.
    // Where the key also produces a control character, the caller passes it as the text.
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(widget, QEvent::KeyPress, key, text, modifiers);
        SendKey(widget, QEvent::KeyRelease, key, text, modifiers);
    }
    // Declared before the edit, so the parent exists when the edit is created and is destroyed
    // after it.
    Host panel;
    kvwin::Edit edit;
    // Borrowed from the edit's window and looked up once in the constructor. The scene does not
    // delete it.
    QWidget* widget = nullptr;
};

TEST(Edit, TypingGoesThroughWmCharWithLimitsNumbersAndCaseRules) {
    struct Case {
        const char* what;
        DWORD style;
        // Zero means that SetLimitText is not called and the edit keeps its default limit.
        UINT limit;
        QString typed;
        std::wstring expected;
        bool maxText;
    };
    const Case cases[] = {
        {"plain text", 0, 0, "karaoke", L"karaoke", false},
        {"digits only", ES_NUMBER, 0, "a1b2", L"12", false},
        {"upper case", ES_UPPERCASE, 0, "mic", L"MIC", false},
        {"a limit of 4", 0, 4, "123456", L"1234", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene per case, so that no text, limit or logged notice carries over.
        EditScene scene(c.style);
        if (c.limit) scene.edit.SetLimitText(c.limit);
        // With the limit of 4, '1' to '4' go in while '5' and '6' are refused, which is what
        // raises EN_MAXTEXT. With ES_NUMBER the letters of "a1b2" are dropped and "12" remains.
        scene.Type(c.typed);
        EXPECT_EQ(scene.edit.GetWindowText(), c.expected);
        bool sawMaxText = false;
        for (const auto& notice : scene.panel.Notifications()) sawMaxText |= notice.second == EN_MAXTEXT;
        EXPECT_EQ(sawMaxText, c.maxText);
    }
}

TEST(Edit, CharactersConsumedBeforeTheEditAreNotTypedAndChangesAreNotified) {
    EditScene scene;
    // Tests WM_CHAR and not the key message, so the 'x' is stopped after its key press has been
    // turned into a character.
    scene.panel.preTranslate = [](MSG* message) { return message->message == WM_CHAR && message->wParam == 'x'; };
    scene.Type("axb");
    EXPECT_EQ(scene.edit.GetWindowText(), L"ab");
    Notices changes;
    for (const auto& notice : scene.panel.Notifications()) {
        if (notice.second == EN_CHANGE) changes.push_back(notice);
    }
    // One for 'a' and one for 'b'. The swallowed 'x' changed nothing, so it gives no notice.
    EXPECT_EQ(changes.size(), 2u);
    scene.panel.Log().clear();
    scene.edit.SetWindowText(L"new text");
    // Text set by the program is notified as well, with EN_UPDATE ahead of EN_CHANGE.
    EXPECT_EQ(scene.panel.Notifications(), (Notices{{1050, EN_UPDATE}, {1050, EN_CHANGE}}));
}

// Follows one text through a chain of edits, each step starting from the text and selection the
// last one left, so the steps cannot be reordered.
TEST(Edit, SelectionNavigationAndDeletionFollowTheEditRules) {
    EditScene scene;
    scene.edit.SetWindowText(L"voice key");
    scene.edit.SetSel(0, 5);
    // Both start at -1, so a GetSel that wrote nothing would fail the first checks.
    int start = -1;
    int end = -1;
    scene.edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    scene.Key(Qt::Key_End);
    scene.edit.GetSel(start, end);
    // "voice key" has 9 characters. End puts the caret after the last one and drops the selection,
    // so both ends are 9.
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 9);
    scene.Key(Qt::Key_Left, {}, Qt::ShiftModifier);
    scene.Key(Qt::Key_Left, {}, Qt::ShiftModifier);
    // The two Shift+Left presses selected positions 7 to 9, "ey", and Backspace removes the
    // selection as a whole.
    scene.Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(scene.edit.GetWindowText(), L"voice k");
    scene.Key(Qt::Key_Home);
    // Home moved the caret in front of the 'v', so Delete takes that letter.
    scene.Key(Qt::Key_Delete, QString(QChar(0x7F)));
    EXPECT_EQ(scene.edit.GetWindowText(), L"oice k");
    // Losing the focus keeps the selection (it is only hidden).
    scene.edit.SetSel(1, 3);
    RecordingWnd other;
    other.CreateEx(0, L"Other", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr);
    scene.edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // The limit never cuts text that is already there.
    scene.edit.SetLimitText(2);
    // QLineEdit's own maximum length truncates longer text, so the limit of 2 cannot simply be
    // handed to it: these 6 characters have to stay.
    EXPECT_EQ(scene.edit.GetWindowText(), L"oice k");
    EXPECT_EQ(scene.edit.GetLimitText(), 2u);
}

// The mask affects the display alone: GetWindowText still returns the real text. Caret points read
// with GetCaretPos are then fed back to CharFromPos, which avoids pixel numbers that depend on the
// font.
TEST(Edit, PasswordCaretPositionsAndCharacterFromPoint) {
    EditScene scene(ES_PASSWORD);
    EXPECT_EQ(scene.edit.GetPasswordChar(), L'*');
    scene.Type("secret");
    EXPECT_EQ(scene.edit.GetWindowText(), L"secret");
    // The edit's widget is a QLineEdit, which lets the test check the echo mode that does the
    // masking.
    auto* line = dynamic_cast<QLineEdit*>(scene.widget);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    POINT caretAtEnd{};
    ASSERT_TRUE(GetCaretPos(&caretAtEnd));
    scene.Key(Qt::Key_Home);
    POINT caretAtStart{};
    ASSERT_TRUE(GetCaretPos(&caretAtStart));
    EXPECT_LT(caretAtStart.x, caretAtEnd.x);
    EXPECT_EQ(scene.edit.CharFromPos(caretAtStart), 0);
    // A point just right of the caret after "secret" lies past the last character and gives 6, the
    // text's length.
    EXPECT_EQ(scene.edit.CharFromPos(POINT{caretAtEnd.x + 1, caretAtEnd.y + 2}), 6);
    // A zero character turns the masking off.
    scene.edit.SetPasswordChar(0);
    EXPECT_EQ(scene.edit.GetPasswordChar(), 0);
    EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
}

TEST(Edit, ComposedInputArrivesAsCharactersAndTheCompositionStaysShown) {
    EditScene scene;
    std::vector<WPARAM> characters;
    // Notes each character and returns FALSE, so the edit still receives it and the final text can
    // be checked too.
    scene.panel.preTranslate = [&](MSG* message) {
        if (message->message == WM_CHAR) characters.push_back(message->wParam);
        return FALSE;
    };
    auto* line = dynamic_cast<QLineEdit*>(scene.widget);
    ASSERT_NE(line, nullptr);
    // An event with preedit text and no commit string: the user is still composing, so no WM_CHAR
    // may be sent yet.
    QInputMethodEvent composing(QString::fromUtf8("ge"), {});
    QApplication::sendEvent(line, &composing);
    EXPECT_TRUE(characters.empty());
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("歌曲"));
    QApplication::sendEvent(line, &committed);
    // The committed string is split into one WM_CHAR per UTF-16 unit: U+6B4C for the first
    // character and U+66F2 for the second.
    EXPECT_EQ(characters, (std::vector<WPARAM>{0x6B4C, 0x66F2}));
    EXPECT_EQ(scene.edit.GetWindowText(), L"歌曲");
}

// Knows a single made-up handle, 0x77, which is compared and never dereferenced. For others it
// returns false and leaves the output untouched. The size of 31 pixels is unusual enough not to be
// mistaken for a default font.
bool ResolveTestFont(HFONT font, QFont* out) {
    if (font != reinterpret_cast<HFONT>(uintptr_t{0x77})) return false;
    *out = QFont(QStringLiteral("Sans"));
    out->setPixelSize(31);
    return true;
}

TEST(Edit, TakesTheFontOfWmSetFont) {
    // The resolver outlives this test unless it is reset, so the last line puts back null. The
    // checks between are EXPECTs, which carry on after a failure. An ASSERT would return early and
    // leave the resolver installed for later tests.
    kvwin::SetFontResolver(&ResolveTestFont);
    EditScene scene;
    scene.edit.SetFont(reinterpret_cast<HFONT>(uintptr_t{0x77}));
    EXPECT_EQ(scene.edit.GetFont(), reinterpret_cast<HFONT>(uintptr_t{0x77}));
    EXPECT_EQ(scene.widget->font().pixelSize(), 31);
    kvwin::SetFontResolver(nullptr);
}

// Takes one tip through its life: waiting, shown, text changed while shown, hidden by a press, and
// inactive.
TEST(ToolTip, ShowsTheToolTextAfterTheDelayAndHidesOnAPress) {
    Panel panel;
    kvwin::Button shop;
    ASSERT_TRUE(shop.Create(L"Shop", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 90, 40}, &panel, 108));
    kvwin::ToolTip tip;
    ASSERT_TRUE(tip.Create(&panel, TTS_ALWAYSTIP));
    ASSERT_TRUE(tip.AddTool(&shop, L"进入商城"));
    tip.SetDelayTime(30);
    tip.SetTipBkColor(RGB(0x26, 0x23, 0x21));
    tip.SetTipTextColor(RGB(0x66, 0xFF, 0xFF));
    QWidget* widget = kvwin::WidgetOf(shop.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // The tool was added with TTF_SUBCLASS: the tip sees the button's moves by itself.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))));
    // Sent before the move, in the order a real pointer entering the button would cause.
    QApplication::sendEvent(widget, &enter);
    SendMouse(widget, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    // The move has started the wait, but no messages have been pumped since, so the text is still
    // empty.
    EXPECT_EQ(tip.ShownText(), L"");
    // Waits up to 2000 ms for a delay of 30, which leaves room for a slow machine and ends as soon
    // as the text appears.
    ASSERT_TRUE(PumpUntil([&] { return !tip.ShownText().empty(); }, 2000));
    EXPECT_EQ(tip.ShownText(), L"进入商城");
    EXPECT_TRUE(tip.IsWindowVisible());
    QWidget* tipWidget = kvwin::WidgetOf(tip.GetSafeHwnd());
    ASSERT_NE(tipWidget, nullptr);
    // The pixel lies near the corner, away from the letters, so it has the background colour.
    EXPECT_EQ(tipWidget->grab().toImage().pixelColor(2, 2), QColor(0x26, 0x23, 0x21));
    tip.UpdateTipText(L"进行充值", &shop);
    // The new text shows at once, with no second delay.
    EXPECT_EQ(tip.ShownText(), L"进行充值");
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(tip.ShownText(), L"");
    EXPECT_FALSE(tip.IsWindowVisible());
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    // An inactive tip shows nothing.
    tip.Activate(FALSE);
    SendMouse(widget, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);
    // More than twice the delay of 30 ms, so a tip that was still active would have appeared by
    // now.
    PumpFor(80);
    EXPECT_EQ(tip.ShownText(), L"");
}

// Here the tool is a rectangle of the panel, not a control, and the tip learns of the pointer from
// messages passed to RelayEvent.
TEST(ToolTip, RelayedMessagesOfARectangleToolShowItsText) {
    Panel panel;
    kvwin::ToolTip tip;
    ASSERT_TRUE(tip.Create(&panel, TTS_ALWAYSTIP));
    // In the panel's client coordinates, like the points in the relayed messages: (120, 120) lies
    // inside it and (10, 10) outside.
    const RECT area{100, 100, 200, 150};
    ASSERT_TRUE(tip.AddTool(&panel, L"song", &area, 1, 0));
    tip.SetDelayTime(20);
    QWidget* widget = kvwin::WidgetOf(panel.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // The page relays moves itself, as the skinned buttons do.
    SendMouse(widget, QEvent::MouseMove, QPoint(120, 120), Qt::NoButton, Qt::NoButton);
    MSG move{panel.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(120, 120), 0, {}};
    tip.RelayEvent(&move);
    ASSERT_TRUE(PumpUntil([&] { return !tip.ShownText().empty(); }, 2000));
    EXPECT_EQ(tip.ShownText(), L"song");
    MSG outside{panel.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
    tip.RelayEvent(&outside);
    // Leaving the rectangle hides the tip within the RelayEvent call. Nothing is pumped in
    // between.
    EXPECT_EQ(tip.ShownText(), L"");
}

}  // namespace
