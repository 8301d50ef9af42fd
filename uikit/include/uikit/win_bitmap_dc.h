// An off-screen device context with a bitmap of its own: the memory image of every page
// and of the lyric window. Creating it throws when it exists already or when the drawing
// layer cannot make it; the exceptions are thrown by value and caught by reference.
#pragma once

#include <QImage>

#include "kvgdi/memory_dc.h"

class Exception {
public:
    virtual ~Exception() = default;
    // The same text for every exception of the family.
    virtual const wchar_t* GetErrorMessage() const { return L"Error has occured."; }
};

// A device context or bitmap could not be made.
class WinBitmapDCException : public Exception {};

namespace WinBitmapDCExceptions {
// Create was called on an image that exists.
class AlreadyCreated : public WinBitmapDCException {};
}  // namespace WinBitmapDCExceptions

class WinBitmapDC {
public:
    WinBitmapDC() = default;
    virtual ~WinBitmapDC() { Destroy(); }
    WinBitmapDC(const WinBitmapDC&) = delete;
    WinBitmapDC& operator=(const WinBitmapDC&) = delete;

    // Makes the context and its bitmap (transparent black) compatible with the reference.
    // Throws WinBitmapDCExceptions::AlreadyCreated when made already, WinBitmapDCException
    // when either cannot be made (nothing is kept then).
    virtual void Create(HDC reference, int width, int height);
    // Harmless when nothing was made, and when called twice.
    virtual void Destroy() { m_dc.Destroy(); }
    virtual bool IsValid() const { return m_dc.IsValid(); }

    HDC GetDC() const { return m_dc.GetDC(); }
    // The bitmap's pixels (32-bit premultiplied); null before Create.
    QImage* GetImage() const { return m_dc.GetImage(); }

private:
    kvgdi::MemoryDc m_dc;
};
