// What the video renderer shows its pictures on. The renderer keeps the newest picture
// in a VideoPicture: its streaming thread copies each frame in (upright, whatever the
// rows' order) and tells the surface, which repaints on the window thread from the
// picture. The window side registers the factory that makes surfaces (a child widget of
// the owner window); streaming threads never touch a widget.
#pragma once

#include <QPainter>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "karvo/media/frame_view.h"
#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

class VideoPicture {
public:
    // Sets the size and depth (3 or 4 bytes) of the pictures to come and makes room for
    // them; the picture is black until the first one comes. Not while frames come.
    void Configure(int width, int height, int bytesPerPixel);

    // Streaming thread: copies frame (of the configured size and depth) and shows it.
    // Allocates nothing; waits at most for a paint in progress.
    void Present(const FrameView& frame);

    // Window thread: the window black, the source rectangle of the newest picture scaled
    // into the destination rectangle. window is the video window's client rectangle.
    void Paint(QPainter& painter, const QRect& window) const;

    QSize VideoSize() const;
    bool HasPicture() const;
    // The part of the picture shown; nullopt: all of it.
    void SetSource(std::optional<QRect> source);
    QRect Source() const;
    // Where the picture goes in the video window; nullopt: the whole window.
    void SetDestination(std::optional<QRect> destination);
    QRect Destination(const QRect& window) const;

private:
    mutable std::mutex m_lock;           // held for a whole paint, and for the swap in Present
    std::vector<uint8_t> m_front;        // guarded by m_lock: top-down rows, shown
    std::vector<uint8_t> m_back;         // written by the presenting thread only
    // 24-bit pictures are painted from a 32-bit copy, made once per picture when it is
    // first painted: Qt scales 32-bit pictures several times faster.
    mutable QImage m_painted;            // guarded by m_lock
    mutable bool m_paintedCurrent = false;   // guarded by m_lock
    int m_width = 0;                     // guarded by m_lock
    int m_height = 0;                    // guarded by m_lock
    int m_bytesPerPixel = 3;             // guarded by m_lock
    int m_stride = 0;                    // guarded by m_lock
    bool m_hasPicture = false;           // guarded by m_lock
    std::optional<QRect> m_source;       // guarded by m_lock
    std::optional<QRect> m_destination;  // guarded by m_lock
};

class VideoSurface {
public:
    virtual ~VideoSurface() = default;   // window thread

    // Any thread: the picture changed. Schedules a repaint; must not touch a widget.
    virtual void PictureChanged() = 0;
    // Window thread: the video window's place in the owner's client area, and whether it shows.
    virtual void SetWindowPosition(const QRect& rect) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// Makes the surface of a renderer whose owner became owner, on the owner's thread; null
// when owner is not a window it can show anything in (the renderer then shows nothing).
using VideoSurfaceFactory =
    std::function<std::unique_ptr<VideoSurface>(OAHWND owner, std::shared_ptr<VideoPicture> picture)>;
void SetVideoSurfaceFactory(VideoSurfaceFactory factory);

}  // namespace karvo::media
