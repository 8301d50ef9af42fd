// Lays text out the way the drawing interface does: wrapped at words (or cut anywhere when a
// word alone is too wide), whole lines only under a line limit, the last line trimmed at a
// word or character with an ellipsis, aligned in a rectangle or around a point. Positions
// count wchar_t units, one per character even outside the BMP.
#pragma once

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "kvgdi/region.h"
#include "kvgdi/string_format.h"

namespace kvgdi {

struct TextLayoutRequest {
    const wchar_t* text = nullptr;
    int length = 0;
    const QFont* font = nullptr;
    QSizeF area;              // the layout rectangle's size; 0 or less: unbounded that way
    bool atPoint = false;     // aligned around a point rather than in a rectangle
    INT flags = 0;
    StringAlignment alignment = StringAlignmentNear;
    StringAlignment lineAlignment = StringAlignmentNear;
    StringTrimming trimming = StringTrimmingNone;
    bool singleLine = false;  // line breaks do not break (GDI's single-line text)
};

class LaidOutText {
public:
    explicit LaidOutText(const TextLayoutRequest& request);
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    // Everything below is relative to the anchor: the rectangle's top-left or the point.
    void Draw(QPainter& painter, QPointF anchor) const;
    QRectF Bounds() const;
    int CodepointsFitted() const { return m_codepointsFitted; }
    int LinesFilled() const { return int(m_lines.size()); }
    int TextLength() const { return m_length; }
    // Adds the rectangles where the characters [first, first + length) lie.
    void AddRangeRects(int first, int length, QPointF anchor, Region& region) const;

private:
    struct VisibleLine {
        int qtLine = -1;      // index in m_layout
        int elided = -1;      // index in m_elided
        int start = 0;        // UTF-16 range of the main text shown by this line
        int end = 0;
        QPointF offset;       // where the line's own origin goes, relative to the anchor
        qreal width = 0;
        qreal height = 0;
    };

    void Build(const TextLayoutRequest& request, QString text);
    int UnitOf(int wcharIndex) const;
    int WcharOf(int unitIndex) const;
    int ElideLine(const QTextLine& line, int end, qreal width, StringTrimming trimming);
    QTextLine LineOf(const VisibleLine& line) const;

    QTextLayout m_layout;
    std::vector<std::unique_ptr<QTextLayout>> m_elided;
    std::vector<VisibleLine> m_lines;
    std::vector<int> m_unitOf;   // wchar index to UTF-16 index; empty when they are equal
    int m_length = 0;
    qreal m_scale = 1.0;   // layout units to pixels (fractional font sizes)
    qreal m_lineHeight = 0;
    QRectF m_bounds;       // in layout units
    int m_codepointsFitted = 0;
};

// The layout for the request, reused from this thread's few most recent ones when the same
// text was laid out the same way (a karaoke frame measures the same line again and again).
const LaidOutText& LayOutText(const TextLayoutRequest& request);

}  // namespace kvgdi
