// Where characters of a line lie, measured with the drawing layer as a row of the given
// size lays them out: the expected wipe, worked out apart from the renderer.
#pragma once

#include <QImage>
#include <string_view>
#include <utility>

#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/region.h"
#include "kvgdi/surface.h"

namespace lyric_test {

// Left and right edge of the characters [first, first + count), from the row's left edge.
inline std::pair<float, float> MeasureCharacters(const kvgdi::Font& font, int rowWidth, int rowHeight, std::wstring_view text,
                                                 int first, int count, kvgdi::StringAlignment align) {
    QImage scratch = kvgdi::MakeArgbImage(8, 8);
    kvgdi::Graphics graphics(&scratch);
    kvgdi::StringFormat format;
    format.SetAlignment(align);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    const kvgdi::CharacterRange range(first, count);
    format.SetMeasurableCharacterRanges(1, &range);
    kvgdi::Region region;
    graphics.MeasureCharacterRanges(text.data(), static_cast<int>(text.size()), &font,
                                    kvgdi::RectF(0, 0, static_cast<float>(rowWidth), static_cast<float>(rowHeight)), &format,
                                    1, &region);
    kvgdi::RectF bounds;
    region.GetBounds(&bounds, &graphics);
    return {bounds.X, bounds.GetRight()};
}

}  // namespace lyric_test
