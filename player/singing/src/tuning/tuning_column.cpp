/*
 * A vertical value column with a bar, optional step buttons and a label. TrackMouse keeps the
 * hover flags, Press turns a click into a new value, and Draw picks pictures, font and brush by
 * the enabled and hover state. The parts' rectangles are relative to m_rect, so points are shifted
 * before they are tested.
 */
#include "singing/tuning_column.h"

#include "../view/gdi_rects.h"
#include "kvgdi/graphics.h"

namespace {

// Lets a value pass that misses a limit only through float rounding.
constexpr float kValueSlack = 0.000001f;

}  // namespace

int CColumn::SetValue(float value) {
    // A value out of range is refused, not clamped: with a maximum of 1, a step of 0.1 from 0.95
    // leaves 0.95 in place.
    if (value - m_minimum < -kValueSlack || m_maximum - value < -kValueSlack) return 0;
    if (value != m_value) {
        m_value = value;
        // The owner is told after m_value has changed, so it sees the new value. Setting the same
        // value again notifies nobody but still returns 1.
        if (m_owner != nullptr) m_owner->OnColumnChanged(*this);
        m_repaint |= 1;
    }
    return 1;
}

RECT CColumn::PageRect() const { return m_rect; }

bool CColumn::Contains(POINT point) const { return Inside(m_rect, point); }

bool CColumn::TrackMouse(POINT point) {
    bool changed = false;
    const int hover = Contains(point) ? 1 : 0;
    if (hover != m_hover) {
        m_hover = hover;
        changed = true;
    }
    const POINT local{point.x - m_rect.left, point.y - m_rect.top};
    // Every button is visited, so the one the mouse has left is cleared as well.
    for (ColumnStepButton& button : m_stepButtons) {
        const int over = Inside(button.rect, local) ? 1 : 0;
        if (over != button.hover) {
            button.hover = over;
            changed = true;
        }
    }
    return changed;
}

void CColumn::Press(POINT point) {
    const POINT local{point.x - m_rect.left, point.y - m_rect.top};
    const int barHeight = m_bar.bottom - m_bar.top;
    if (Inside(m_click, local) && barHeight > 0) {
        // Counts up from the bar's lower edge. With m_rect.top 50, a bar from 10 to 110 and a
        // click at 85, this is 10 + 100 + 50 - 85 = 75, which is 0.75 in a range from 0 to 1.
        const float fromBottom = static_cast<float>(m_bar.top + barHeight + m_rect.top - point.y);
        SetValue(fromBottom * (m_maximum - m_minimum) / static_cast<float>(barHeight) + m_minimum);
        return;
    }
    for (const ColumnStepButton& button : m_stepButtons) {
        if (!Inside(button.rect, local)) continue;
        SetValue(button.direction == 1 ? m_value + m_step : m_value - m_step);
        return;
    }
}

void CColumn::DrawBar(kvgdi::Graphics& graphics, kvgdi::Bitmap* background, kvgdi::Bitmap* fill) const {
    const kvgdi::RectF bar = RectFOf(m_bar);
    if (background != nullptr) graphics.DrawImage(background, bar);
    if (fill == nullptr || m_value <= 0) return;
    // The bar fills from the bottom: the lowest share of the stretched picture.
    const float share = m_value > 1 ? 1.0f : m_value;
    const float pictureHeight = static_cast<float>(fill->GetHeight());
    // Destination and source are cut by the same share, so the picture is uncovered, not squeezed.
    // At 0.25 a bar 100 high gets its lowest 25 from the picture's lowest quarter.
    const kvgdi::RectF dest(bar.X, bar.Y + bar.Height * (1 - share), bar.Width, bar.Height * share);
    graphics.DrawImage(fill, dest, 0, pictureHeight * (1 - share), static_cast<float>(fill->GetWidth()),
                       pictureHeight * share, kvgdi::UnitPixel);
}

void CColumn::DrawLabel(kvgdi::Graphics& graphics, const kvgdi::Font* font, const kvgdi::Brush* brush) {
    if (font == nullptr || brush == nullptr) return;
    graphics.DrawString(m_text.c_str(), static_cast<int>(m_text.size()), font, RectFOf(m_label), m_format, brush);
}

void CColumn::Draw(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const float x = static_cast<float>(m_rect.left);
    const float y = static_cast<float>(m_rect.top);
    // Moves the origin to the column's corner. The opposite shift at the end restores it for
    // whatever is drawn next.
    graphics->TranslateTransform(x, y);
    if (m_enabled == 0) {
        DrawBar(*graphics, m_pictures[kBackgroundDisabled], m_pictures[kFillDisabled]);
        DrawLabel(*graphics, m_normalFont, m_disabledBrush);
    } else if (m_hover != 0) {
        DrawBar(*graphics, m_pictures[kBackgroundHot], m_pictures[kFillHot]);
        // Step buttons are drawn only while the mouse is over an enabled column.
        for (const ColumnStepButton& button : m_stepButtons) {
            kvgdi::Bitmap* picture = button.hover != 0 ? button.hovered : button.normal;
            if (picture != nullptr) graphics->DrawImage(picture, RectFOf(button.rect));
        }
        DrawLabel(*graphics, m_focusFont, m_focusBrush);
    } else {
        DrawBar(*graphics, m_pictures[kBackground], m_pictures[kFill]);
        DrawLabel(*graphics, m_normalFont, m_normalBrush);
    }
    graphics->TranslateTransform(-x, -y);
}

// Draws an icon in place of the text. Font and brush are not used, so null ones do not prevent it.
void CVolumeColumn::DrawLabel(kvgdi::Graphics& graphics, const kvgdi::Font*, const kvgdi::Brush*) {
    kvgdi::Bitmap* icon = m_pictures[m_hover != 0 ? kIconHot : kIcon];
    if (icon != nullptr)
        graphics.DrawImage(icon, RectFOf(m_label));
}
