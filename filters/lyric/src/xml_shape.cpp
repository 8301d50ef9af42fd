// A strict, non-recursive reading of an XML document's shape; see xml_shape.h.
#include "xml_shape.h"

#include <array>
#include <cstdint>

namespace {

// The blanks TinyXML skips (isspace of the C locale).
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// TinyXML's name characters, taken byte by byte (every byte from 127 up counts as a letter).
bool IsNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 127; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

// Well-formed UTF-8 without NUL: no lead byte can then claim bytes past the end.
bool IsCleanUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        uint32_t value = 0;
        // The lead bytes 0xC0 and 0xC1 could only begin overlong forms, and those from 0xF5 up
        // only values beyond 0x10FFFF, so both fall through to the refusal, as does a stray
        // continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its followers need follow + 1 bytes. A three-byte lead with only one
        // byte after it leaves 2, which is not more than 2, and is refused before anything past
        // the end is read.
        if (bytes.size() - i <= static_cast<size_t>(follow)) return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // The smallest value that needs this many bytes, to refuse overlong forms: E0 80 AF
        // decodes to 0x2F, below 0x800. Surrogates and values past 0x10FFFF are refused in the
        // same test.
        const uint32_t smallest = follow == 1 ? 0x80 : follow == 2 ? 0x800 : 0x10000;
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

// A single cursor, m_at, moves forward through the text. Each reading method leaves it just past
// what it accepted; after a false it has no defined place, because the whole reading ends there.
// The cursor and the item count are never reset, so an object serves for one Read.
class ShapeReader {
public:
    ShapeReader(std::string_view text, const XmlShapeLimits& limits) : m_text(text), m_limits(limits) {}

    // Accepts an optional byte-order mark and declaration, then comments and elements in any
    // order. At least one element is required, so blank text or comments alone give false; several
    // top-level elements are allowed.
    bool Read() {
        static constexpr std::string_view kBom = "\xEF\xBB\xBF";
        if (m_text.substr(0, kBom.size()) == kBom) m_at = kBom.size();
        SkipBlanks();
        if (StartsWithDeclaration() && !ReadDeclaration()) return false;
        bool sawElement = false;
        for (;;) {
            SkipBlanks();
            if (AtEnd()) return sawElement;
            if (Peek() != '<') return false;
            if (LooksAt("<!--")) {
                if (!SkipPast("<!--", "-->")) return false;
            } else if (m_at + 1 < m_text.size() && IsNameStart(static_cast<unsigned char>(m_text[m_at + 1]))) {
                if (!ReadElementTree()) return false;
                sawElement = true;
            } else {
                return false;   // a DTD, a processing instruction or stray markup
            }
        }
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    unsigned char Peek() const { return static_cast<unsigned char>(m_text[m_at]); }
    // substr throws when its start lies past the end, so m_at must never exceed the size. At
    // exactly the end it yields an empty view, which matches no markup.
    bool LooksAt(std::string_view what) const { return m_text.substr(m_at, what.size()) == what; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek())) ++m_at;
    }

    bool SkipPast(std::string_view open, std::string_view close) {
        // The search starts behind the opening mark, so its characters cannot serve as part of the
        // closing one: "<!-->" is not a complete comment.
        const size_t end = m_text.find(close, m_at + open.size());
        if (end == std::string_view::npos) return false;
        m_at = end + close.size();
        return true;
    }

    bool StartsWithDeclaration() const {
        if (m_text.size() - m_at < 5 || m_text.substr(m_at, 2) != "<?") return false;
        static constexpr std::string_view kXml = "xml";
        for (size_t i = 0; i < 3; ++i) {
            const char c = m_text[m_at + 2 + i];
            // Setting the bit 0x20 turns a capital letter into its small one, so "<?XML" also
            // counts as a declaration.
            if ((c | 0x20) != kXml[i]) return false;
        }
        return true;
    }

    std::string_view ReadName() {
        const size_t start = m_at;
        // An empty view means that no name stands here; a name that was read has at least one
        // character.
        if (AtEnd() || !IsNameStart(Peek())) return {};
        while (!AtEnd() && IsNameChar(Peek())) ++m_at;
        return m_text.substr(start, m_at - start);
    }

    // name = "value" or name = 'value'. In the declaration a value holds no '<' or '>'.
    bool ReadAttribute(bool inDeclaration) {
        if (ReadName().empty()) return false;
        SkipBlanks();
        if (AtEnd() || Peek() != '=') return false;
        ++m_at;
        SkipBlanks();
        if (AtEnd() || (Peek() != '"' && Peek() != '\'')) return false;
        const char quote = static_cast<char>(Peek());
        // Only the same kind of quote ends the value, so the other kind may stand inside it.
        const size_t end = m_text.find(quote, m_at + 1);
        if (end == std::string_view::npos) return false;
        const std::string_view value = m_text.substr(m_at + 1, end - m_at - 1);
        if (value.find('<') != std::string_view::npos) return false;
        if (inDeclaration && value.find('>') != std::string_view::npos) return false;
        m_at = end + 1;
        return true;
    }

