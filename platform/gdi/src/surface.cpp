// The shared painter of one image or borrowed painter.
#include "kvgdi/surface.h"

namespace kvgdi {

// Lets several users share one QPainter on an image or a borrowed painter by counting them. The
// first BeginUse starts the painter, or saves the borrowed one and records its transform and clip;
// the last EndUse ends or restores it. ApplyBase goes back to the recorded state. The free
// functions make or convert images to premultiplied ARGB at 96 dpi.
Surface::Surface(QImage image) : m_image(std::move(image)), m_size(m_image.size()) {}

Surface::Surface(QImage* target) : m_target(target), m_size(target->size()) {}

Surface::Surface(QPainter& external, QSize size) : m_size(size), m_external(&external) {}

Surface::~Surface() {
    // A Graphics outliving its surface keeps it alive through shared ownership, so the
    // painter is normally ended already; end it anyway rather than leave Qt's check firing.
    if (m_users > 0 && m_painter.isActive()) m_painter.end();
}

// Null means the count was not raised, so a failed BeginUse must not be paired with an EndUse.
QPainter* Surface::BeginUse() {
    if (m_users == 0) {
        if (m_external != nullptr) {
            if (!m_external->isActive()) return nullptr;
            m_external->save();
            m_baseTransform = m_external->transform();
            m_baseClipped = m_external->hasClipping();
            m_baseClip = m_baseClipped ? m_external->clipRegion() : QRegion();
        } else {
            if (m_target->isNull() || !m_painter.begin(m_target)) return nullptr;
        }
        m_stateOwner = nullptr;
    }
    ++m_users;
    return m_external != nullptr ? m_external : &m_painter;
}

void Surface::EndUse() {
    if (m_users == 0) return;
    if (--m_users > 0) return;
    m_stateOwner = nullptr;
    if (m_external != nullptr) {
        // The owner may have ended the borrowed painter in the meantime.
        if (m_external->isActive()) m_external->restore();
    } else {
        m_painter.end();
    }
}

void Surface::ApplyBase(QPainter& painter) const {
    // The transform goes first: the clip was read in the coordinates of that transform and is
    // interpreted in them again.
    painter.setTransform(m_baseTransform);
    if (m_baseClipped) painter.setClipRegion(m_baseClip);
    else painter.setClipping(false);
}

QImage MakeArgbImage(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage has undefined pixels until filled.
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter96Dpi);
    image.setDotsPerMeterY(kDotsPerMeter96Dpi);
    return image;
}

QImage ToArgbImage(const QImage& image) {
    if (image.isNull()) return {};
    QImage result = image.format() == QImage::Format_ARGB32_Premultiplied
                        ? image
                        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return {};
    // Tested first because the setters can detach and copy pixels still shared with the caller's
    // image.
    if (result.dotsPerMeterX() != kDotsPerMeter96Dpi || result.dotsPerMeterY() != kDotsPerMeter96Dpi) {
        result.setDotsPerMeterX(kDotsPerMeter96Dpi);
        result.setDotsPerMeterY(kDotsPerMeter96Dpi);
    }
    return result;
}

}  // namespace kvgdi
