// What one frame of a lyric window shows for a song time: opaque black, the beat marks of
// both parts, and the two rows (the upper left-aligned, the lower right-aligned) drawn by
// their karaoke renderers from the lyric document. Not thread-safe: its window draws
// under its frame lock.
#pragma once

#include <array>
#include <string>

#include "karvo/lyric/lyrics_data.h"
#include "karvo/lyric/raner_lyric.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvwin/types.h"

class LyricFramePainter {
public:
    LyricFramePainter();

    CLyricsData& Document() { return m_document; }

    // The beat picture's name in the skin's picture store, and the rectangle its left k
    // quarters are stretched over for beat k.
    void SetBeatImageName(const std::wstring& name) { m_beatImageName = name; }
    const std::wstring& BeatImageName() const { return m_beatImageName; }
    void SetBeatRect(const RECT& rect) { m_beatRect = rect; }
    void SetRowRect(int row, const RECT& rect);
    // Not owned: the caller keeps the font while frames may draw with it. The rows'
    // cached lines are dropped, so they are drawn again in the new font.
    void SetFont(const kvgdi::Font* font);

    // Both rows inactive and empty.
    void ResetRows();
    // The rows' cached lines forgotten, their rectangles filled black.
    void ClearRows(kvgdi::Graphics& graphics);

    void Paint(kvgdi::Graphics& graphics, int time);

private:
    void PaintBeats(kvgdi::Graphics& graphics, int time);
    void PaintRows(kvgdi::Graphics& graphics, int time);

    CLyricsData m_document;
    std::array<LyricLine, 2> m_rows;
    std::array<CRanerLyric, 2> m_renderers{CRanerLyric(kPlayerOutlineAlpha), CRanerLyric(kPlayerOutlineAlpha)};
    std::wstring m_beatImageName;
    RECT m_beatRect{0, 0, 353, 95};
};
