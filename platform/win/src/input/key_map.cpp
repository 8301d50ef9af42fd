/*
 * Maps keys by arithmetic where the two numberings run in parallel (letters, digits, function
 * keys) and through small tables, searched from the front, for the rest. The tables are constant
 * and the functions keep no state, so calls need no order. A key event goes through
 * VirtualKeyFromQt and IsExtendedKey to become a key message, while CharacterOfVirtualKey gives
 * TranslateMessage the character of a key-down that did not come from typing. In both directions
 * and for characters, 0 means there is no match.
 */
#include "input/key_map.h"

#include "kvwin/keys.h"

namespace kvwin::detail {

namespace {

struct KeyPair {
    int qtKey;
    UINT virtualKey;
};

// Keys whose virtual key does not follow from their Qt key by arithmetic. Shifted
// symbols name the key that types them on a US layout.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},      {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},         {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},         {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},         {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},         {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},             {Qt::Key_Home, VK_HOME},         {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},               {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},      {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN},           {Qt::Key_Menu, VK_APPS},         {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},   {Qt::Key_Back, VK_BROWSER_BACK},
    {Qt::Key_Exclam, '1'},             {Qt::Key_At, '2'},               {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},             {Qt::Key_Percent, '5'},          {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},          {Qt::Key_Asterisk, '8'},         {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, VK_OEM_1},     {Qt::Key_Colon, VK_OEM_1},       {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},       {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},     {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},  {Qt::Key_Slash, VK_OEM_2},       {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},     {Qt::Key_AsciiTilde, VK_OEM_3},  {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},     {Qt::Key_Backslash, VK_OEM_5},   {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},  {Qt::Key_BraceRight, VK_OEM_6},  {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Keypad keys with Num Lock on.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// Unshifted and shifted characters of the digit row and the punctuation keys (US).
struct KeyCharacters {
    UINT virtualKey;
    wchar_t plain;
    wchar_t shifted;
};

// Shift makes no difference for Space and the keypad operators, so both columns hold the same
// character. Letters, numpad digits and control characters are not listed because
// CharacterOfVirtualKey computes them or picks them in its switch.
constexpr KeyCharacters kCharacters[] = {
    {'1', L'1', L'!'},          {'2', L'2', L'@'},          {'3', L'3', L'#'},          {'4', L'4', L'$'},
    {'5', L'5', L'%'},          {'6', L'6', L'^'},          {'7', L'7', L'&'},          {'8', L'8', L'*'},
    {'9', L'9', L'('},          {'0', L'0', L')'},          {VK_OEM_1, L';', L':'},     {VK_OEM_PLUS, L'=', L'+'},
    {VK_OEM_COMMA, L',', L'<'}, {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},
    {VK_OEM_3, L'`', L'~'},     {VK_OEM_4, L'[', L'{'},     {VK_OEM_5, L'\\', L'|'},    {VK_OEM_6, L']', L'}'},
    {VK_OEM_7, L'\'', L'"'},    {VK_SPACE, L' ', L' '},     {VK_MULTIPLY, L'*', L'*'},  {VK_ADD, L'+', L'+'},
    {VK_SUBTRACT, L'-', L'-'},  {VK_DECIMAL, L'.', L'.'},   {VK_DIVIDE, L'/', L'/'},
};

}  // namespace

// The keypad flag decides between keys with the same Qt code: Key_5 gives '5' from the digit row
// and VK_NUMPAD5 from the keypad, Key_Asterisk gives '8' or VK_MULTIPLY.
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<UINT>(qtKey);   // 'A'..'Z'
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(qtKey - Qt::Key_0) : static_cast<UINT>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    // Has to come before kKeys, which also lists these symbols and would give the main-block key.
    // Keypad keys not found here, such as Home with Num Lock off, fall through to kKeys.
    if (keypad) {
        for (const KeyPair& pair : kKeypadKeys) {
            if (pair.qtKey == qtKey) return pair.virtualKey;
        }
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.qtKey == qtKey) return pair.virtualKey;
    }
    return 0;
}

bool IsExtendedKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Key_Enter is the keypad's Enter, the main one being Key_Return, and shares VK_RETURN with
    // it; the extended bit tells them apart. Tested before the keypad branch, which would answer
    // false for it.
    if (qtKey == Qt::Key_Enter) return true;
    // Keypad navigation keys share their virtual keys with the separate block, so false here is
    // what marks Home as coming from the keypad.
    if (modifiers & Qt::KeypadModifier) return qtKey == Qt::Key_Slash;
    switch (qtKey) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_NumLock:
    case Qt::Key_Print:
        return true;
    default:
        return false;
    }
}

int QtKeyFromVirtualKey(UINT virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<int>(virtualKey);
    // Digits return here, before kKeys, where '1' would be found as Key_Exclam.
    if (virtualKey >= '0' && virtualKey <= '9') return static_cast<int>(virtualKey);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(virtualKey - VK_NUMPAD0);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 23) return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    // Table order matters: VK_TAB gives Key_Tab, not Key_Backtab, and VK_RETURN gives Key_Return,
    // not Key_Enter, so a new pair for a shared virtual key belongs after the existing one.
    for (const KeyPair& pair : kKeys) {
        // The first pair of a virtual key is its unshifted Qt key.
        if (pair.virtualKey == virtualKey) return pair.qtKey;
    }
    return 0;
}

wchar_t CharacterOfVirtualKey(UINT virtualKey, bool shift, bool control) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) return static_cast<wchar_t>(virtualKey - 'A' + 1);   // Ctrl+A is 1
        return static_cast<wchar_t>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    // Ctrl with anything but a letter types nothing here; tested before the switch, so Ctrl+Return
    // gives 0, not a carriage return.
    if (control) return 0;
    switch (virtualKey) {
    case VK_BACK:
        return L'\b';
    case VK_TAB:
        return L'\t';
    case VK_RETURN:
        return L'\r';
    case VK_ESCAPE:
        return 0x1B;
    default:
        break;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return static_cast<wchar_t>(L'0' + (virtualKey - VK_NUMPAD0));
    for (const KeyCharacters& characters : kCharacters) {
        if (characters.virtualKey == virtualKey) return shift ? characters.shifted : characters.plain;
    }
    return 0;
}

}  // namespace kvwin::detail
