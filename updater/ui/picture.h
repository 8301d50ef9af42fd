// ZPicture: a picture of the program's resources, decoded once and drawn into a rectangle.
#pragma once

#include <kvgdi/graphics.h>
#include <kvgdi/image.h>

#include <memory>
#include <string>

namespace updater {

class ZPicture {
public:
    // Loads the resource's picture. On failure the picture is empty and FailureText says
    // what failed, in the text the program shows in its "CPicture Error" box.
    bool LoadFromResource(int resourceId);
    void Free();

    // Draws the whole picture stretched into the rectangle; false when there is none.
    bool Render(kvgdi::Graphics& graphics, const kvgdi::Rect& rect) const;

    bool Loaded() const { return m_bitmap != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    size_t DataSize() const { return m_dataSize; }
    const std::wstring& FailureText() const { return m_failure; }
    kvgdi::Bitmap* GetBitmap() const { return m_bitmap.get(); }

private:
    std::unique_ptr<kvgdi::Bitmap> m_bitmap;
    int m_width = 0;
    int m_height = 0;
    size_t m_dataSize = 0;
    std::wstring m_failure;
};

// The caption of the box that shows a picture's failure.
inline constexpr const wchar_t* kPictureErrorCaption = L"CPicture Error";

}  // namespace updater
