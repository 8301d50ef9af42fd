// The lyric blend filter's class and property interface, as the player creates and feeds
// it. Pictures and fonts cross as Qt objects; the filter keeps pointers, not copies, so
// the caller keeps them alive while the graph exists.
#pragma once

#include "karvo/lyric/lyric_interfaces.h"
#include "kvcom/unknown.h"

class QFont;
class QImage;

inline constexpr CLSID CLSID_LyricBlendFilter = kvcom::GuidLiteral("D14D7699-B556-4C9D-99E8-841CC9CF71CE");
inline constexpr IID IID_ILyricOverlay2 = kvcom::GuidLiteral("F1402BA9-4002-42DE-98F4-ADD0FAC56F6B");

// The file name of the plug-in module in the program folder.
inline constexpr const char* kLyricBlendFilterModule = "LyricBlendFilter.so";

// Times of the lyrics are milliseconds x 1024; the title window is in milliseconds.
struct ILyricOverlay2 : IUnknown {
    // Null: S_FALSE. Else the lyric time comes from the function instead of the samples.
    virtual HRESULT SetTimeCallback(int (*timeSource)()) = 0;
    // The beat-mark picture (null allowed).
    virtual HRESULT SetBeatImage(const QImage* image) = 0;
    // Null: S_FALSE. A font without a resolved family or size lays the rows out with no
    // height and reaches no renderer (S_FALSE); else every renderer uses it (S_OK).
    virtual HRESULT SetFont(const QFont* font) = 0;
    // Song and singer name (null: empty).
    virtual HRESULT SetTitle(const wchar_t* songName, const wchar_t* singerName) = 0;
    // E_INVALIDARG when end is before start.
    virtual HRESULT SetTitleTime(int startMs, int endMs) = 0;
    // Appends a deep copy of the part.
    virtual HRESULT AddLyrics(ILyrics* part) = 0;
    // Removes every part and the whole colour table.
    virtual HRESULT ClearLyrics() = 0;
    // Stores a copy of the colour set under the name, and returns E_NOTIMPL all the same.
    virtual HRESULT SetLyricColor(const wchar_t* name, ILyricColor* color) = 0;
    virtual HRESULT ClearLyricColors() = 0;

protected:
    ~ILyricOverlay2() = default;
};
