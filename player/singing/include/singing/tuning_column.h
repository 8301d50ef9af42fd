// One bar of the tuning console: a value from 0 to 1 of a setting's range, shown as a bar
// that fills from the bottom, with a label (or, for the master volume, a speaker icon) and
// two step buttons while it has the focus. The console draws it into its layered image.
#pragma once

#include <string>
#include <vector>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"
#include "kvwin/types.h"

namespace kvgdi {
class Graphics;
}

class CColumn;

// Told when a column's value changes.
class CColumnOwner {
public:
    virtual ~CColumnOwner() = default;
    virtual void OnColumnChanged(CColumn& column) = 0;
};

struct ColumnStepButton {
    RECT rect{};                        // relative to the column's origin
    kvgdi::Bitmap* normal = nullptr;
    kvgdi::Bitmap* hovered = nullptr;
    int direction = 1;                  // 1 adds a step, 0 takes one away
    int hover = 0;
};

class CColumn {
public:
    // Which picture is which.
    enum Picture { kFillHot, kBackgroundHot, kBackground, kFill, kBackgroundDisabled, kFillDisabled, kIconHot, kIcon };

    CColumn() = default;
    // Every field of the prototype, its label and step buttons included.
    CColumn(const CColumn& prototype) = default;
    CColumn& operator=(const CColumn&) = default;
    virtual ~CColumn() = default;

    virtual void Draw(kvgdi::Graphics* graphics);

    // Takes the value when it lies within the range (a millionth of slack at either end):
    // 1. A value outside is refused, not clamped (0), and changes nothing.
    int SetValue(float value);

    // The hover flags of the column and its step buttons for the point (the console's
    // client coordinates); true when any changed.
    bool TrackMouse(POINT point);
    bool Contains(POINT point) const;
    // A press on the bar sets the value by its height; on a step button, one step.
    void Press(POINT point);
    // The column's rectangle in the console.
    RECT PageRect() const;

    CColumnOwner* m_owner = nullptr;
    float m_maximum = 1.0f;
    float m_minimum = 0.0f;
    RECT m_bar{};            // relative to the column's origin: where the pictures go
    RECT m_click{};          // presses inside set the value by height
    RECT m_label{};          // the label's rectangle, or the icon's
    std::wstring m_text;
    float m_value = 0.0f;
    float m_step = 0.1f;
    kvgdi::Bitmap* m_pictures[8] = {};
    int m_hover = 0;         // also the keyboard focus mark
    int m_enabled = 1;
    int m_repaint = 0;       // bit 0: the value changed
    RECT m_rect{};           // x, y, x + width, y + height in the console
    const kvgdi::Font* m_focusFont = nullptr;
    const kvgdi::Font* m_normalFont = nullptr;
    const kvgdi::Brush* m_focusBrush = nullptr;
    const kvgdi::Brush* m_normalBrush = nullptr;
    const kvgdi::Brush* m_disabledBrush = nullptr;
    const kvgdi::StringFormat* m_format = nullptr;
    std::vector<ColumnStepButton> m_stepButtons;

protected:
    // The label, or what stands in its place.
    virtual void DrawLabel(kvgdi::Graphics& graphics, const kvgdi::Font* font, const kvgdi::Brush* brush);
    void DrawBar(kvgdi::Graphics& graphics, kvgdi::Bitmap* background, kvgdi::Bitmap* fill) const;
};

// The master volume's column: a speaker in place of the label.
class CVolumeColumn : public CColumn {
public:
    CVolumeColumn() = default;
    explicit CVolumeColumn(const CColumn& prototype) : CColumn(prototype) {}

protected:
    void DrawLabel(kvgdi::Graphics& graphics, const kvgdi::Font* font, const kvgdi::Brush* brush) override;
};
