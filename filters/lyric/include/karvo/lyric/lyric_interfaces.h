// The getter interfaces through which a lyric document crosses from the player into the
// lyric blend filter module. Their slot order is the contract between the two binaries:
// the filter calls them through vtables of objects the player made.
#pragma once

#include <cstdint>

// A colour as 0xAARRGGBB, not premultiplied.
using LyricArgb = uint32_t;

// Texts are the record's own NUL-terminated characters, valid while the record lives
// unchanged. A getter by index returns null for an index below 0 or not below the count.

struct ILyricColor {
    virtual const wchar_t* GetName() = 0;
    virtual LyricArgb GetSingInColor() = 0;
    virtual LyricArgb GetSingBorderColor() = 0;
    virtual LyricArgb GetSangInColor() = 0;
    virtual LyricArgb GetSangBorderColor() = 0;

protected:
    ~ILyricColor() = default;   // never deleted through the interface
};

struct ILyricsScanTrack {
    virtual int GetBeginTime() = 0;
    virtual int GetEndTime() = 0;
    virtual const wchar_t* GetText() = 0;

protected:
    ~ILyricsScanTrack() = default;
};

struct IPlayCount {
    virtual int GetReserved() = 0;
    virtual int GetTime() = 0;
    virtual int GetBeatCount() = 0;

protected:
    ~IPlayCount() = default;
};

struct ILyricTrack {
    virtual const wchar_t* GetColorType() = 0;
    virtual int GetBeginTime() = 0;
    virtual int GetEndTime() = 0;
    virtual const wchar_t* GetText() = 0;
    virtual int GetScanTrackCount() = 0;
    virtual ILyricsScanTrack* GetScanTrack(int index) = 0;
    virtual ~ILyricTrack() = default;
};

struct ILyricChannel {
    virtual int GetTrackCount() = 0;
    virtual ILyricTrack* GetTrack(int index) = 0;

protected:
    ~ILyricChannel() = default;
};

struct ILyrics {
    virtual const wchar_t* GetColorType() = 0;
    virtual int GetChannelCount() = 0;
    virtual ILyricChannel* GetChannel(int index) = 0;
    virtual IPlayCount* GetPlayCount(int index) = 0;
    virtual int GetPlayCountCount() = 0;
    virtual ~ILyrics() = default;
};
