// CQplBmp: one picture holding four equal images side by side (a button's normal, mouse
// over, pressed and disabled looks), drawn one slice at a time with a transparent colour.
#pragma once

#include <kvgdi/graphics.h>

#include <memory>

#include "ui/picture.h"

namespace updater {

class CQplBmp {
public:
    bool SetBitmap(int resourceId);

    int SliceWidth() const { return m_picture.Width() / 4; }
    int Height() const { return m_picture.Height(); }
    const ZPicture& Picture() const { return m_picture; }

    // Draws slice 0..3 at (x, y); pixels of exactly the transparent colour (its alpha
    // ignored) leave the background as it was.
    bool Draw(kvgdi::Graphics& graphics, int slice, int x, int y, kvgdi::ARGB transparent);

private:
    ZPicture m_picture;
    std::unique_ptr<kvgdi::Bitmap> m_keyed;   // the picture with the transparent colour cleared
    kvgdi::ARGB m_keyedColour = 0;
};

// The slice a four-state button shows.
inline int ButtonSlice(bool disabled, bool pressed, bool over) {
    if (disabled) return 3;
    if (pressed) return 2;
    return over ? 1 : 0;
}

}  // namespace updater
