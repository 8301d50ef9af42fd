// How text is laid out in a rectangle: alignments, wrapping, line limit, trimming with or
// without an ellipsis, and the character ranges that a measurement reports.
#pragma once

#include <array>

#include "kvgdi/gdiplus_types.h"

namespace kvgdi {

// Positions count the wchar_t units of the text: one per character, also outside the BMP.
struct CharacterRange {
    INT First = 0;
    INT Length = 0;
    CharacterRange() = default;
    CharacterRange(INT first, INT length) : First(first), Length(length) {}
};

class StringFormat {
public:
    static constexpr int kMaxCharacterRanges = 32;

    explicit StringFormat(INT formatFlags = 0, WORD language = 0);
    explicit StringFormat(const StringFormat* format);

    // Near alignments, wrapping, trimming at a character, clipped to the rectangle.
    static const StringFormat* GenericDefault();
    // As GenericDefault, but with a line limit, no clipping and no trimming.
    static const StringFormat* GenericTypographic();

    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return m_flags; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return m_alignment; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return m_lineAlignment; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return m_trimming; }

    // At most 32 ranges (more give ValueOverflow and keep the old ones).
    Status SetMeasurableCharacterRanges(INT count, const CharacterRange* ranges);
    INT GetMeasurableCharacterRangeCount() const { return m_rangeCount; }
    const CharacterRange& MeasurableCharacterRange(int index) const { return m_ranges[std::size_t(index)]; }

    Status GetLastStatus() const { return Ok; }

private:
    INT m_flags = 0;
    StringAlignment m_alignment = StringAlignmentNear;
    StringAlignment m_lineAlignment = StringAlignmentNear;
    StringTrimming m_trimming = StringTrimmingCharacter;
    std::array<CharacterRange, kMaxCharacterRanges> m_ranges{};
    int m_rangeCount = 0;
};

}  // namespace kvgdi