    bool ReadDeclaration() {
        m_at += 5;
        for (;;) {
            const size_t before = m_at;
            SkipBlanks();
            if (LooksAt("?>")) {
                m_at += 2;
                return true;
            }
            // The cursor not having moved means that no blank came before the attribute. This
            // refuses "<?xmlversion" and attributes run together, while "<?xml?>" passes.
            if (m_at == before || !ReadAttribute(true)) return false;
        }
    }

    // Counts before comparing, so item number maxItems still passes and the next one fails.
    // Elements and attributes share the count over the whole text.
    bool Counted() { return ++m_items <= m_limits.maxItems; }

    // A start tag after its '<': name, attributes, then '>' (opened) or "/>" (empty).
    bool ReadStartTag(std::string_view& name, bool& empty) {
        ++m_at;
        name = ReadName();
        if (name.empty() || !Counted()) return false;
        for (int attributes = 0;; ++attributes) {
            const size_t before = m_at;
            SkipBlanks();
            if (AtEnd()) return false;
            if (Peek() == '>') {
                ++m_at;
                empty = false;
                return true;
            }
            if (LooksAt("/>")) {
                m_at += 2;
                empty = true;
                return true;
            }
            // Checked in this order, so an attribute over either limit is refused before it is
            // read. With a limit of 64, the 65th fails. As in the declaration, a blank must come
            // before each attribute.
            if (m_at == before || attributes >= m_limits.maxAttributesPerElement || !Counted() || !ReadAttribute(false))
                return false;
        }
    }

    bool ReadEndTag(std::string_view expected) {
        m_at += 2;
        // The expected name is never empty, because ReadStartTag refuses an empty one, so an end
        // tag without a readable name cannot match.
        if (ReadName() != expected) return false;
        SkipBlanks();
        if (AtEnd() || Peek() != '>') return false;
        ++m_at;
        return true;
    }

    // One top-level element with everything inside it, walked with an explicit stack.
    bool ReadElementTree() {
        // Holds the names of the elements still open, as views into the text and without copies.
        // Its fixed size is why a maxDepth above 64 is refused outright.
        std::array<std::string_view, 64> open{};
        if (m_limits.maxDepth < 1 || static_cast<size_t>(m_limits.maxDepth) > open.size()) return false;
        int depth = 0;
        do {
            // On the first round the cursor already stands on the '<' that Read saw, so text is
            // skipped only inside an element. Text that runs to the end leaves an element open and
            // fails.
            if (depth > 0) {
                // Text up to the next markup: TinyXML reads it as characters and entities.
                while (!AtEnd() && Peek() != '<') ++m_at;
                if (AtEnd()) return false;
            }
            if (LooksAt("</")) {
                // The depth test must come first, since depth - 1 would otherwise index before the
                // array.
                if (depth == 0 || !ReadEndTag(open[static_cast<size_t>(depth - 1)])) return false;
                --depth;
            } else if (LooksAt("<!--")) {
                if (depth == 0 || !SkipPast("<!--", "-->")) return false;
            } else if (LooksAt("<![CDATA[")) {
                if (depth == 0 || !SkipPast("<![CDATA[", "]]>")) return false;
            } else if (m_at + 1 < m_text.size() && IsNameStart(static_cast<unsigned char>(m_text[m_at + 1]))) {
                std::string_view name;
                bool empty = false;
                if (!ReadStartTag(name, empty)) return false;
                // An empty element is never pushed, so it may stand one level below the limit.
                // With a maxDepth of 2, <a><b><c/></b></a> passes, while <a><b><c></c></b></a>
                // fails at c. An empty top-level element leaves the depth at 0 and ends the loop.
                if (!empty) {
                    if (depth >= m_limits.maxDepth) return false;
                    open[static_cast<size_t>(depth++)] = name;
                }
            } else {
                return false;
            }
        } while (depth > 0);
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
    const XmlShapeLimits m_limits;
    int m_items = 0;
};

}  // namespace

bool IsPlainXml(std::string_view bytes, const XmlShapeLimits& limits) {
    // Must pass first: ShapeReader takes every byte from 127 up as a letter and does not check the
    // encoding itself.
    if (!IsCleanUtf8(bytes)) return false;
    return ShapeReader(bytes, limits).Read();
}
