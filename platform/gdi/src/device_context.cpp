// Device contexts and the GDI objects selected into them.
#include <QFontDatabase>

#include "kvgdi/gdi.h"

using namespace kvgdi;

HDC__::HDC__(QPainter& painter, QSize size) : m_borrowed(std::make_shared<Surface>(painter, size)) {}

// The counts are released but the objects are not deleted: they still belong to whoever created
// them.
HDC__::~HDC__() {
    // Whatever is still selected may now be deleted.
    for (GdiObject* object : {static_cast<GdiObject*>(m_bitmap), static_cast<GdiObject*>(m_font),
                              static_cast<GdiObject*>(m_brush)})
        if (object != nullptr) --object->selections;
}

// A borrowed painter takes precedence over a selected bitmap. The result is null for a memory
// context that has no bitmap yet, so callers must check it.
std::shared_ptr<Surface> HDC__::GetSurface() const {
    if (m_borrowed != nullptr) return m_borrowed;
    return m_bitmap != nullptr ? m_bitmap->surface : nullptr;
}

QImage* HDC__::GetImage() { return m_bitmap != nullptr ? &m_bitmap->surface->Image() : nullptr; }

namespace {

// Counts the new object before releasing the old one, so selecting the same object again goes 1,
// 2, 1 and never touches 0. A null object just empties the slot.
template <typename T>
T* Swap(T*& slot, T* object) {
    T* previous = slot;
    if (object != nullptr) ++object->selections;
    if (previous != nullptr) --previous->selections;
    slot = object;
    return previous;
}

}  // namespace

HBITMAP HDC__::SelectBitmap(HBITMAP bitmap) {
    // Must come before the next test: a bitmap already selected here has a count of 1 and would be
    // taken for one held by another context.
    if (bitmap == m_bitmap) return bitmap;
    if (bitmap != nullptr && bitmap->selections > 0) return nullptr;   // in another device context
    return Swap(m_bitmap, bitmap);
}

// Unlike bitmaps, fonts and brushes may be selected into several contexts at once; the count just
// has to reach 0 before DeleteObject accepts them.
HFONT HDC__::SelectFont(HFONT font) { return Swap(m_font, font); }

HBRUSH HDC__::SelectBrush(HBRUSH brush) { return Swap(m_brush, brush); }

namespace {

// Pictures and memory images larger than this are refused rather than allocated.
constexpr int kMaxBitmapSide = 16384;
// The side limit alone would let 16384 x 16384 through, which is 1 GiB at 4 bytes per pixel; this
// stops at 256 MiB, for example 16384 x 4096.
constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

GdiFont* DefaultGuiFont() {
    static GdiFont* const font = [] {
        LOGFONTW description;
        // Negative, so 12 pixels is the em size and not the height of the whole cell.
        description.lfHeight = -12;
        const wchar_t face[] = L"MS Shell Dlg";
        std::copy(std::begin(face), std::end(face), description.lfFaceName);
        auto* made = new GdiFont(description);   // lives as long as the process
        made->stock = true;
        return made;
    }();
    return font;
}

}  // namespace

HDC CreateCompatibleDC(HDC) { return new DeviceContext(); }

BOOL DeleteDC(HDC dc) {
    if (dc == nullptr) return 0;
    delete dc;
    return 1;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    // One zero side shrinks both: 0 x 50 gives a 1 x 1 bitmap, not 1 x 50.
    if (width == 0 || height == 0) width = height = 1;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || 1LL * width * height > kMaxBitmapPixels) return nullptr;
    QImage image = MakeArgbImage(width, height);
    if (image.isNull()) return nullptr;
    return new GdiBitmap(std::move(image));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (dc == nullptr || object == nullptr) return nullptr;
    switch (object->kind) {
        case GdiObjectKind::Bitmap: return dc->SelectBitmap(static_cast<HBITMAP>(object));
        case GdiObjectKind::Font: {
            HFONT previous = dc->SelectFont(static_cast<HFONT>(object));
            // A context without a font draws with the default one, so that is reported as the
            // previous font and the caller has a valid handle to select back later.
            return previous != nullptr ? previous : DefaultGuiFont();
        }
        case GdiObjectKind::Brush: return dc->SelectBrush(static_cast<HBRUSH>(object));
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    // The selection test comes first, so even a stock object is refused while some context holds
    // it; otherwise deleting a stock object reports success and leaves it alive.
    if (object == nullptr || object->selections > 0) return 0;
    if (object->stock) return 1;
    delete object;
    return 1;
}

HGDIOBJ GetStockObject(int index) { return index == DEFAULT_GUI_FONT ? DefaultGuiFont() : nullptr; }

HFONT CreateFontIndirect(const LOGFONTW* description) {
    if (description == nullptr) return nullptr;
    return new GdiFont(*description);
}

HBRUSH CreateSolidBrush(COLORREF color) { return new GdiBrush(color & 0x00FFFFFF); }

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (dc == nullptr) return 0xFFFFFFFF;   // CLR_INVALID
    const COLORREF previous = dc->textColor;
    dc->textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (dc == nullptr) return 0xFFFFFFFF;
    const COLORREF previous = dc->backgroundColor;
    dc->backgroundColor = color & 0x00FFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    // 0 is neither of the two modes, so callers can tell a refusal from a previous mode.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}
