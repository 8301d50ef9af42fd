// CRanerLyric draws one line of lyrics the karaoke way: the text outlined in its colours
// for text not yet sung and, from the left edge up to the singer's position, the same
// text in its colours for sung text. The line is painted once into a two-band cache
// (sing colours above, sang colours below), so a frame costs one or two band copies.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "karvo/lyric/lyric_interfaces.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"

// The outline's fixed opacity: the player's lyric window and the lyric blend filter.
inline constexpr uint8_t kPlayerOutlineAlpha = 0xC8;
inline constexpr uint8_t kFilterOutlineAlpha = 0xE6;

// Where a renderer draws: a window's graphics, or a video frame.
class LyricCanvas {
public:
    virtual ~LyricCanvas() = default;
    // Draws the part `source` of the band cache (premultiplied ARGB), unscaled, with its
    // top-left corner at (x, y), over what is there.
    virtual void DrawBand(kvgdi::Bitmap& bands, const kvgdi::Rect& source, int x, int y) = 0;
    // Limits later drawing to the rectangle (the limit stays) and fills it opaque black.
    virtual void ClearRect(const kvgdi::Rect& rect) = 0;
};

// A canvas on a Graphics (the player's lyric window draws into a memory bitmap).
class GraphicsLyricCanvas final : public LyricCanvas {
public:
    explicit GraphicsLyricCanvas(kvgdi::Graphics& graphics) : m_graphics(graphics) {}
    void DrawBand(kvgdi::Bitmap& bands, const kvgdi::Rect& source, int x, int y) override;
    void ClearRect(const kvgdi::Rect& rect) override;

private:
    kvgdi::Graphics& m_graphics;
};

class CRanerLyric {
public:
    // Colours at construction: sing outline 0xFF00FFFF, sing fill 0xFFFF0000, sang
    // outline 0xFF000000, sang fill 0xFF00FF7B.
    explicit CRanerLyric(uint8_t outlineAlpha);
    virtual ~CRanerLyric();
    CRanerLyric(const CRanerLyric&) = delete;
    CRanerLyric& operator=(const CRanerLyric&) = delete;

    // Draws the line at the line rectangle. sungChars and currentLength count UTF-16
    // units of the text; fraction (0 to 1) is the part of the current syllable sung. The
    // wipe covers every character before the current syllable and that fraction of the
    // syllable's measured width, wherever the alignment puts the text. Nothing without a
    // font or with an empty rectangle.
    void Draw(LyricCanvas& canvas, std::wstring_view text, int sungChars, int currentLength, float fraction);

    // A new width or height drops the cache; a new position keeps it.
    void SetRect(const kvgdi::Rect& rect);
    const kvgdi::Rect& GetRect() const { return m_rect; }
    // Colours show from the next repaint of the cache (a new text, size or Clear).
    void SetSingColors(LyricArgb fill, LyricArgb outline);
    void SetSangColors(LyricArgb fill, LyricArgb outline);
    void SetAlign(kvgdi::StringAlignment alignment);
    // Not owned: the owner keeps the font alive while the renderer may draw.
    void SetFont(const kvgdi::Font* font) { m_font = font; }
    const kvgdi::Font* GetFont() const { return m_font; }

    // Drops the cache, limits the canvas to the line rectangle and fills it black.
    void Clear(LyricCanvas& canvas);

private:
    struct CharacterSpan {
        float left = 0;
        float right = 0;
        bool visible = false;
    };

    void Repaint();
    void DrawOutlined(kvgdi::Graphics& graphics, const kvgdi::RectF& band, LyricArgb fill, LyricArgb outline);
    void MeasureCharacters(kvgdi::Graphics& graphics);
    // The right edge of the wipe, in pixels from the line's left edge.
    int WipeEnd(int sungChars, int currentLength, float fraction) const;
    void DropCache();

    const uint8_t m_outlineAlpha;
    const kvgdi::Font* m_font = nullptr;
    kvgdi::StringFormat m_format;
    kvgdi::Rect m_rect;
    LyricArgb m_singOutline = 0xFF00FFFF;
    LyricArgb m_singFill = 0xFFFF0000;
    LyricArgb m_sangOutline = 0xFF000000;
    LyricArgb m_sangFill = 0xFF00FF7B;
    std::unique_ptr<kvgdi::Bitmap> m_bands;   // width x 2 heights: sing band above, sang band below
    std::wstring m_cachedText;
    int m_cachedUnits = 0;                     // UTF-16 length of m_cachedText
    std::vector<CharacterSpan> m_spans;        // where each character of m_cachedText lies
};
