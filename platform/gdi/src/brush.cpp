// Solid brushes and pens; a pen keeps the QPen it stands for ready.
#include "kvgdi/brush.h"

namespace kvgdi {

Status SolidBrush::GetColor(Color* color) const {
    if (color == nullptr) return InvalidParameter;
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
    m_color = color;
    return Ok;
}

Pen::Pen(const Color& color, REAL width) : m_color(color), m_width(width) { Rebuild(); }

// A null brush, or one that is not a SolidBrush, fails the cast and gives an opaque black pen.
Pen::Pen(const Brush* brush, REAL width)
    : m_color(dynamic_cast<const SolidBrush*>(brush) != nullptr ? static_cast<const SolidBrush*>(brush)->GetColorValue()
                                                                : Color(0xFF000000)),
      m_width(width) {
    Rebuild();
}

Status Pen::SetColor(const Color& color) {
    m_color = color;
    Rebuild();
    return Ok;
}

Status Pen::GetColor(Color* color) const {
    if (color == nullptr) return InvalidParameter;
    *color = m_color;
    return Ok;
}

Status Pen::SetWidth(REAL width) {
    // The negated test also refuses NaN, which a plain width < 0 would let through; 0 is accepted.
    if (!(width >= 0)) return InvalidParameter;
    m_width = width;
    Rebuild();
    return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
    if (style < DashStyleSolid || style > DashStyleDashDotDot) return InvalidParameter;
    m_dashStyle = style;
    Rebuild();
    return Ok;
}

// The constructors and setters above end here, so m_qpen keeps up with the fields it is built
// from.
void Pen::Rebuild() {
    QPen pen(QColor::fromRgba(m_color.GetValue()));
    // The constructors take a width unchecked, so a negative or NaN value can still arrive here
    // and becomes 0.
    pen.setWidthF(m_width > 0 ? m_width : 0);   // 0: one device pixel
    // Square caps would add half a pen width to both ends of a dash and close the gaps of one
    // width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dash and gap lengths in pen widths.
    switch (m_dashStyle) {
        case DashStyleSolid: break;
        // At width 2 this draws 6 and skips 2.
        case DashStyleDash: pen.setDashPattern({3, 1}); break;
        case DashStyleDot: pen.setDashPattern({1, 1}); break;
        case DashStyleDashDot: pen.setDashPattern({3, 1, 1, 1}); break;
        case DashStyleDashDotDot: pen.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    }
    m_qpen = pen;
}

}  // namespace kvgdi
