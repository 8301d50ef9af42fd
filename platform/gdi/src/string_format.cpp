// String formats.
#include "kvgdi/string_format.h"

namespace kvgdi {

// Holds the settings for laying out text and offers two shared read-only presets. The setters for
// alignment, trimming and ranges check before storing, so a refused call keeps the former value;
// SetFormatFlags takes any bits.
StringFormat::StringFormat(INT formatFlags, WORD) : m_flags(formatFlags) {}

StringFormat::StringFormat(const StringFormat* format) {
    // A null source leaves the members at their defaults.
    if (format != nullptr) *this = *format;
}

const StringFormat* StringFormat::GenericDefault() {
    static const StringFormat format;
    return &format;
}

const StringFormat* StringFormat::GenericTypographic() {
    // Built on the first call and shared from then on, so callers get the same pointer each time.
    static const StringFormat format = [] {
        StringFormat f(StringFormatFlagsLineLimit | StringFormatFlagsNoClip);
        f.SetTrimming(StringTrimmingNone);
        return f;
    }();
    return &format;
}

Status StringFormat::SetFormatFlags(INT flags) {
    m_flags = flags;
    return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
    m_alignment = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
    m_lineAlignment = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisWord) return InvalidParameter;
    m_trimming = trimming;
    return Ok;
}

Status StringFormat::SetMeasurableCharacterRanges(INT count, const CharacterRange* ranges) {
    // A count of 0 with a null pointer is valid and drops the ranges; older entries stay in
    // m_ranges but m_rangeCount hides them.
    if (count < 0 || (count > 0 && ranges == nullptr)) return InvalidParameter;
    if (count > kMaxCharacterRanges) return ValueOverflow;
    for (INT i = 0; i < count; ++i) m_ranges[std::size_t(i)] = ranges[i];
    m_rangeCount = count;
    return Ok;
}

}  // namespace kvgdi
