// The edit: typing through WM_CHAR with limits and styles, selection and navigation,
// the caret, password characters, input methods and fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QWidget>

#include <cwchar>
#include <functional>
#include <vector>

#include "kvwin/controls.h"
#include "kvgdi/gdi.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::Notices;
using kvwin::test::Panel;
using kvwin::test::RecordingWnd;
using kvwin::test::SendKey;

// An edit in a panel, with the panel's pre-translation able to consume characters.
class EditScene {
public:
    class Host : public Panel {
    public:
        // Returning nonzero consumes the message before the edit sees it; with no hook set,
        // everything passes.
        std::function<BOOL(MSG*)> preTranslate;
        BOOL PreTranslateMessage(MSG* message) override { return preTranslate ? preTranslate(message) : FALSE; }
    };
    // The style is added to the visible tab-stop style. The log is cleared last, so that notices
    // from creating and focusing the edit do not count in the tests.
    EditScene(DWORD style = 0) {
        edit.Create(WS_VISIBLE | WS_TABSTOP | style, RECT{10, 10, 210, 40}, &panel, 1050);
        edit.SetFocus();
        widget = kvwin::WidgetOf(edit.GetSafeHwnd());
        panel.Log().clear();
    }
    // Builds the Qt key code from the character: 'c' becomes Key_A + 2, '7' becomes Key_0 + 7, and
    // anything else Key_unknown. The arithmetic holds for ASCII letters and digits; the text sent
    // along carries the actual character.
    void Type(const QString& text) {
        for (QChar character : text) {
            const int key = character.isLetter() ? Qt::Key_A + (character.toUpper().unicode() - 'A')
                                                 : character.isDigit() ? Qt::Key_0 + (character.unicode() - '0') : Qt::Key_unknown;
            SendKey(widget, QEvent::KeyPress, key, QString(character));
            SendKey(widget, QEvent::KeyRelease, key, QString(character));
        }
    }
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(widget, QEvent::KeyPress, key, text, modifiers);
        SendKey(widget, QEvent::KeyRelease, key, text, modifiers);
    }
    // Declared before the edit, so the edit is destroyed first and its parent panel after it.
    Host panel;
    kvwin::Edit edit;
    QWidget* widget = nullptr;
};

TEST(Edit, TypingGoesThroughWmCharWithLimitsNumbersAndCaseRules) {
    struct Case {
        const char* what;
        DWORD style;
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
        EditScene scene(c.style);
        // A limit of 0 in the table means that the edit keeps its default.
        if (c.limit) scene.edit.SetLimitText(c.limit);
        scene.Type(c.typed);
        EXPECT_EQ(scene.edit.GetWindowText(), c.expected);
        bool sawMaxText = false;
        // The second half of a notice is its code. With a limit of 4, typing "123456" stops at
        // "1234", and the refused characters bring EN_MAXTEXT.
        for (const auto& notice : scene.panel.Notifications()) sawMaxText |= notice.second == EN_MAXTEXT;
        EXPECT_EQ(sawMaxText, c.maxText);
    }
}

TEST(Edit, CharactersConsumedBeforeTheEditAreNotTypedAndChangesAreNotified) {
    EditScene scene;
    // Only the WM_CHAR is swallowed, not the key message that precedes it, so this shows that text
    // enters the edit through WM_CHAR.
    scene.panel.preTranslate = [](MSG* message) { return message->message == WM_CHAR && message->wParam == 'x'; };
    scene.Type("axb");
    EXPECT_EQ(scene.edit.GetWindowText(), L"ab");
    Notices changes;
    for (const auto& notice : scene.panel.Notifications()) {
        // Other notices, such as EN_UPDATE, are in the log as well; of the three typed characters
        // only 'a' and 'b' may count as changes.
        if (notice.second == EN_CHANGE) changes.push_back(notice);
    }
    EXPECT_EQ(changes.size(), 2u);
    scene.panel.Log().clear();
    scene.edit.SetWindowText(L"new text");
    // Replacing the whole text gives one pair of notices, with EN_UPDATE before EN_CHANGE.
    EXPECT_EQ(scene.panel.Notifications(), (Notices{{1050, EN_UPDATE}, {1050, EN_CHANGE}}));
}

