// The pointer's shape over the programs' windows: the arrow, the hand over links and the
// text beam, set while the pointer moves over an area that takes clicks.
#pragma once

#include <cstdint>

#include "kvwin/types.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// The system's shapes by their documented numbers.
inline const wchar_t* const IDC_ARROW = reinterpret_cast<const wchar_t*>(std::uintptr_t{32512});
inline const wchar_t* const IDC_IBEAM = reinterpret_cast<const wchar_t*>(std::uintptr_t{32513});
inline const wchar_t* const IDC_HAND = reinterpret_cast<const wchar_t*>(std::uintptr_t{32649});

// A system shape (instance null); null for a number the layer has no shape for.
HCURSOR LoadCursor(HINSTANCE instance, const wchar_t* name);
// Gives the window under the pointer the shape (null: none, shown as the arrow) until it
// is set again, and returns the shape set before. Only the GUI thread changes shapes.
HCURSOR SetCursor(HCURSOR cursor);
