// The font every skinned button made from the definition draws its caption with: the
// application's font family at the program's size, made on the first request and kept
// until the process ends.
#pragma once

#include "kvgdi/font.h"

// Never null; a family that cannot be made leaves the font unavailable (it draws nothing).
kvgdi::Font* GetDefaultSkinFont();
