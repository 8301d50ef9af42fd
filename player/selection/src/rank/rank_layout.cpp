/*
 * Reads the look of a ranking list from the window's UI definition: row geometry, button images,
 * colours and font sizes. ReadRankLayout walks the elements once and fills a RankLayout by tag, so
 * a later element with the same tag overwrites an earlier one.
 */
#include "selection/rank/rank_layout.h"

#include <algorithm>

#include "uikit/kit_context.h"
#include "uikit/ui_definition.h"

namespace {

// Packs the colour as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 give 0xFFFF8000.
// Clamping keeps a value such as 300 from spilling into the next channel.
std::uint32_t Opaque(const UIElement& element) {
    const auto channel = [&](const wchar_t* name) { return std::uint32_t(std::clamp(element.Number(name), 0, 255)); };
    return 0xFF000000u + channel(L"RED") * 65536u + channel(L"GREEN") * 256u + channel(L"BLUE");
}

// The fraction is cut off, not rounded: 25 at scale 0.75 gives 18.
int Scaled(const UIElement& element, const wchar_t* name, double scale) { return int(element.Number(name) * scale); }

}  // namespace

int ClampRankRows(int rows) { return std::clamp(rows, 1, kMaxRankRows); }

RankLayout ReadRankLayout(const std::wstring& windowName, double scale) {
    RankLayout layout;
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    const UIDefinitionTable::Definition* elements = table != nullptr ? table->Find(windowName) : nullptr;
    // Without a table or a definition the caller gets the default layout.
    if (elements == nullptr) return layout;
    for (const UIElement& element : *elements) {
        if (element.tag == L"ITEM_ATTRIBUTE") {
            layout.hasItemAttribute = true;
            layout.left = Scaled(element, L"LEFT", scale);
            layout.top = Scaled(element, L"TOP", scale);
            layout.width = Scaled(element, L"WIDTH", scale);
            layout.height = Scaled(element, L"HEIGHT", scale);
            layout.space = Scaled(element, L"SPACE", scale);
            layout.rowColour = Opaque(element);
            layout.fontSize = Scaled(element, L"SIZEFONT", scale);
            // A count, so it is not scaled; an absent attribute stays distinct from 0.
            layout.maxRows = element.Has(L"MAX_ROWS") ? std::optional<int>(element.Number(L"MAX_ROWS")) : std::nullopt;
        } else if (element.tag == L"ITEM_BTN1") {
            layout.buttonLeft = Scaled(element, L"LEFT", scale);
            layout.buttonTop = Scaled(element, L"TOP", scale);
            layout.buttonNormal = element.Text(L"NORMAL_IMAGE_RESID");
            layout.buttonDown = element.Text(L"DOWN_IMAGE_RESID");
            layout.buttonOver = element.Text(L"OVER_IMAGE_RESID");
        } else if (element.tag == L"SITEM_ATTRIBUTE") {
            layout.focusColour = Opaque(element);
            layout.focusFontSize = Scaled(element, L"SIZEFONT", scale);
        }
    }
    return layout;
}
