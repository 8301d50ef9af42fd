// Qt keys and virtual keys, both ways, and the characters of virtual keys on a US
// layout (for key messages that were posted, not typed).
#pragma once

#include <Qt>

#include "kvwin/types.h"

namespace kvwin::detail {

// The virtual key of a Qt key; 0 when there is none.
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// Arrows, Insert, Delete, Home, End and the page keys outside the keypad, keypad Enter.
bool IsExtendedKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key of a virtual key; 0 when there is none.
int QtKeyFromVirtualKey(UINT virtualKey);
// The character a virtual key types with these modifiers; 0 when it types none.
wchar_t CharacterOfVirtualKey(UINT virtualKey, bool shift, bool control);

}  // namespace kvwin::detail
