/*
 * Keeps the geometry of a picture editor: how large the picture is drawn, where it lies in the
 * view, and a square of fixed size that moves over it. Open picks the starting scale, and each
 * zoom step changes it and goes through Rescale, which centres the picture again, so an earlier
 * Pan is lost. Visible and InsideFrame turn this state into rectangles for the caller.
 */
#include "lobby/editor_view.h"

#include <algorithm>

namespace lobby {
namespace {

int ScaledSide(int side, double scale) {
    const double scaled = side * scale + 0.5;
    // A picture zoomed far out still shows as a pixel; the cap keeps the number an int
    // however far it is zoomed in (nothing of that size is ever made).
    return static_cast<int>(std::clamp(scaled, 1.0, 1.0e9));
}

}  // namespace

void EditorView::Open(int width, int height) {
    m_width = width;
    m_height = height;
    if (!HasPicture()) return;
    // Both scales end up equal, so the whole picture fits and keeps its shape. In a 300 by 300
    // view, a 600 by 300 picture would first get 0.5 and 1.0; 600 * 1.0 is too wide, so both
    // become 0.5.
    m_scaleX = double(kViewWidth) / width;
    m_scaleY = double(kViewHeight) / height;
    if (kViewHeight < m_scaleX * height + 0.5) {
        m_scaleX = m_scaleY;
    } else if (width * m_scaleY + 0.5 > kViewWidth) {
        m_scaleY = m_scaleX;
    }
    Rescale();
}

void EditorView::Rescale() {
    m_scaledWidth = ScaledSide(m_width, m_scaleX);
    m_scaledHeight = ScaledSide(m_height, m_scaleY);
    m_offsetX = (kViewWidth - m_scaledWidth) / 2;
    m_offsetY = (kViewHeight - m_scaledHeight) / 2;
}

bool EditorView::ZoomIn() {
    if (m_zoomSteps >= kMaxZoomSteps) return false;
    ++m_zoomSteps;
    m_scaleX *= kZoomFactor;
    m_scaleY *= kZoomFactor;
    Rescale();
    return true;
}

bool EditorView::ZoomOut() {
    if (m_zoomSteps <= -kMaxZoomSteps) return false;
    --m_zoomSteps;
    m_scaleX /= kZoomFactor;
    m_scaleY /= kZoomFactor;
    Rescale();
    return true;
}

void EditorView::Pan(int dx, int dy) {
    // At either limit the picture lies just outside the view, and Visible finds nothing to show.
    m_offsetX = std::clamp(m_offsetX + dx, -m_scaledWidth, kViewWidth);
    m_offsetY = std::clamp(m_offsetY + dy, -m_scaledHeight, kViewHeight);
}

void EditorView::MoveSquare(int dx, int dy) {
    // An edge that passes the view is set back on it and the opposite one a full side away, so the
    // square stops there without shrinking.
    RECT square{m_square.left + dx, m_square.top + dy, m_square.right + dx, m_square.bottom + dy};
    if (square.left < kView.left) {
        square = RECT{kView.left, square.top, kView.left + kSquareSide, square.bottom};
    } else if (square.right > kView.right) {
        square = RECT{kView.right - kSquareSide, square.top, kView.right, square.bottom};
    }
    if (square.top < kView.top) {
        square = RECT{square.left, kView.top, square.right, kView.top + kSquareSide};
    } else if (square.bottom > kView.bottom) {
        square = RECT{square.left, kView.bottom - kSquareSide, square.right, kView.bottom};
    }
    m_square = square;
}

EditorView::VisiblePart EditorView::Visible() const {
    VisiblePart part;
    const LONG left = std::max(m_offsetX, 0);
    const LONG top = std::max(m_offsetY, 0);
    const LONG right = std::min<long long>(static_cast<long long>(m_offsetX) + m_scaledWidth, kViewWidth);
    const LONG bottom = std::min<long long>(static_cast<long long>(m_offsetY) + m_scaledHeight, kViewHeight);
    if (!HasPicture() || right <= left || bottom <= top) return part;
    part.target = RECT{left, top, right, bottom};
    // Counted in the scaled picture, not in its original pixels: at an offset of -50, target 0 is
    // source 50.
    part.source = RECT{left - m_offsetX, top - m_offsetY, right - m_offsetX, bottom - m_offsetY};
    return part;
}

RECT EditorView::InsideFrame() const {
    const LONG left = m_square.left - kView.left + 1;
    const LONG top = m_square.top - kView.top + 1;
    return RECT{left, top, left + kSquareSide - 1, top + kSquareSide - 1};
}

}  // namespace lobby
