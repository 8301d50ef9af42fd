// The window layer's side of layered windows: the style, the note a present posts, and
// how a layered window and its children paint.
#pragma once

#include <memory>

#include "kvwin/types.h"

class QImage;
class QPaintEvent;

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class HostWidget;
class LayeredSurface;
class ThreadContext;

// Gives a top-level window a layered surface and a translucent background when it has
// WS_EX_LAYERED, and takes both away when it loses it. True when the translucency
// changed, so an existing native window must be made again.
bool ApplyLayeredStyle(Wnd& wnd);

// The note a present or an attribute change posts (kMessageLayeredUpdate): the window
// moves where it was asked to and paints.
void HandleLayeredUpdate(ThreadContext& context, HWND hwnd);

// How one paint of a host goes when its window, or the window it lies in, is layered.
struct LayeredPaint {
    enum class Kind {
        None,         // not layered, or a child of a window showing its own painting
        Frame,        // a top-level window showing frames (or nothing yet)
        FrameChild,   // a child of such a window: the frame covers it, as on Windows
        Keyed,        // a top-level window showing its own painting, keyed
    };
    Kind kind = Kind::None;
    std::shared_ptr<LayeredSurface> surface;
    QImage* target = nullptr;   // Keyed: where the window's messages paint
};

LayeredPaint BeginLayeredPaint(HostWidget& host, QPaintEvent* event);
// After the window's messages (if any): the frame, or the keyed picture, onto the widget.
void EndLayeredPaint(HostWidget& host, const LayeredPaint& paint, QPaintEvent* event);

}  // namespace kvwin::detail
