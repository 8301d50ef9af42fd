// A song's lyric document: its parts, the song and singer names and the table of named
// colour sets, and the row query the lyric renderers ask on every frame.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "karvo/lyric/lyric_records.h"

// Sung fills of the seeded colour sets.
inline constexpr LyricArgb kMaleSangColor = 0xFF4000FF;
inline constexpr LyricArgb kFemaleSangColor = 0xFFFF0040;
inline constexpr LyricArgb kChorusSangColor = 0xFF00A000;
inline constexpr LyricArgb kSecondSameVoiceSangColor = 0xFF8000FF;

// The colour-set names of the parts.
inline constexpr const wchar_t* kColorMale = L"Mail";
inline constexpr const wchar_t* kColorFemale = L"FMail";
inline constexpr const wchar_t* kColorChorus = L"Chorus";
inline constexpr const wchar_t* kColorFallback = L"Def";

// What a row shows: the line's text, how much of it is sung and its four colours.
struct LyricLine {
    bool Active = false;
    std::wstring Text;
    int SungChars = 0;       // UTF-16 units of the syllables sung
    int CurLength = 0;       // UTF-16 units of the syllable being sung
    float Fraction = 0.0f;   // how much of that syllable is sung, 0 to 1
    LyricArgb ClrsingIn = 0;
    LyricArgb ClrsingBor = 0;
    LyricArgb ClrsangIn = 0;
    LyricArgb ClrsangBor = 0;

    // Inactive, empty text and zeros (the text keeps its storage).
    void Clear();
};

// Orders names by their UTF-16 code units, as the colour table has always been ordered
// (characters outside the BMP sort before U+E000..U+FFFF).
struct Utf16OrdinalLess {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const;
};

class CLyricsData {
public:
    using ColorTable = std::map<std::wstring, LYRIC_COLOR, Utf16OrdinalLess>;

    std::vector<CLyrics> Parts;
    std::wstring SongName;
    std::wstring SingerName;
    ColorTable Colors;

    // No parts, empty names, and the colour sets "Mail", "FMail", "Chorus" and "Def".
    CLyricsData();
    CLyricsData(const CLyricsData&) = default;
    CLyricsData& operator=(const CLyricsData&) = default;
    virtual ~CLyricsData();

    // The line of the part's row showing at the time, with its progress and colours:
    // the line's colour set, else the part's, else "Def", else the default set.
    bool GetRow(int partIndex, int time, int rowIndex, LyricLine& out);

    // A pointer to each part, in order (the vector is cleared first).
    void GetLyricsList(std::vector<ILyrics*>& parts);

    // The table's entry under the name becomes a copy of the colour (keeping the
    // colour's own Name). False for a null colour.
    bool SetColor(ILyricColor* color, std::wstring_view name);

    // Appends a deep copy of the part; nothing for null.
    void AddLyrics(ILyrics* part);

    // Removes the parts and the colour table (the names stay).
    void Clear();
    void ClearColors() { Colors.clear(); }

    // The lyric file. SaveFile replaces the file with the whole document, or leaves no
    // file when it cannot be written. LoadFile adds the file's parts and colour sets to
    // the document and takes its names; a file that is missing, damaged or too large
    // leaves the document as it was (false).
    bool SaveFile(const std::wstring& path) const;
    bool LoadFile(const std::wstring& path);
};

// The names of the engine's two parts from their melody types (1 male, 2 female, 3
// chorus); a type outside 1 to 3 gives an empty name.
std::pair<std::wstring, std::wstring> MelodyTypeNames(int type1, int type2);

// The sung fills of the two parts from their melody types.
std::pair<LyricArgb, LyricArgb> MelodyTypeColors(int type1, int type2);
