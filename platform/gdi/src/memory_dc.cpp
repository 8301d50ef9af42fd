// The memory device context, made in the steps its users expect: context, bitmap, select.
#include "kvgdi/memory_dc.h"

#include "kvgdi/gdi.h"

namespace kvgdi {

// Builds a context with its own bitmap and takes both apart again. Create stores the members once
// the selection has worked, so a failed call frees what it made and leaves the object unchanged.
// Destroy selects the previous bitmap back before deleting the context and then the bitmap, and
// may be called twice.
MemoryDc::CreateResult MemoryDc::Create(HDC reference, int width, int height) {
    if (m_bitmap != nullptr) return CreateResult::AlreadyCreated;
    HDC dc = CreateCompatibleDC(reference);
    if (dc == nullptr) return CreateResult::NoDeviceContext;
    HBITMAP bitmap = CreateCompatibleBitmap(reference, width, height);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return CreateResult::NoBitmap;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // A null previous bitmap alone is no failure, so the context is asked what it holds.
    if (previous == nullptr && dc->SelectedBitmap() != bitmap) {
        DeleteObject(bitmap);
        DeleteDC(dc);
        return CreateResult::NotSelected;
    }
    m_dc = dc;
    m_bitmap = bitmap;
    m_previous = static_cast<HBITMAP>(previous);
    return CreateResult::Created;
}

void MemoryDc::Destroy() {
    if (m_dc != nullptr) {
        m_dc->SelectBitmap(m_previous);
        DeleteDC(m_dc);
        m_dc = nullptr;
    }
    if (m_bitmap != nullptr) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    m_previous = nullptr;
}

QImage* MemoryDc::GetImage() const { return m_dc != nullptr ? m_dc->GetImage() : nullptr; }

}  // namespace kvgdi
