// The control's side of the layered painting protocol: a skinned control draws itself into
// its page's memory image, over the page's background and content under it, and asks the
// page to show the image.
#pragma once

#include <functional>
#include <optional>

#include "kvwin/wnd.h"

namespace kvgdi {
class Graphics;
}

// wParam of the paint-parent-background message: the control's window rectangle in screen
// coordinates goes in (the page turns it into client coordinates in place); the memory
// image's device context comes out (null when the page has no image).
struct PaintParentBackgroundRecord {
    HDC dc = nullptr;
    RECT rect{};
};

namespace uikit {

// Asks the parent to paint under the control, draws the control (when it is visible)
// translated to its place and clipped to its size, then posts the layered redraw to the
// parent. Nothing without a parent.
void PaintIntoParentImage(kvwin::Wnd& control, const std::function<void(kvgdi::Graphics&)>& drawSkin);

// True when the control's window or one of its ancestors is a layered page.
bool HasLayeredParent(const kvwin::Wnd& control);

// Lets a control's own paint repaint it into the page only when what it draws changed
// since it last drew: a page that shows its image makes its controls paint again, and
// they must not ask the page to show it once more, without end.
template <class Look>
class LayeredPaintGate {
public:
    // Records that the control drew this look.
    void Drew(const Look& look) { m_last = look; }
    // True (and recorded) when the look differs from the last one drawn.
    bool Changed(const Look& look) {
        if (m_last && *m_last == look) return false;
        m_last = look;
        return true;
    }

private:
    std::optional<Look> m_last;
};

}  // namespace uikit
