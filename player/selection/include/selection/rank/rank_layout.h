// The rank lists' own part of their UI definition: the row geometry and colours
// ("ITEM_ATTRIBUTE"), the first row's button ("ITEM_BTN1") and the focused row's colour
// ("SITEM_ATTRIBUTE"), in design pixels scaled like the kit's elements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct RankLayout {
    int left = 0;
    int top = 0;
    int width = 800;
    int height = 0;
    int space = 0;
    std::uint32_t rowColour = 0xFF000000;
    int fontSize = 20;
    std::optional<int> maxRows;   // "MAX_ROWS" as written, when the element has it
    bool hasItemAttribute = false;
    int buttonLeft = 0;
    int buttonTop = 0;
    std::wstring buttonNormal;
    std::wstring buttonDown;
    std::wstring buttonOver;
    std::uint32_t focusColour = 0xFF000000;
    int focusFontSize = 20;

    int RowTop(int row) const { return (space + height) * row + top; }
};

// Rows a page: 1 to 5 whatever the definition asks (0 rows would divide by zero, and a
// sixth row's button would take the next-page button's id).
inline constexpr int kMaxRankRows = 5;
int ClampRankRows(int rows);

// Reads the window's rank layout from the application's UI definition; a window without
// one keeps the defaults.
RankLayout ReadRankLayout(const std::wstring& windowName, double scale);
