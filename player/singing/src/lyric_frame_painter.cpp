/*
 * Paints one lyric frame for a given time: a black background, then the beat picture, then two
 * rows of text. The document supplies the beat and the lines for that time. Two arrays persist
 * between frames: m_rows with the line state that GetRow updates, and m_renderers with each row's
 * alignment, rectangle, font and cached line. Rectangles and font are used as they stand, so they
 * are set before painting.
 */
#include "singing/lyric_frame_painter.h"

#include "uikit/image_res_manager.h"

namespace {

constexpr kvgdi::ARGB kFrameBackground = 0xFF000000;

// A canvas that draws nothing: clearing a renderer on it only forgets its cached line.
class ForgettingCanvas final : public LyricCanvas {
public:
    void DrawBand(kvgdi::Bitmap&, const kvgdi::Rect&, int, int) override {}
    void ClearRect(const kvgdi::Rect&) override {}
};

}  // namespace

LyricFramePainter::LyricFramePainter() {
    m_renderers[0].SetAlign(kvgdi::StringAlignmentNear);
    m_renderers[1].SetAlign(kvgdi::StringAlignmentFar);
}

void LyricFramePainter::SetRowRect(int row, const RECT& rect) {
    if (row < 0 || row > 1) return;
    // Converts edges to origin and size: left 10, top 20, right 110, bottom 70 becomes a rectangle
    // at 10, 20 that is 100 wide and 50 high.
    m_renderers[static_cast<size_t>(row)].SetRect(
        kvgdi::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void LyricFramePainter::SetFont(const kvgdi::Font* font) {
    ForgettingCanvas nowhere;
    for (CRanerLyric& renderer : m_renderers) {
        renderer.SetFont(font);
        // The cached line belongs to the previous font and has to be dropped. No surface is at
        // hand here, hence the canvas that draws nothing.
        renderer.Clear(nowhere);
    }
}

// Resets only the line state; the renderers keep their cached lines until a Clear.
void LyricFramePainter::ResetRows() {
    for (LyricLine& row : m_rows) row.Clear();
}

void LyricFramePainter::ClearRows(kvgdi::Graphics& graphics) {
    GraphicsLyricCanvas canvas(graphics);
    for (CRanerLyric& renderer : m_renderers) renderer.Clear(canvas);
}

// The clear wipes the whole surface, so it comes first, and beats and rows are drawn anew on each
// call. Rows come last and lie over the beats where they overlap.
void LyricFramePainter::Paint(kvgdi::Graphics& graphics, int time) {
    graphics.Clear(kvgdi::Color(kFrameBackground));
    PaintBeats(graphics, time);
    PaintRows(graphics, time);
}

void LyricFramePainter::PaintBeats(kvgdi::Graphics& graphics, int time) {
    const CImageResManager* store = CImageResManager::GetInstance();
    kvgdi::Bitmap* image = store ? store->GetImage(m_beatImageName) : nullptr;
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return;
    const int imageWidth = static_cast<int>(image->GetWidth());
    const int imageHeight = static_cast<int>(image->GetHeight());
    // Part 1 draws over part 0, into the same rectangle.
    for (size_t part = 0; part < 2 && part < m_document.Parts.size(); ++part) {
        const CPlayCount* beat = m_document.Parts[part].FindBeat(time);
        // Counts outside 1 to 4 draw nothing, which keeps the fraction below from exceeding the
        // whole picture.
        if (!beat || beat->BeatCount < 1 || beat->BeatCount > 4) continue;
        const int quarters = beat->BeatCount;
        // Source and destination are cut to the same fraction, so the picture is cropped and not
        // squeezed. For 3 beats, a 200 wide rectangle is filled to 150 from the left three
        // quarters of the image. Multiplying before dividing matters, as 3 / 4 alone is 0 in
        // integers.
        const kvgdi::Rect destination(m_beatRect.left, m_beatRect.top, (m_beatRect.right - m_beatRect.left) * quarters / 4,
                                      m_beatRect.bottom - m_beatRect.top);
        graphics.DrawImage(image, destination, 0, 0, imageWidth * quarters / 4, imageHeight, kvgdi::UnitPixel);
    }
}

void LyricFramePainter::PaintRows(kvgdi::Graphics& graphics, int time) {
    GraphicsLyricCanvas canvas(graphics);
    for (int row = 0; row < 2; ++row) {
        LyricLine& line = m_rows[static_cast<size_t>(row)];
        // A row without a line of part 0 shows part 1's line.
        if (!m_document.GetRow(0, time, row, line)) m_document.GetRow(1, time, row, line);
        // Both parts had no line to show for this row, so its renderer is left untouched.
        if (!line.Active) continue;
        CRanerLyric& renderer = m_renderers[static_cast<size_t>(row)];
        renderer.SetSingColors(line.ClrsingIn, line.ClrsingBor);
        renderer.SetSangColors(line.ClrsangIn, line.ClrsangBor);
        renderer.Draw(canvas, line.Text, line.SungChars, line.CurLength, line.Fraction);
    }
}
