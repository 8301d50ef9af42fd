// Decoding the program's pictures.
#include "ui/picture.h"

#include "ui/updater_resources.h"

namespace updater {
namespace {

// The program's own pictures are small; nothing larger is decoded.
const kvgdi::PictureLimits kResourcePictureLimits{2048, 2048 * 2048};

}  // namespace

// Turns a picture built into the program into a bitmap that can be drawn repeatedly. A load first
// drops the previous picture, then finds and decodes the resource's bytes, and fills in the size
// and the bitmap only after the checks have passed. Rendering relies on that bitmap alone, so it
// simply returns false after a failed load.
bool ZPicture::LoadFromResource(int resourceId) {
    Free();
    std::span<const unsigned char> bytes = FindUpdaterResource(resourceId);
    if (bytes.empty()) {
        m_failure = L"FindResource() Failed\t";
        return false;
    }
    std::unique_ptr<kvgdi::Bitmap> bitmap = kvgdi::Bitmap::FromMemory(bytes.data(), bytes.size(), 0, kResourcePictureLimits);
    if (!bitmap || bitmap->GetLastStatus() != kvgdi::Ok || bitmap->GetWidth() == 0) {
        m_failure = L"IPicture interface is not supported\t";
        return false;
    }
    m_width = static_cast<int>(bitmap->GetWidth());
    m_height = static_cast<int>(bitmap->GetHeight());
    // The size of the encoded resource, not of the decoded pixels.
    m_dataSize = bytes.size();
    m_bitmap = std::move(bitmap);
    return true;
}

void ZPicture::Free() {
    m_bitmap.reset();
    m_width = m_height = 0;
    m_dataSize = 0;
    m_failure.clear();
}

bool ZPicture::Render(kvgdi::Graphics& graphics, const kvgdi::Rect& rect) const {
    return m_bitmap && graphics.DrawImage(m_bitmap.get(), rect) == kvgdi::Ok;
}

}  // namespace updater
