/*
 * Draws a child control into its parent's memory image rather than onto the screen. The parent is
 * asked synchronously for its background; it fills in the record's DC and converts the rectangle
 * to its own coordinates. The skin is then drawn there, clipped to the control, and a posted
 * message lets the parent present the result.
 */
#include "uikit/layered_child.h"

#include "kvgdi/graphics.h"
#include "kvwin/styles.h"
#include "uikit/kit_context.h"

namespace uikit {

void PaintIntoParentImage(kvwin::Wnd& control, const std::function<void(kvgdi::Graphics&)>& drawSkin) {
    kvwin::Wnd* parent = control.GetParent();
    if (parent == nullptr) return;
    const KitMessages& messages = GetKitProfile().messages;
    PaintParentBackgroundRecord record;
    control.GetWindowRect(&record.rect);
    parent->SendMessage(messages.paintParentBackground, reinterpret_cast<WPARAM>(&record), 0);
    // A hidden control skips only the drawing: the parent has already repainted its background
    // there, which wipes the control from the image.
    if ((control.GetStyle() & WS_VISIBLE) != 0 && record.dc != nullptr) {
        kvgdi::Graphics graphics(record.dc);
        graphics.TranslateTransform(kvgdi::REAL(record.rect.left), kvgdi::REAL(record.rect.top));
        graphics.SetClip(kvgdi::Rect(0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top));
        drawSkin(graphics);
    }
    parent->PostMessage(messages.layeredRedraw);
}

bool HasLayeredParent(const kvwin::Wnd& control) {
    for (const kvwin::Wnd* window = control.GetParent(); window != nullptr; window = window->GetParent()) {
        if ((window->GetExStyle() & WS_EX_LAYERED) != 0) return true;
    }
    return false;
}

}  // namespace uikit
