/*
 * Keeps a layered window's mode, attributes and pending geometry behind one mutex, and turns
 * changes made on other threads into one posted message. Present, through the frame's notice,
 * SetAttributes and RequestGeometry lead to RequestUpdate, which posts only while no earlier note
 * is outstanding. TakeUpdate ends that wait and hands over the geometry. The mutex is not
 * recursive, so each caller drops it before RequestUpdate locks it again.
 */
#include "bridge/layered_surface.h"

#include "core/message_pump.h"
#include "core/thread_context.h"

namespace kvwin::detail {

LayeredSurface::LayeredSurface(HWND hwnd, std::shared_ptr<ThreadContext> thread)
    : m_hwnd(hwnd), m_thread(std::move(thread)) {
    // The frame says when a present finds the last frame already shown.
    m_frame.SetNewFrameNotice([this] { RequestUpdate(); });
}

bool LayeredSurface::Present(const QImage& source, QPoint sourceOrigin, QSize size, const kvgdi::LayeredBlend& blend) {
    if (CurrentMode() == Mode::Attributes) return false;
    // Outside m_lock: the frame's notice takes it.
    if (!m_frame.Present(source, sourceOrigin, size, blend)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // SetAttributes may have run since the check above, so only Nothing becomes Frames and a newer
    // Attributes stays.
    if (m_mode == Mode::Nothing) m_mode = Mode::Frames;
    return true;
}

void LayeredSurface::SetAttributes(const Attributes& attributes) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = Mode::Attributes;
        m_attributes = attributes;
    }
    RequestUpdate();
}

void LayeredSurface::RequestGeometry(const QRect& rect) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_geometry == rect) return;
        m_geometry = rect;
    }
    RequestUpdate();
}

LayeredSurface::Mode LayeredSurface::CurrentMode() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mode;
}

LayeredSurface::Attributes LayeredSurface::CurrentAttributes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_attributes;
}

void LayeredSurface::RequestUpdate() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_updatePosted) return;
        m_updatePosted = true;
    }
    // The post ring keeps its storage, so a drawing thread's note allocates nothing.
    if (!m_thread->EnqueuePost(MakeQueuedMessage(m_hwnd, kMessageLayeredUpdate, 0, 0))) {
        // No note is coming after a failed post; left set, the mark would make later requests
        // return early.
        std::lock_guard<std::mutex> guard(m_lock);
        m_updatePosted = false;
    }
}

std::optional<QRect> LayeredSurface::TakeUpdate() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared before the caller applies anything, so a change made from here on posts its own
    // note.
    m_updatePosted = false;
    std::optional<QRect> geometry;
    geometry.swap(m_geometry);
    return geometry;
}

QImage& LayeredSurface::Scratch(QSize size) {
    if (m_scratch.size() != size) m_scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return m_scratch;
}

}  // namespace kvwin::detail
