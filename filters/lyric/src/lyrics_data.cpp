// The lyric document: its seeded colour table, the row query and the part list.
#include "karvo/lyric/lyrics_data.h"

namespace {

// The UTF-16 code units of UTF-32 text, one at a time.
class Utf16Units {
public:
    // Only a view is held, so the text must outlive this object.
    explicit Utf16Units(std::wstring_view text) : m_text(text) {}
    bool AtEnd() const { return m_index >= m_text.size(); }
    uint32_t Next() {
        const auto c = static_cast<uint32_t>(m_text[m_index]);
        if (c < 0x10000) {
            ++m_index;
            return c;
        }
        const uint32_t v = c - 0x10000;
        // A character from 0x10000 up comes out in two calls. m_index stays on it after the first,
        // so AtEnd cannot report the end between the halves. U+1F600 leaves v = 0xF600 and gives
        // 0xD83D, then 0xDE00.
        if (!m_lowPending) {
            m_lowPending = true;
            return 0xD800 + ((v >> 10) & 0x3FF);
        }
        m_lowPending = false;
        ++m_index;
        return 0xDC00 + (v & 0x3FF);
    }

private:
    std::wstring_view m_text;
    size_t m_index = 0;
    bool m_lowPending = false;
};

LYRIC_COLOR SeededColor(const wchar_t* name, LyricArgb sangIn) {
    LYRIC_COLOR color;
    color.ClrsangIn = sangIn;
    color.Name = name;
    return color;
}

}  // namespace

void LyricLine::Clear() {
    Active = false;
    Text.clear();
    SungChars = 0;
    CurLength = 0;
    Fraction = 0.0f;
    ClrsingIn = ClrsingBor = ClrsangIn = ClrsangBor = 0;
}

// Orders by UTF-16 units, which differs from the order of the wchar_t values: U+1F600 comes before
// U+FF01, because its first unit 0xD83D is the smaller. When one text is the beginning of the
// other, the shorter comes first; equal texts give false both ways, as a map's ordering requires.
bool Utf16OrdinalLess::operator()(std::wstring_view a, std::wstring_view b) const {
    Utf16Units left(a);
    Utf16Units right(b);
    while (!left.AtEnd() && !right.AtEnd()) {
        const uint32_t x = left.Next();
        const uint32_t y = right.Next();
        if (x != y) return x < y;
    }
    return left.AtEnd() && !right.AtEnd();
}

CLyricsData::CLyricsData() {
    for (const auto& [name, sangIn] : {std::pair{kColorMale, kMaleSangColor}, std::pair{kColorFemale, kFemaleSangColor},
                                       std::pair{kColorChorus, kChorusSangColor}, std::pair{kColorFallback, kMaleSangColor}})
        Colors.emplace(name, SeededColor(name, sangIn));
}

CLyricsData::~CLyricsData() = default;

// On false only Active has been reset. The text, counts and colours of the row keep their earlier
// contents, so a caller must look at the result or at Active first.
bool CLyricsData::GetRow(int partIndex, int time, int rowIndex, LyricLine& out) {
    out.Active = false;
    if (partIndex < 0 || static_cast<size_t>(partIndex) >= Parts.size()) return false;
    CLyrics& part = Parts[static_cast<size_t>(partIndex)];
    CLyricTrack* line = part.FindLine(rowIndex, time);
    if (!line) return false;
    out.Active = true;
    out.Text = line->Txt;   // reuses the row's storage
    // Past the last syllable the line shows as not yet sung.
    line->GetProgress(time, out.SungChars, out.CurLength, out.Fraction);

    const std::wstring& name = line->ColorType.empty() ? part.ColorType : line->ColorType;
    auto entry = Colors.find(name);
    // A name without an entry takes the fallback entry. That one can be absent too, since Clear
    // empties the table, and then the default colours of LYRIC_COLOR apply.
    if (entry == Colors.end()) entry = Colors.find(std::wstring_view(kColorFallback));
    const LYRIC_COLOR fallback;
    const LYRIC_COLOR& color = entry != Colors.end() ? entry->second : fallback;
    out.ClrsingIn = color.ClrsingIn;
    out.ClrsingBor = color.ClrsingBor;
    out.ClrsangIn = color.ClrsangIn;
    out.ClrsangBor = color.ClrsangBor;
    return true;
}

// The pointers lead into Parts and stay owned by the document. AddLyrics may move the parts and
// Clear destroys them, so the list must be fetched again after either.
void CLyricsData::GetLyricsList(std::vector<ILyrics*>& parts) {
    parts.clear();
    for (CLyrics& part : Parts) parts.push_back(&part);
}

bool CLyricsData::SetColor(ILyricColor* color, std::wstring_view name) {
    if (!color) return false;
    // Copied before the table is touched, so the source may itself be an entry of the table. The
    // entry is filed under the name argument, while its own Name comes from the source, so the two
    // can differ.
    LYRIC_COLOR copy(color);
    auto entry = Colors.find(name);
    if (entry != Colors.end())
        entry->second = std::move(copy);
    else
        Colors.emplace(std::wstring(name), std::move(copy));
    return true;
}

void CLyricsData::AddLyrics(ILyrics* part) {
    if (part) Parts.emplace_back(part);
}

// The seeded colours go as well and are not put back here.
void CLyricsData::Clear() {
    Parts.clear();
    Colors.clear();
}