TEST(Edit, SelectionNavigationAndDeletionFollowTheEditRules) {
    EditScene scene;
    scene.edit.SetWindowText(L"voice key");
    scene.edit.SetSel(0, 5);
    int start = -1;
    int end = -1;
    scene.edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    // "voice key" has 9 characters, so End drops the selection and puts both ends at 9.
    scene.Key(Qt::Key_End);
    scene.edit.GetSel(start, end);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 9);
    scene.Key(Qt::Key_Left, {}, Qt::ShiftModifier);
    scene.Key(Qt::Key_Left, {}, Qt::ShiftModifier);
    // The two Shift+Left presses selected "ey", positions 7 to 9; one Backspace removes the whole
    // selection.
    scene.Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(scene.edit.GetWindowText(), L"voice k");
    scene.Key(Qt::Key_Home);
    // Delete carries the character 0x7F as its text, which must remove the 'v' and not be typed.
    scene.Key(Qt::Key_Delete, QString(QChar(0x7F)));
    EXPECT_EQ(scene.edit.GetWindowText(), L"oice k");
    // Losing the focus keeps the selection (it is only hidden).
    scene.edit.SetSel(1, 3);
    // A second visible popup takes the focus away from the edit.
    RecordingWnd other;
    other.CreateEx(0, L"Other", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr);
    scene.edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // The limit never cuts text that is already there.
    scene.edit.SetLimitText(2);
    EXPECT_EQ(scene.edit.GetWindowText(), L"oice k");
    EXPECT_EQ(scene.edit.GetLimitText(), 2u);
}

TEST(Edit, PasswordCaretPositionsAndCharacterFromPoint) {
    EditScene scene(ES_PASSWORD);
    EXPECT_EQ(scene.edit.GetPasswordChar(), L'*');
    scene.Type("secret");
    EXPECT_EQ(scene.edit.GetWindowText(), L"secret");
    auto* line = dynamic_cast<QLineEdit*>(scene.widget);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    POINT caretAtEnd{};
    // Typing has left the caret behind the sixth character; Home then moves it to the start for
    // the comparison.
    ASSERT_TRUE(GetCaretPos(&caretAtEnd));
    scene.Key(Qt::Key_Home);
    POINT caretAtStart{};
    ASSERT_TRUE(GetCaretPos(&caretAtStart));
    EXPECT_LT(caretAtStart.x, caretAtEnd.x);
    EXPECT_EQ(scene.edit.CharFromPos(caretAtStart), 0);
    // A point just right of the last caret position, and slightly lower, maps to 6, the length of
    // "secret".
    EXPECT_EQ(scene.edit.CharFromPos(POINT{caretAtEnd.x + 1, caretAtEnd.y + 2}), 6);
    // A password character of 0 turns the masking off, in the Qt widget too.
    scene.edit.SetPasswordChar(0);
    EXPECT_EQ(scene.edit.GetPasswordChar(), 0);
    EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
}

TEST(Edit, ComposedInputArrivesAsCharactersAndTheCompositionStaysShown) {
    EditScene scene;
    std::vector<WPARAM> characters;
    scene.panel.preTranslate = [&](MSG* message) {
        // The hook only records; its FALSE lets the characters go on to the edit, where the text
        // is checked afterwards.
        if (message->message == WM_CHAR) characters.push_back(message->wParam);
        return FALSE;
    };
    auto* line = dynamic_cast<QLineEdit*>(scene.widget);
    ASSERT_NE(line, nullptr);
    QInputMethodEvent composing(QString::fromUtf8("ge"), {});
    QApplication::sendEvent(line, &composing);
    // Text still being composed must not produce any WM_CHAR; only the commit below does, with one
    // message for each of its two characters.
    EXPECT_TRUE(characters.empty());
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("歌曲"));
    QApplication::sendEvent(line, &committed);
    EXPECT_EQ(characters, (std::vector<WPARAM>{0x6B4C, 0x66F2}));
    EXPECT_EQ(scene.edit.GetWindowText(), L"歌曲");
}

// The 15-pixel font the lobby gives its two edits, made by the drawing layer.
TEST(Edit, TakesTheFontOfWmSetFont) {
    LOGFONTW description{};
    // A negative height asks for the character height itself, without the cell's extra leading,
    // hence the 31 pixels expected below.
    description.lfHeight = -31;
    wcscpy(description.lfFaceName, L"微软雅黑");
    const HFONT font = CreateFontIndirect(&description);
    ASSERT_NE(font, nullptr);
    {
        // The inner scope destroys the edit before the font is deleted, so no window still uses
        // the font at that point.
        EditScene scene;
        scene.edit.SetFont(font);
        EXPECT_EQ(scene.edit.GetFont(), font);
        EXPECT_EQ(QFontInfo(scene.widget->font()).pixelSize(), 31);
    }
    DeleteObject(font);
}

}  // namespace
