// The shared painter of a device context for one GDI call: the surface's base transform and
// clip only, and the next Graphics on that surface puts its own state back afterwards.
#pragma once

#include "kvgdi/gdi_objects.h"

namespace kvgdi {

class GdiPainting {
public:
    explicit GdiPainting(HDC dc) : m_surface(dc != nullptr ? dc->GetSurface() : nullptr) {
        if (m_surface == nullptr) return;
        m_painter = m_surface->BeginUse();
        if (m_painter == nullptr) return;
        m_surface->ApplyBase(*m_painter);
        m_painter->setOpacity(1.0);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_surface->SetStateOwner(this);
    }
    ~GdiPainting() {
        if (m_painter == nullptr) return;
        m_surface->SetStateOwner(nullptr);
        m_surface->EndUse();
    }
    GdiPainting(const GdiPainting&) = delete;
    GdiPainting& operator=(const GdiPainting&) = delete;

    explicit operator bool() const { return m_painter != nullptr; }
    QPainter* operator->() const { return m_painter; }
    QPainter& operator*() const { return *m_painter; }

private:
    std::shared_ptr<Surface> m_surface;
    QPainter* m_painter = nullptr;
};

// A GDI colour as Qt draws it: GDI colours carry no alpha.
inline QColor OpaqueColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

}  // namespace kvgdi
