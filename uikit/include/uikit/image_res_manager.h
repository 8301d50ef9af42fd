// The process-wide store of the skin's pictures by name, filled once at start from the
// image list and the skin package and only read afterwards (drawing threads may read it).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "kvgdi/image.h"

class CImageResManager {
public:
    // One read buffer serves every entry; an entry longer than it is refused.
    static constexpr std::size_t kEntryBufferSize = 10u << 20;

    // The one store, made empty on the first call.
    static CImageResManager* GetInstance();
    // Deletes the store and every picture (the application's exit).
    static void DestroyInstance();

    virtual ~CImageResManager();

    // Clears the store, then reads every "Image" element (Name, Path) of the list and
    // decodes the package entry Path names without its first character. 0 when the list
    // does not load or the package cannot be opened (after "Can't fin *.kvSk File"); 1
    // otherwise, also when pictures failed (each shows its Name and is left out).
    int Load(const std::wstring& packagePath, const std::wstring& imageListPath);

    // The picture, or null for a name never loaded. Names match exactly.
    kvgdi::Bitmap* GetImage(const std::wstring& name) const;
    // Stores the picture under the name, deleting the one it replaces. Always 1.
    int SetImage(const std::wstring& name, std::unique_ptr<kvgdi::Bitmap> bitmap);
    void Clear();
    std::size_t Count() const { return m_images.size(); }

    // Caps on a skin picture's size, checked before its pixels are allocated, and on all
    // the pictures of one load together (pictures past it are refused like damaged ones).
    static const kvgdi::PictureLimits& SkinPictureLimits();
    static constexpr long long kSkinPixelBudget = 128LL << 20;   // 512 MiB decoded

private:
    CImageResManager() = default;

    std::map<std::wstring, std::unique_ptr<kvgdi::Bitmap>> m_images;
};
