// The lyric records: deep copies through the interfaces, the line search of a channel,
// the progress of a line and the beat search of a part.
#include "karvo/lyric/lyric_records.h"

#include "karvo/lyric/utf16_units.h"

namespace {

// A null text becomes an empty string, because building a std::wstring from a null pointer is
// undefined.
std::wstring TextOf(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// Times are compared as unsigned values: a negative time is later than every other.
uint32_t Unsigned(int time) { return static_cast<uint32_t>(time); }

// Both ends count, so a time where one range ends and the next begins lies in both, and the
// caller's search order decides. An end of -1 becomes 4294967295 and leaves the range open: 100 to
// -1 holds every time from 100 up.
bool Holds(int begin, int end, int time) { return Unsigned(begin) <= Unsigned(time) && Unsigned(time) <= Unsigned(end); }

template <class T>
T* ElementAt(std::vector<T>& items, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
    // returned leads into the vector, so it lasts only until the vector is changed.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(index)];
}

}  // namespace

// ---- copies through the interfaces ----

LYRIC_COLOR::LYRIC_COLOR(ILyricColor* source) {
    if (!source) return;
    ClrsingIn = source->GetSingInColor();
    ClrsingBor = source->GetSingBorderColor();
    ClrsangIn = source->GetSangInColor();
    ClrsangBor = source->GetSangBorderColor();
    Name = TextOf(source->GetName());
}

CLyricsScanTrack::CLyricsScanTrack(ILyricsScanTrack* source) {
    if (!source) return;
    TmBegin = source->GetBeginTime();
    TmEnd = source->GetEndTime();
    Txt = TextOf(source->GetText());
}

CPlayCount::CPlayCount(IPlayCount* source) {
    if (!source) return;
    Reserved = source->GetReserved();
    TmEnd = source->GetTime();
    BeatCount = source->GetBeatCount();
}

CLyricTrack::CLyricTrack(ILyricTrack* source) {
    if (!source) return;
    ColorType = TextOf(source->GetColorType());
    TmBegin = source->GetBeginTime();
    TmEnd = source->GetEndTime();
    Txt = TextOf(source->GetText());
    const int count = source->GetScanTrackCount();
    // Each child is copied through its own converting constructor. A null child still adds an
    // element with default values, so the indexes here match those of the source.
    for (int i = 0; i < count; ++i) ScanTracks.emplace_back(source->GetScanTrack(i));
}

LyricsChannel::LyricsChannel(ILyricChannel* source) {
    if (!source) return;
    const int count = source->GetTrackCount();
    for (int i = 0; i < count; ++i) Tracks.emplace_back(source->GetTrack(i));
}

CLyrics::CLyrics(ILyrics* source) {
    if (!source) return;
    ColorType = TextOf(source->GetColorType());
    const int beats = source->GetPlayCountCount();
    for (int i = 0; i < beats; ++i) PlayCounts.emplace_back(source->GetPlayCount(i));
    const int channels = source->GetChannelCount();
    for (int i = 0; i < channels; ++i) Channels.emplace_back(source->GetChannel(i));
}

LyricsChannel& LyricsChannel::operator=(const LyricsChannel& other) {
    Tracks = other.Tracks;
    // The remembered index belongs to the lines just replaced. Kept, it could make FindLine start
    // among the new lines and prefer a later one where two overlap.
    m_cachedIndex = 0;
    return *this;
}

LyricsChannel& LyricsChannel::operator=(LyricsChannel&& other) noexcept {
    Tracks = std::move(other.Tracks);
    m_cachedIndex = 0;
    return *this;
}

// ---- getters by index ----

ILyricsScanTrack* CLyricTrack::GetScanTrack(int index) { return ElementAt(ScanTracks, index); }
ILyricTrack* LyricsChannel::GetTrack(int index) { return ElementAt(Tracks, index); }
ILyricChannel* CLyrics::GetChannel(int index) { return ElementAt(Channels, index); }
IPlayCount* CLyrics::GetPlayCount(int index) { return ElementAt(PlayCounts, index); }

// ---- queries ----

bool CLyricTrack::GetProgress(int time, int& sungChars, int& currentLength, float& fraction) const {
    int sum = 0;
    for (const CLyricsScanTrack& syllable : ScanTracks) {
        const int length = Utf16Length(syllable.Txt);
        if (Holds(syllable.TmBegin, syllable.TmEnd, time)) {
            // Holds has just shown begin <= time <= end in unsigned terms, so neither this
            // subtraction nor the one for the elapsed time can wrap.
            const uint32_t span = Unsigned(syllable.TmEnd) - Unsigned(syllable.TmBegin);
            // A syllable without length is over the moment it begins.
            float part = span == 0 ? 1.0f
                                   : static_cast<float>(static_cast<double>(Unsigned(time) - Unsigned(syllable.TmBegin)) /
                                                        static_cast<double>(span));
            fraction = part < 0.0f ? 0.0f : (part > 1.0f ? 1.0f : part);
            sungChars = sum;
            currentLength = length;
            return true;
        }
        // The time lies before this syllable, in a gap or ahead of the line's first: the syllable
        // is reported as current with nothing of it sung. This relies on the syllables standing in
        // order of their begin times.
        if (Unsigned(time) < Unsigned(syllable.TmBegin)) {
            fraction = 0.0f;
            sungChars = sum;
            currentLength = length;
            return true;
        }
        sum += length;
    }
    sungChars = 0;
    currentLength = 0;
    fraction = 0.0f;
    return false;
}

// Looks at the line found last, then at those after it, and only then from the first, so steady
// playback seldom scans far. Both scans stop at the first line that begins later than the time, so
// the lines must be sorted by begin time, compared unsigned. A failed search keeps the remembered
// index.
CLyricTrack* LyricsChannel::FindLine(int time) {
    const size_t count = Tracks.size();
    auto holds = [&](size_t i) { return Holds(Tracks[i].TmBegin, Tracks[i].TmEnd, time); };
    auto startsLater = [&](size_t i) { return Unsigned(Tracks[i].TmBegin) > Unsigned(time); };
    if (m_cachedIndex < count) {
        if (holds(m_cachedIndex)) return &Tracks[m_cachedIndex];
        for (size_t i = m_cachedIndex + 1; i < count && !startsLater(i); ++i) {
            if (holds(i)) {
                m_cachedIndex = i;
                return &Tracks[i];
            }
        }
    }
    // Not at or after the line found last (a new channel, or the time went back): from
    // the first line.
    for (size_t i = 0; i < count && !startsLater(i); ++i) {
        if (holds(i)) {
            m_cachedIndex = i;
            return &Tracks[i];
        }
    }
    return nullptr;
}

CLyricTrack* CLyrics::FindLine(int row, int time) {
    if (row < 0 || static_cast<size_t>(row) >= Channels.size()) return nullptr;
    return Channels[static_cast<size_t>(row)].FindLine(time);
}

// An entry covers the time from its own TmEnd up to, but not including, that of the next. With 0,
// 500 and 1000, time 499 gives the first entry, 500 the second and 1000 null: the last entry only
// closes the one before it.
const CPlayCount* CLyrics::FindBeat(int time) const {
    // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty list.
    for (size_t i = 0; i + 1 < PlayCounts.size(); ++i) {
        if (Unsigned(PlayCounts[i].TmEnd) <= Unsigned(time) && Unsigned(time) < Unsigned(PlayCounts[i + 1].TmEnd))
            return &PlayCounts[i];
    }
    return nullptr;
}
