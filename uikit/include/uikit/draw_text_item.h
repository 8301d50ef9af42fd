// One text item a page draws itself (a row of a list it lays out in code): what it shows,
// where, and the hover, selection and visibility its page keeps for it.
#pragma once

#include <cstdint>
#include <string>

#include "kvgdi/gdiplus_types.h"

struct DrawTextItem {
    std::int32_t id = 0;
    std::wstring text;
    std::wstring secondText;
    kvgdi::Rect textRect;   // relative to the item
    kvgdi::Rect iconRect;   // relative to the item
    std::int32_t repaint = 0;
    kvgdi::Rect itemRect;   // in the page's client coordinates
    std::int32_t hover = 0;
    std::int32_t selected = 0;
    std::int32_t visible = 0;
};
