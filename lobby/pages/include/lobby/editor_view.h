// The head picture editor's geometry without its window: the picture fitted into the
// view, its zoom steps, the panned offset, the visible part, and the fixed-size square
// the member places over the wanted part.
#pragma once

#include "kvwin/types.h"

namespace lobby {

class EditorView {
public:
    // In client pixels of the editor.
    static constexpr RECT kView{19, 44, 399, 262};
    static constexpr int kViewWidth = kView.right - kView.left;    // 380
    static constexpr int kViewHeight = kView.bottom - kView.top;   // 218
    static constexpr RECT kInitialSquare{159, 103, 259, 203};
    static constexpr int kSquareSide = 100;
    static constexpr int kMaxZoomSteps = 25;
    static constexpr double kZoomFactor = 1.2;

    // A part of the scaled picture (source, scaled pixels) and where it lies in the view
    // (target, view pixels); both empty when nothing of the picture is in view.
    struct VisiblePart {
        RECT source{};
        RECT target{};
    };

    // A newly opened picture: fitted into the view with its proportions kept, then
    // rescaled. The zoom steps stay as they were.
    void Open(int width, int height);
    // The scaled size from the scales (a side below one pixel is one) and the picture
    // centred in the view.
    void Rescale();
    // False, with nothing changed, at the step limit.
    bool ZoomIn();
    bool ZoomOut();
    // Moves the picture by the pointer's movement, within the scaled size's reach.
    void Pan(int dx, int dy);
    // Moves the square by the pointer's movement, then pushes it back inside the view.
    void MoveSquare(int dx, int dy);
    VisiblePart Visible() const;

    bool HasPicture() const { return m_width > 0 && m_height > 0; }
    int PictureWidth() const { return m_width; }
    int PictureHeight() const { return m_height; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    int ZoomSteps() const { return m_zoomSteps; }
    int ScaledWidth() const { return m_scaledWidth; }
    int ScaledHeight() const { return m_scaledHeight; }
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }
    const RECT& Square() const { return m_square; }
    // The 99 x 99 view pixels inside the square's frame, which the preview and the saved
    // picture scale to 100 x 100 (view coordinates).
    RECT InsideFrame() const;

private:
    int m_width = 0;
    int m_height = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_zoomSteps = 0;
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    RECT m_square = kInitialSquare;
};

}  // namespace lobby
