// The records of a lyric document: colour sets, syllables, beat marks, lines, channels
// (screen rows) and parts. Each implements its getter interface and can be copied deeply
// from it. Times are milliseconds x 1024 in 32 bits, compared as unsigned values.
#pragma once

#include <string>
#include <vector>

#include "karvo/lyric/lyric_interfaces.h"

// A named colour set: fill and outline of text not yet sung and of sung text.
struct LYRIC_COLOR final : ILyricColor {
    LyricArgb ClrsingIn = 0xFFFFFFFF;
    LyricArgb ClrsingBor = 0xFF000000;
    LyricArgb ClrsangIn = 0xFF4000FF;
    LyricArgb ClrsangBor = 0xFFFFFFFF;
    std::wstring Name;

    LYRIC_COLOR() = default;
    LYRIC_COLOR(const LYRIC_COLOR&) = default;
    LYRIC_COLOR& operator=(const LYRIC_COLOR&) = default;
    // A copy through the getters; null gives the default set.
    explicit LYRIC_COLOR(ILyricColor* source);

    const wchar_t* GetName() override { return Name.c_str(); }
    LyricArgb GetSingInColor() override { return ClrsingIn; }
    LyricArgb GetSingBorderColor() override { return ClrsingBor; }
    LyricArgb GetSangInColor() override { return ClrsangIn; }
    LyricArgb GetSangBorderColor() override { return ClrsangBor; }
};

// One timed syllable (or word) of a line.
struct CLyricsScanTrack final : ILyricsScanTrack {
    int TmBegin = 0;
    int TmEnd = 0;
    std::wstring Txt;

    CLyricsScanTrack() = default;
    CLyricsScanTrack(int begin, int end, std::wstring text) : TmBegin(begin), TmEnd(end), Txt(std::move(text)) {}
    CLyricsScanTrack(const CLyricsScanTrack&) = default;
    CLyricsScanTrack& operator=(const CLyricsScanTrack&) = default;
    explicit CLyricsScanTrack(ILyricsScanTrack* source);

    int GetBeginTime() override { return TmBegin; }
    int GetEndTime() override { return TmEnd; }
    const wchar_t* GetText() override { return Txt.c_str(); }
};

// A beat mark: from TmEnd on, BeatCount (1 to 4) quarters of the beat image show.
struct CPlayCount final : IPlayCount {
    int Reserved = 0;
    int TmEnd = 0;
    int BeatCount = 0;

    CPlayCount() = default;
    CPlayCount(int reserved, int time, int beatCount) : Reserved(reserved), TmEnd(time), BeatCount(beatCount) {}
    CPlayCount(const CPlayCount&) = default;
    CPlayCount& operator=(const CPlayCount&) = default;
    explicit CPlayCount(IPlayCount* source);

    int GetReserved() override { return Reserved; }
    int GetTime() override { return TmEnd; }
    int GetBeatCount() override { return BeatCount; }
};

// One lyric line, on screen from TmBegin to TmEnd inclusive. Txt is the syllables'
// texts one after the other: the wipe counts its characters by their lengths.
struct CLyricTrack final : ILyricTrack {
    std::vector<CLyricsScanTrack> ScanTracks;
    std::wstring Txt;
    std::wstring ColorType;   // empty: the part's colour set; "Chorus" marks a chorus line
    int TmBegin = 0;
    int TmEnd = 0;

    CLyricTrack() = default;
    CLyricTrack(const CLyricTrack&) = default;
    CLyricTrack& operator=(const CLyricTrack&) = default;
    CLyricTrack(CLyricTrack&&) = default;
    CLyricTrack& operator=(CLyricTrack&&) = default;
    explicit CLyricTrack(ILyricTrack* source);

    const wchar_t* GetColorType() override { return ColorType.c_str(); }
    int GetBeginTime() override { return TmBegin; }
    int GetEndTime() override { return TmEnd; }
    const wchar_t* GetText() override { return Txt.c_str(); }
    int GetScanTrackCount() override { return static_cast<int>(ScanTracks.size()); }
    ILyricsScanTrack* GetScanTrack(int index) override;

    // How far the line is sung at the time: the UTF-16 units of the syllables already
    // over, the length of the syllable being sung (or next) and the part of it sung
    // (0 to 1). False, with all three 0, once the last syllable is over or when there is
    // none.
    bool GetProgress(int time, int& sungChars, int& currentLength, float& fraction) const;
};

// One screen row of a part: its lines in order of TmBegin.
class LyricsChannel final : public ILyricChannel {
public:
    std::vector<CLyricTrack> Tracks;

    LyricsChannel() = default;
    // Copies find from the first line again.
    LyricsChannel(const LyricsChannel& other) : Tracks(other.Tracks) {}
    LyricsChannel& operator=(const LyricsChannel& other);
    LyricsChannel(LyricsChannel&& other) noexcept : Tracks(std::move(other.Tracks)) {}
    LyricsChannel& operator=(LyricsChannel&& other) noexcept;
    explicit LyricsChannel(ILyricChannel* source);

    int GetTrackCount() override { return static_cast<int>(Tracks.size()); }
    ILyricTrack* GetTrack(int index) override;

    // The line showing at the time, or null. Remembers the line found, so that queries at
    // growing times cost a comparison or two.
    CLyricTrack* FindLine(int time);

private:
    size_t m_cachedIndex = 0;
};

// One sung part: its beat marks, its two channels (0 the upper row, 1 the lower) and its
// name, which is also the name of its colour set ("Mail", "FMail", "Chorus", ...).
struct CLyrics final : ILyrics {
    std::vector<CPlayCount> PlayCounts;
    std::vector<LyricsChannel> Channels;
    std::wstring ColorType;

    CLyrics() = default;
    CLyrics(const CLyrics&) = default;
    CLyrics& operator=(const CLyrics&) = default;
    CLyrics(CLyrics&&) = default;
    CLyrics& operator=(CLyrics&&) = default;
    // A deep copy through the getters: name, beat marks, then channels with their lines
    // and syllables. Null gives an empty part.
    explicit CLyrics(ILyrics* source);

    const wchar_t* GetColorType() override { return ColorType.c_str(); }
    int GetChannelCount() override { return static_cast<int>(Channels.size()); }
    ILyricChannel* GetChannel(int index) override;
    IPlayCount* GetPlayCount(int index) override;
    int GetPlayCountCount() override { return static_cast<int>(PlayCounts.size()); }

    // The line of the row showing at the time; null for a row the part does not have.
    CLyricTrack* FindLine(int row, int time);
    // The beat mark whose time has come and whose successor's has not; the last mark is
    // never returned.
    const CPlayCount* FindBeat(int time) const;
    void AddChannel(const LyricsChannel& channel) { Channels.push_back(channel); }
};
