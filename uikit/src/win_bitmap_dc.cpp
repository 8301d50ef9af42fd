/*
 * Creates the memory DC and turns its result into exceptions, with a type of its own for a second
 * Create.
 */
#include "uikit/win_bitmap_dc.h"

void WinBitmapDC::Create(HDC reference, int width, int height) {
    switch (m_dc.Create(reference, width, height)) {
        case kvgdi::MemoryDc::CreateResult::Created:
            return;
        case kvgdi::MemoryDc::CreateResult::AlreadyCreated:
            throw WinBitmapDCExceptions::AlreadyCreated();
        default:
            throw WinBitmapDCException();
    }
}
