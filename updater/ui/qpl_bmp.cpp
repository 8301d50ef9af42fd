// Slices of a four-state picture, with colour-key transparency.
#include "ui/qpl_bmp.h"

namespace updater {

// Draws one quarter of a picture with one colour left out. The first Draw copies the bitmap and
// clears the pixels of that colour; later calls reuse the copy until the colour changes or
// SetBitmap loads another picture.
bool CQplBmp::SetBitmap(int resourceId) {
    m_keyed.reset();
    return m_picture.LoadFromResource(resourceId);
}

bool CQplBmp::Draw(kvgdi::Graphics& graphics, int slice, int x, int y, kvgdi::ARGB transparent) {
    if (!m_picture.Loaded() || slice < 0 || slice > 3) return false;
    // Alpha is forced to opaque so that 0xFFFFFF matches a white pixel.
    transparent |= 0xFF000000;
    if (!m_keyed || m_keyedColour != transparent) {
        m_keyed = m_picture.GetBitmap()->Clone();
        if (!m_keyed) return false;
        for (int row = 0; row < m_picture.Height(); ++row) {
            for (int column = 0; column < m_picture.Width(); ++column) {
                kvgdi::Color colour;
                m_keyed->GetPixel(column, row, &colour);
                if ((colour.GetValue() | 0xFF000000) == transparent && colour.GetA() == 255)
                    m_keyed->SetPixel(column, row, kvgdi::Color(0));
            }
        }
        m_keyedColour = transparent;
    }
    // A strip 424 pixels wide has slices of 106, so slice 2 starts at 212.
    int width = SliceWidth();
    return graphics.DrawImage(m_keyed.get(), x, y, slice * width, 0, width, m_picture.Height(), kvgdi::UnitPixel) ==
           kvgdi::Ok;
}

}  // namespace updater
