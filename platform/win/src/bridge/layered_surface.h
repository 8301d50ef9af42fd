// What a layered window shows, shared by its record, its widget and every thread that
// presents to it: the frames UpdateLayeredWindow presents, or the colour key and constant
// alpha of SetLayeredWindowAttributes. A present never touches the widget: it copies the
// picture and, once per batch, posts the window's thread a note to paint. Shared
// ownership lets a present that races the window's end finish on memory still alive.
#pragma once

#include <QImage>
#include <QRect>

#include <memory>
#include <mutex>
#include <optional>

#include "kvgdi/layered_frame.h"
#include "kvwin/types.h"

namespace kvwin::detail {

class ThreadContext;

class LayeredSurface {
public:
    enum class Mode {
        Nothing,      // layered, nothing presented yet: the window shows nothing
        Frames,       // UpdateLayeredWindow: the newest frame is the whole picture
        Attributes,   // SetLayeredWindowAttributes: the window's own painting, keyed
    };

    struct Attributes {
        DWORD flags = 0;   // LWA_COLORKEY, LWA_ALPHA
        COLORREF colorKey = 0;
        BYTE alpha = 255;
    };

    LayeredSurface(HWND hwnd, std::shared_ptr<ThreadContext> thread);
    LayeredSurface(const LayeredSurface&) = delete;
    LayeredSurface& operator=(const LayeredSurface&) = delete;

    // --- any thread ---
    // False once attributes were set, or when the part lies outside the source.
    bool Present(const QImage& source, QPoint sourceOrigin, QSize size, const kvgdi::LayeredBlend& blend);
    void SetAttributes(const Attributes& attributes);
    // The window should move to rect (screen) on its own thread.
    void RequestGeometry(const QRect& rect);
    Mode CurrentMode() const;
    Attributes CurrentAttributes() const;
    // Tells the window's thread to apply what changed and paint; once until it has.
    void RequestUpdate();

    // --- the window's thread ---
    // The note arrived: a geometry to apply, if one was asked for since the last note.
    std::optional<QRect> TakeUpdate();
    kvgdi::LayeredFrame& Frame() { return m_frame; }
    // A transparent-cleared picture of the size for keyed painting, kept between paints.
    QImage& Scratch(QSize size);

private:
    const HWND m_hwnd;
    const std::shared_ptr<ThreadContext> m_thread;
    kvgdi::LayeredFrame m_frame;

    mutable std::mutex m_lock;
    Mode m_mode = Mode::Nothing;           // guarded by m_lock
    Attributes m_attributes;               // guarded by m_lock
    std::optional<QRect> m_geometry;       // guarded by m_lock; asked for, not yet applied
    bool m_updatePosted = false;           // guarded by m_lock; a note is on its way

    QImage m_scratch;                      // the window's thread only
};

}  // namespace kvwin::detail
