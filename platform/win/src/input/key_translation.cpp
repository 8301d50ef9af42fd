// Qt key and input-method events as queued key messages, the character step
// (TranslateMessage) and key states.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <string>

#include "bridge/event_translation.h"
#include "bridge/input_state.h"
#include "bridge/widget_host.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "input/key_map.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"

namespace kvwin::detail {

namespace {

// X11 key codes are the kernel's codes plus 8, and those follow the PC scan codes of
// the main block; elsewhere (offscreen) there is none.
LPARAM ScanCode(const QKeyEvent* event) {
    const quint32 native = event->nativeScanCode();
    return native >= 8 && native < 8 + 0x80 ? static_cast<LPARAM>(native - 8) : 0;
}

bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam && a.time == b.time;
}

void DeliverCharacters(ThreadContext& context, HWND hwnd, const QString& text, LPARAM lParam) {
    for (char32_t character : text.toUcs4()) {
        MSG message = MakeQueuedMessage(hwnd, WM_CHAR, character, lParam);
        DeliverQueuedMessage(context, message);
    }
}

}  // namespace

bool TranslateKey(HostWidget& host, QKeyEvent* event) {
    event->accept();
    if (!host.Widget()->isEnabled()) return true;
    ThreadContext& context = ThreadContext::Current();
    InputState& input = context.Input();
    const bool press = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    input.modifiers = modifiers;
    // X11 repeats a held key as release-press pairs; Windows sends no key-up until the key
    // is let go, and windows that wait for the key-up (a page's busy flag) rely on that.
    if (!press && event->isAutoRepeat()) return true;
    const UINT virtualKey = VirtualKeyFromQt(event->key(), modifiers);
    if (virtualKey == 0) {
        // A key without a virtual key (a layout's own symbol) still types its text.
        if (press) DeliverCharacters(context, host.Handle(), event->text(), 1);
        return true;
    }
    if (press) {
        input.keysDown.set(virtualKey);
    } else {
        input.keysDown.reset(virtualKey);
    }
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const bool system = alt || virtualKey == VK_MENU || virtualKey == VK_F10;
    const UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (ScanCode(event) << 16);
    if (IsExtendedKey(event->key(), modifiers)) lParam |= KF_EXTENDED_BIT;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (!press) {
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    } else if (event->isAutoRepeat()) {
        lParam |= KF_REPEAT_BIT;
    }
    MSG queued = MakeQueuedMessage(host.Handle(), message, virtualKey, lParam);
    if (press) {
        input.typedKey = queued;
        // Delete types nothing on Windows, whatever text the platform gives it.
        input.typedText = virtualKey == VK_DELETE ? QString() : event->text();
    }
    DeliverQueuedMessage(context, queued);
    input.typedKey = MSG{};
    input.typedText.clear();
    return true;
}

bool TranslateInputMethod(HostWidget& host, QInputMethodEvent* event) {
    event->accept();
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        host.BaseInputMethod(event);
        return true;
    }
    // Composed text arrives as characters, each offered to the pre-translation walk
    // and to the window like typed ones; the composition still in progress goes on.
    const HWND hwnd = host.Handle();
    DeliverCharacters(ThreadContext::Current(), hwnd, commit, 1);
    if (HostOf(hwnd) == &host) {
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        host.BaseInputMethod(&preedit);
    }
    return true;
}

void FlushTranslatedCharacters(ThreadContext& context) {
    InputState& input = context.Input();
    while (!input.pendingChars.empty()) {
        MSG character = input.pendingChars.front();
        input.pendingChars.erase(input.pendingChars.begin());
        DeliverQueuedMessage(context, character);
    }
}

}  // namespace kvwin::detail

using kvwin::detail::InputState;
using kvwin::detail::ThreadContext;

BOOL TranslateMessage(const MSG* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
    InputState& input = ThreadContext::Current().Input();
    std::u32string characters;
    if (kvwin::detail::SameMessage(input.typedKey, *message)) {
        for (char32_t character : input.typedText.toUcs4()) characters.push_back(character);
        input.typedKey = MSG{};   // translated once
    } else {
        // A key-down that was posted or made up: its character on a US layout.
        const wchar_t character = kvwin::detail::CharacterOfVirtualKey(
            static_cast<UINT>(message->wParam), (input.modifiers & Qt::ShiftModifier) != 0,
            (input.modifiers & Qt::ControlModifier) != 0);
        if (character) characters.push_back(static_cast<char32_t>(character));
    }
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char32_t character : characters) {
        input.pendingChars.push_back(MSG{message->hwnd, charMessage, character, message->lParam, message->time, message->pt});
    }
    return characters.empty() ? FALSE : TRUE;
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message) return 0;
    return kvwin::detail::DispatchToWindow(ThreadContext::Current(), message->hwnd, message->message, message->wParam,
                                           message->lParam);
}

short GetKeyState(int virtualKey) {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    if (!context || virtualKey < 0 || virtualKey > 255) return 0;
    const InputState& input = context->Input();
    bool down;
    switch (virtualKey) {
    case VK_SHIFT:
        down = input.modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = input.modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = input.modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::MiddleButton;
        break;
    default:
        down = input.keysDown.test(static_cast<size_t>(virtualKey));
        break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }
