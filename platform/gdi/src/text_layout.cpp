// Text layout on QTextLayout with the interface's own wrapping, line limit, trimming and
// alignment rules, and a small per-thread cache of recent layouts.
#include "text_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QThread>
#include <array>
#include <cwchar>

#include "font_scale.h"
#include "kvgdi/font.h"

namespace kvgdi {
namespace {

// Turns a text request into positioned lines, then draws them or reports their bounds and range
// rectangles. The constructor converts the text to UTF-16 and calls Build, which wraps, picks the
// visible lines, shortens some through ElideLine and aligns them. Geometry is kept in layout units
// and multiplied by m_scale on the way out; callers count in wchar_t, which UnitOf and WcharOf map
// to and from UTF-16 units. LayOutText reuses recent results, and the reference it returns lasts
// until a later call on the same thread replaces that entry.
constexpr qreal kFitTolerance = 0.01;   // pixels: a line that fits up to rounding fits
constexpr qreal kUnbounded = 1e7;
constexpr char16_t kEllipsis = 0x2026;

// An extent of zero or less means no limit in that direction.
bool IsBounded(qreal extent) { return extent > 0; }

// Line breaks as QTextLayout wants them; the text keeps its length so positions stay.
void PrepareBreaks(QString& text, bool singleLine) {
    // Characters are replaced one for one: "a\r\nb" stays four units long, with one filler and one
    // line separator in the middle.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') continue;
        if (singleLine) {
            text[i] = u' ';
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            text[i] = QChar(0x200C);   // "\r\n" is one break: the '\n' makes it
        } else {
            text[i] = QChar::LineSeparator;
        }
    }
}

bool IsTrailingSpace(QChar c) { return c.isSpace() || c == QChar::LineSeparator || c.unicode() == 0x200C; }

}  // namespace

LaidOutText::LaidOutText(const TextLayoutRequest& request) : m_length(request.length) {
    QString text = QString::fromWCharArray(request.text, request.length);
    // The sizes differ where wchar_t is 32 bits wide and a character needs a surrogate pair.
    // Otherwise m_unitOf stays empty and both index kinds are equal.
    if (text.size() != request.length) {
        m_unitOf.resize(std::size_t(request.length) + 1);
        int unit = 0;
        // For 'a', U+1F600, 'b' the table becomes 0, 1, 3, 4; the extra last entry maps the end of
        // the text.
        for (int i = 0; i < request.length; ++i) {
            m_unitOf[std::size_t(i)] = unit;
            const auto c = static_cast<std::uint32_t>(request.text[i]);
            unit += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
        }
        m_unitOf[std::size_t(request.length)] = std::min<int>(unit, int(text.size()));
    }
    PrepareBreaks(text, request.singleLine);
    Build(request, std::move(text));
}

int LaidOutText::UnitOf(int wcharIndex) const {
    // m_length itself is allowed, as the end of a range.
    wcharIndex = std::clamp(wcharIndex, 0, m_length);
    return m_unitOf.empty() ? wcharIndex : m_unitOf[std::size_t(wcharIndex)];
}

int LaidOutText::WcharOf(int unitIndex) const {
    if (m_unitOf.empty()) return unitIndex;
    // Finds the last character starting at or before the unit. With the table 0, 1, 3, 4, unit 2
    // lies inside the pair and gives index 1.
    const auto it = std::upper_bound(m_unitOf.begin(), m_unitOf.end(), unitIndex);
    return int(it - m_unitOf.begin()) - 1;
}

// The line refers into its layout, so it must not outlive this object.
QTextLine LaidOutText::LineOf(const VisibleLine& line) const {
    return line.elided >= 0 ? m_elided[std::size_t(line.elided)]->lineAt(0) : m_layout.lineAt(line.qtLine);
}

void LaidOutText::Build(const TextLayoutRequest& request, QString text) {
    const ScaledFont scaled = ScaleForFont(*request.font);
    m_scale = scaled.scale;
    // Everything below is in layout units: pixels divided by the scale.
    QSizeF area = request.atPoint ? QSizeF() : request.area;
    if (area.width() > 0) area.setWidth(area.width() / m_scale);
    if (area.height() > 0) area.setHeight(area.height() / m_scale);
    const bool noWrap = (request.flags & StringFormatFlagsNoWrap) != 0 || request.singleLine;
    const bool lineLimit = (request.flags & StringFormatFlagsLineLimit) != 0;
    // With no width to keep to, a very large one lets lines end at explicit breaks.
    const qreal wrapWidth = IsBounded(area.width()) && !noWrap ? area.width() : kUnbounded;

    m_layout.setText(text);
    m_layout.setFont(scaled.font);
    QTextOption option;
    option.setWrapMode(noWrap ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Qt always aligns left here; the real alignment is worked into each line's offset further
    // down.
    option.setAlignment(Qt::AlignLeft);
    m_layout.setTextOption(option);
    // Keeps the shaping data after endLayout for the later cursorToX and draw calls.
    m_layout.setCacheEnabled(true);

    // Lay lines out until one more than can show has been made: whether text follows the
    // last visible line decides its ellipsis.
    // Every line is one line spacing of the font high, as the interface steps its lines.
    m_lineHeight = QFontMetricsF(scaled.font).lineSpacing();
    std::vector<int> fitting;   // indices of lines to show
    bool overflowBelow = false;
    qreal y = 0;
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, y));
        const qreal bottom = y + m_lineHeight;
        const bool whole = !IsBounded(area.height()) || bottom <= area.height() + kFitTolerance;
        const bool partial = !whole && !lineLimit && y < area.height();
        if (whole || partial) {
            fitting.push_back(line.lineNumber());
            if (partial) {
                overflowBelow = line.textStart() + line.textLength() < text.size();
                break;
            }
        } else {
            overflowBelow = true;
            break;
        }
        y = bottom;
    }
    m_layout.endLayout();

    // Wrapped lines already keep to the width, so just the unwrapped ones can be too wide.
    const bool trimHorizontally = noWrap && IsBounded(area.width());
    const bool ellipsis =
        request.trimming == StringTrimmingEllipsisWord || request.trimming == StringTrimmingEllipsisCharacter;
    qreal lineY = 0;
    for (std::size_t i = 0; i < fitting.size(); ++i) {
        const QTextLine line = m_layout.lineAt(fitting[i]);
        VisibleLine visible;
        visible.qtLine = fitting[i];
        visible.start = line.textStart();
        visible.end = line.textStart() + line.textLength();
        visible.width = line.naturalTextWidth();
        visible.height = m_lineHeight;
        const bool lastShown = i + 1 == fitting.size();
        const bool tooWide = trimHorizontally && visible.width > area.width() + kFitTolerance;
        // A line is shortened when it is the last one shown and text follows it, or when it is too
        // wide by itself. Without an ellipsis trimming mode it stays as it is.
        if (ellipsis && ((lastShown && overflowBelow) || tooWide)) {
            const qreal room = IsBounded(area.width()) ? area.width() : kUnbounded;
            visible.elided = ElideLine(line, visible.end, room, request.trimming);
            const QTextLine elided = m_elided.back()->lineAt(0);
            // The ellipsis is not part of the source text: a shortened "Hel…" has four units but
            // ends three after its start.
            visible.end = visible.start + std::max(0, int(m_elided.back()->text().size()) - 1);
            visible.width = elided.naturalTextWidth();
        }
        visible.offset = QPointF(0, lineY);
        lineY += visible.height;
        m_lines.push_back(visible);
    }

    // Alignment: in the rectangle when it is bounded that way, else around the anchor.
    auto place = [](StringAlignment align, qreal room, bool bounded, qreal size) {
        // With room 100 and size 40, centre gives 30 and far gives 60; unbounded they give -20 and
        // -40 from the anchor. Text larger than its room gets a negative offset and sticks out.
        const qreal factor = align == StringAlignmentCenter ? 0.5 : align == StringAlignmentFar ? 1.0 : 0.0;
        return bounded ? (room - size) * factor : -size * factor;
    };
    const qreal blockTop = place(request.lineAlignment, area.height(), IsBounded(area.height()), lineY);
    for (VisibleLine& line : m_lines) {
        line.offset.setX(place(request.alignment, area.width(), IsBounded(area.width()), line.width));
        line.offset.ry() += blockTop;
        m_bounds = m_bounds.isNull() ? QRectF(line.offset, QSizeF(line.width, line.height))
                                     : m_bounds.united(QRectF(line.offset, QSizeF(line.width, line.height)));
    }
    if (m_lines.empty()) m_bounds = QRectF();
    // Ends at the last shown line, so text hidden by the height or replaced by its ellipsis is not
    // counted.
    m_codepointsFitted = m_lines.empty() ? 0 : WcharOf(m_lines.back().end);
}

// Makes the shortened copy of a line: the longest prefix ending at a word (or character)
// boundary that still leaves room for the ellipsis. Returns its index in m_elided.
int LaidOutText::ElideLine(const QTextLine& line, int end, qreal room, StringTrimming trimming) {
    const QString& text = m_layout.text();
    const int start = line.textStart();
    const qreal startX = line.cursorToX(start);
    const qreal ellipsisWidth = QFontMetricsF(m_layout.font()).horizontalAdvance(QChar(kEllipsis));

    // Spaces and break characters before the cut are dropped, so the ellipsis follows the last
    // visible character directly.
    auto trimmedEnd = [&](int pos) {
        while (pos > start && IsTrailingSpace(text.at(pos - 1))) --pos;
        return pos;
    };
    auto fits = [&](int pos) { return line.cursorToX(trimmedEnd(pos)) - startX + ellipsisWidth <= room + kFitTolerance; };
    // Walks the boundaries after start up to end and keeps the last one that fits; -1 means none
    // did.
    auto bestBoundary = [&](QTextBoundaryFinder::BoundaryType type) {
        QTextBoundaryFinder finder(type, text);
        finder.setPosition(start);
        int best = -1;
        for (qsizetype pos = finder.toNextBoundary(); pos != -1 && pos <= end; pos = finder.toNextBoundary())
            if (fits(int(pos))) best = int(pos);
        return best;
    };

    // When "Hello big w" is as far as the room goes in "Hello big world", the boundary after "big
    // " wins and the result is "Hello big…".
    int cut = trimming == StringTrimmingEllipsisWord ? bestBoundary(QTextBoundaryFinder::Line) : -1;
    if (cut < 0) cut = bestBoundary(QTextBoundaryFinder::Grapheme);   // one word alone is too long
    // If not even one character fits, the ellipsis stands alone, even where it is wider than the
    // room.
    cut = cut < 0 ? start : trimmedEnd(cut);

    auto elided = std::make_unique<QTextLayout>(text.mid(start, cut - start) + QChar(kEllipsis), m_layout.font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    elided->setTextOption(option);
    elided->setCacheEnabled(true);
    elided->beginLayout();
    QTextLine only = elided->createLine();
    only.setLineWidth(kUnbounded);
    only.setPosition(QPointF(0, 0));
    elided->endLayout();
    m_elided.push_back(std::move(elided));
    return int(m_elided.size()) - 1;
}

// Relative to the anchor, in pixels.
QRectF LaidOutText::Bounds() const {
    return QRectF(m_bounds.topLeft() * m_scale, m_bounds.size() * m_scale);
}

void LaidOutText::Draw(QPainter& painter, QPointF anchor) const {
    const bool scaled = m_scale != 1.0;
    if (scaled) {
        painter.save();
        painter.translate(anchor);
        painter.scale(m_scale, m_scale);
        // The translation already carries the anchor, and the line offsets are now scaled by the
        // painter.
        anchor = QPointF();
    }
    for (const VisibleLine& line : m_lines) {
        const QTextLine qtLine = LineOf(line);
        // QTextLine::draw adds the line's own position; our offset replaces it.
        qtLine.draw(&painter, anchor + line.offset - qtLine.position());
    }
    if (scaled) painter.restore();
}

// Adds one rectangle for each visible line the range touches. UnitOf clamps both ends, so a range
// running past the text is cut there.
void LaidOutText::AddRangeRects(int first, int length, QPointF anchor, Region& region) const {
    const int from = UnitOf(first);
    const int to = UnitOf(first + length);
    for (const VisibleLine& line : m_lines) {
        const int s = std::max(from, line.start);
        const int e = std::min(to, line.end);
        if (s >= e) continue;
        const QTextLine qtLine = LineOf(line);
        const int base = line.elided >= 0 ? line.start : 0;   // an elided copy counts from its start
        const qreal x1 = qtLine.cursorToX(s - base);
        const qreal x2 = qtLine.cursorToX(e - base);
        const qreal lineX = qtLine.cursorToX(line.elided >= 0 ? 0 : line.start);
        // In right-to-left text the later position can lie to the left, hence the minimum here and
        // the absolute width below.
        const qreal left = line.offset.x() + std::min(x1, x2) - lineX;
        region.Union(RectF(REAL(anchor.x() + left * m_scale), REAL(anchor.y() + line.offset.y() * m_scale),
                           REAL(std::abs(x2 - x1) * m_scale), REAL(line.height * m_scale)));
    }
}

namespace {

// Holds copies of the request's text and font, since the request merely points at them.
struct CacheEntry {
    std::wstring text;
    QFont font;
    QSizeF area;
    bool atPoint = false;
    INT flags = 0;
    StringAlignment alignment = StringAlignmentNear;
    StringAlignment lineAlignment = StringAlignmentNear;
    StringTrimming trimming = StringTrimmingNone;
    bool singleLine = false;
    std::unique_ptr<LaidOutText> layout;
    std::uint64_t used = 0;

    // The lengths are compared before wmemcmp, which must not read past either text. For a request
    // at a point the area plays no part.
    bool Matches(const TextLayoutRequest& r) const {
        return layout != nullptr && text.size() == std::size_t(r.length) && atPoint == r.atPoint && flags == r.flags &&
               alignment == r.alignment && lineAlignment == r.lineAlignment && trimming == r.trimming &&
               singleLine == r.singleLine && (r.atPoint || area == r.area) &&
               std::wmemcmp(text.data(), r.text, std::size_t(r.length)) == 0 && font == *r.font;
    }
};

struct LayoutCache {
    std::array<CacheEntry, 6> entries;
    // Raised on each use; an entry with used at 0 has never been filled or was cleared, so it is
    // replaced first.
    std::uint64_t clock = 0;
    void Clear() {
        for (CacheEntry& e : entries) e = CacheEntry{};
    }
};

// Each thread has its own cache, so no lock is needed, and a layout is not shared between threads
// through it.
LayoutCache& ThisThreadCache() {
    thread_local LayoutCache cache;
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        // The main thread's layouts hold fonts, which must go before the application does.
        if (QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread())
            qAddPostRoutine([] { ThisThreadCache().Clear(); });
    }
    return cache;
}

}  // namespace

const LaidOutText& LayOutText(const TextLayoutRequest& request) {
    LayoutCache& cache = ThisThreadCache();
    CacheEntry* oldest = &cache.entries[0];
    for (CacheEntry& entry : cache.entries) {
        if (entry.Matches(request)) {
            entry.used = ++cache.clock;
            return *entry.layout;
        }
        // Finds the least recently used entry: with uses 1 to 6 and a fresh hit on the first,
        // which becomes 7, the next new text replaces the entry marked 2.
        if (entry.used < oldest->used) oldest = &entry;
    }
    CacheEntry& entry = *oldest;
    // Replacing the layout destroys the old one, which ends any reference to it returned earlier.
    entry.layout = std::make_unique<LaidOutText>(request);
    entry.text.assign(request.text, std::size_t(request.length));
    entry.font = *request.font;
    entry.area = request.atPoint ? QSizeF() : request.area;
    entry.atPoint = request.atPoint;
    entry.flags = request.flags;
    entry.alignment = request.alignment;
    entry.lineAlignment = request.lineAlignment;
    entry.trimming = request.trimming;
    entry.singleLine = request.singleLine;
    entry.used = ++cache.clock;
    return *entry.layout;
}

}  // namespace kvgdi
