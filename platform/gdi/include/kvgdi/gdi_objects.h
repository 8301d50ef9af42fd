// The objects behind GDI handles and device contexts. A device context draws on the
// surface of the bitmap selected into it, or on a painter a window lends it while it paints.
// The handle types name these objects themselves (HDC is HDC__*), so no cast is needed.
#pragma once

#include <QFont>
#include <memory>

#include "kvgdi/gdi_types.h"
#include "kvgdi/surface.h"

namespace kvgdi {

enum class GdiObjectKind { Bitmap, Font, Brush };

struct GdiObject {
    explicit GdiObject(GdiObjectKind objectKind) : kind(objectKind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const GdiObjectKind kind;
    bool stock = false;   // stock objects are never deleted
    int selections = 0;   // device contexts it is selected into; such an object is not deleted
};

}  // namespace kvgdi

struct HBITMAP__ : kvgdi::GdiObject {
    explicit HBITMAP__(QImage image)
        : GdiObject(kvgdi::GdiObjectKind::Bitmap), surface(std::make_shared<kvgdi::Surface>(std::move(image))) {}
    std::shared_ptr<kvgdi::Surface> surface;   // a bitmap is selected into one device context at a time
};

struct HFONT__ : kvgdi::GdiObject {
    explicit HFONT__(const LOGFONTW& description);
    LOGFONTW logFont;
    QFont font;   // ready to draw with on 96-dpi images
};

struct HBRUSH__ : kvgdi::GdiObject {
    explicit HBRUSH__(COLORREF brushColor) : GdiObject(kvgdi::GdiObjectKind::Brush), color(brushColor) {}
    COLORREF color;
};

struct HDC__ {
public:
    // A memory device context; nothing is drawn until a bitmap is selected into it.
    HDC__() = default;
    // A window's device context for the time of its paint: draws through the given painter.
    HDC__(QPainter& painter, QSize size);
    ~HDC__();
    HDC__(const HDC__&) = delete;
    HDC__& operator=(const HDC__&) = delete;

    // What Graphics and the GDI calls draw on; null when there is nothing to draw on.
    std::shared_ptr<kvgdi::Surface> GetSurface() const;
    // The selected bitmap's pixels (null for a window's device context).
    QImage* GetImage();

    HBITMAP SelectBitmap(HBITMAP bitmap);   // returns the one selected before
    HBITMAP SelectedBitmap() const { return m_bitmap; }
    HFONT SelectFont(HFONT font);
    HFONT SelectedFont() const { return m_font; }
    HBRUSH SelectBrush(HBRUSH brush);

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = 2;   // OPAQUE

private:
    HBITMAP m_bitmap = nullptr;
    HFONT m_font = nullptr;
    HBRUSH m_brush = nullptr;
    std::shared_ptr<kvgdi::Surface> m_borrowed;
};

namespace kvgdi {
using DeviceContext = ::HDC__;
using GdiBitmap = ::HBITMAP__;
using GdiFont = ::HFONT__;
using GdiBrush = ::HBRUSH__;
}  // namespace kvgdi
