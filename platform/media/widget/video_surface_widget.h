// The video window of a renderer: a child widget of the owner window that paints black
// and the renderer's newest picture into the destination rectangle. It takes no mouse
// input and no focus, so input reaches the owner below it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "karvo/media/video_surface.h"

namespace karvo::media {

class VideoSurfaceWidget final : public QWidget {
public:
    VideoSurfaceWidget(QWidget* owner, std::shared_ptr<VideoPicture> picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::shared_ptr<VideoPicture> m_picture;
};

// The surface the renderer holds: it lives and dies on the window thread; only
// PictureChanged comes from the streaming thread, and it only posts a wake-up.
class WidgetVideoSurface final : public VideoSurface {
public:
    WidgetVideoSurface(QWidget* owner, std::shared_ptr<VideoPicture> picture);
    ~WidgetVideoSurface() override;

    void PictureChanged() override;
    void SetWindowPosition(const QRect& rect) override;
    void SetVisible(bool visible) override;

    QWidget* Widget() const;

private:
    // Lives on the window thread with the widget; the streaming thread posts to it, never
    // to the widget, which its owner may destroy first.
    class Waker;
    Waker* m_waker;
};

}  // namespace karvo::media
