// An off-screen device context with a 32-bit bitmap of its own: the memory image pages and
// the lyric window draw into and present from. Creating it reports what went wrong, so the
// caller can raise its own errors.
#pragma once

#include <QImage>

#include "kvgdi/gdi_types.h"

namespace kvgdi {

class MemoryDc {
public:
    enum class CreateResult { Created, AlreadyCreated, NoDeviceContext, NoBitmap, NotSelected };

    MemoryDc() = default;
    ~MemoryDc() { Destroy(); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    // A device context compatible with the reference and a bitmap of the size, transparent
    // black. A size of 0 makes a 1 x 1 bitmap; a negative or oversized one fails.
    CreateResult Create(HDC reference, int width, int height);
    // Puts back the bitmap the context had, deletes both; harmless when nothing was made.
    void Destroy();
    bool IsValid() const { return m_bitmap != nullptr; }

    HDC GetDC() const { return m_dc; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    // The bitmap's pixels (32-bit premultiplied, 96 dpi); null before Create.
    QImage* GetImage() const;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_previous = nullptr;
};

}  // namespace kvgdi
