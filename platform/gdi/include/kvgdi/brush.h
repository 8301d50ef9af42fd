// Solid brushes and pens.
#pragma once

#include <QPen>

#include "kvgdi/gdiplus_types.h"

namespace kvgdi {

class Brush {
public:
    virtual ~Brush() = default;
    Status GetLastStatus() const { return Ok; }

protected:
    Brush() = default;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    const Color& GetColorValue() const { return m_color; }

private:
    Color m_color;
};

// A pen of a colour and width (in pixels; 0 draws one pixel wide). Ends are flat and
// joins mitred; dashes are measured in pen widths.
class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f);
    // Only solid brushes give a pen its colour; any other brush gives black.
    explicit Pen(const Brush* brush, REAL width = 1.0f);

    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status SetWidth(REAL width);
    REAL GetWidth() const { return m_width; }
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return m_dashStyle; }
    Status GetLastStatus() const { return Ok; }

    const QPen& GetQPen() const { return m_qpen; }

private:
    void Rebuild();

    Color m_color;
    REAL m_width;
    DashStyle m_dashStyle = DashStyleSolid;
    QPen m_qpen;
};

}  // namespace kvgdi
