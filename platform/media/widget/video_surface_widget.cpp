/*
 * Shows a renderer's newest picture in a child widget while pictures arrive on another thread.
 * PictureChanged posts an event to the waker, which lives on the window thread; the waker asks the
 * widget to repaint, and painting reads the picture object shared with the renderer. The waker's
 * guarded pointer turns null when the owner window deletes its child, so later calls check it
 * first.
 */
#include "video_surface_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QThread>

namespace karvo::media {

namespace {
const QEvent::Type kPictureChangedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

VideoSurfaceWidget::VideoSurfaceWidget(QWidget* owner, std::shared_ptr<VideoPicture> picture)
    : QWidget(owner), m_picture(std::move(picture)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);   // every pixel is painted: black or picture
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void VideoSurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_picture->Paint(painter, rect());
}

class WidgetVideoSurface::Waker final : public QObject {
public:
    explicit Waker(VideoSurfaceWidget* widget) : widget(widget) {}
    bool event(QEvent* event) override {
        if (event->type() != kPictureChangedEvent) return QObject::event(event);
        // Cleared before the repaint is requested, so a picture that arrives from here on posts a
        // new event instead of being lost.
        posted = false;
        if (widget) widget->update();
        return true;
    }

    QPointer<VideoSurfaceWidget> widget;   // window thread
    std::atomic<bool> posted{false};       // one wake-up waits at a time
};

WidgetVideoSurface::WidgetVideoSurface(QWidget* owner, std::shared_ptr<VideoPicture> picture)
    : m_waker(new Waker(new VideoSurfaceWidget(owner, std::move(picture)))) {
    m_waker->widget->show();
}

WidgetVideoSurface::~WidgetVideoSurface() {
    // On the window thread both go now (with any wake-up still queued); a renderer
    // released elsewhere leaves them to the window thread.
    const bool here = QThread::currentThread() == m_waker->thread();
    if (m_waker->widget) here ? delete m_waker->widget.data() : m_waker->widget->deleteLater();
    here ? delete m_waker : m_waker->deleteLater();
}

QWidget* WidgetVideoSurface::Widget() const { return m_waker->widget.data(); }

void WidgetVideoSurface::PictureChanged() {
    // exchange returns the old value: true means an event already waits, and its repaint will show
    // the newest picture. Three pictures in a row before the window thread gets to run cost one
    // event.
    if (m_waker->posted.exchange(true)) return;
    QCoreApplication::postEvent(m_waker, new QEvent(kPictureChangedEvent));
}

void WidgetVideoSurface::SetWindowPosition(const QRect& rect) {
    if (m_waker->widget) m_waker->widget->setGeometry(rect);
}

void WidgetVideoSurface::SetVisible(bool visible) {
    if (m_waker->widget) m_waker->widget->setVisible(visible);
}

}  // namespace karvo::media
