/*
 * Holds the skin's decoded pictures by name in one shared instance. Load reads an XML list, pulls
 * each listed entry from the skin package and decodes it from memory; GetImage then lends out
 * plain pointers. These stay valid until the picture is replaced, the store is cleared or the
 * instance is destroyed.
 */
#include "uikit/image_res_manager.h"

#include "karvo/text_codec.h"
#include "uikit/message_box.h"
#include "uikit/skin_package_reader.h"
#include "uikit/xml_document.h"

namespace {

std::unique_ptr<CImageResManager>& Instance() {
    static std::unique_ptr<CImageResManager> instance;
    return instance;
}

}  // namespace

CImageResManager* CImageResManager::GetInstance() {
    std::unique_ptr<CImageResManager>& instance = Instance();
    // Also runs after DestroyInstance, so a later call starts again with an empty store.
    if (!instance) instance.reset(new CImageResManager);
    return instance.get();
}

void CImageResManager::DestroyInstance() { Instance().reset(); }

CImageResManager::~CImageResManager() { Clear(); }

const kvgdi::PictureLimits& CImageResManager::SkinPictureLimits() {
    // A skin picture covers at most a large screen; 4096 x 4096 decodes to 64 MiB.
    static const kvgdi::PictureLimits limits{8192, 4096LL * 4096LL};
    return limits;
}

int CImageResManager::Load(const std::wstring& packagePath, const std::wstring& imageListPath) {
    // Clearing comes first, so a list or package that fails to open leaves the store empty.
    Clear();
    const uikit::XmlDocument list = uikit::XmlDocument::LoadFile(imageListPath);
    if (!list.IsLoaded()) return 0;
    const std::vector<uikit::XmlElement> images = list.ElementsNamed("Image");

    SkinPackageReader package;
    if (!package.Open(packagePath)) {
        uikit::KitMessageBox(L"Can't fin *.kvSk File");
        return 0;
    }
    // One buffer serves each entry in turn.
    auto buffer = std::make_unique_for_overwrite<char[]>(kEntryBufferSize);
    long long pixelsLeft = kSkinPixelBudget;
    for (const uikit::XmlElement& image : images) {
        std::optional<std::wstring> name = image.Attribute("Name");
        if (!name) continue;
        std::optional<std::wstring> path = image.Attribute("Path");
        if (!path) continue;
        // Drops the leading character: "/bg.png" is looked up as "bg.png". The empty case is split
        // off because substr(1) would throw.
        const std::wstring entry = path->empty() ? std::wstring() : path->substr(1);
        const unsigned length = package.ReadEntry(buffer.get(), kEntryBufferSize, karvo::WideToAnsi(entry));
        std::unique_ptr<kvgdi::Bitmap> bitmap =
            kvgdi::Bitmap::FromMemory(buffer.get(), length, 1, SkinPictureLimits());
        // Widened before multiplying, so the product is not limited to 32 bits.
        const long long pixels = bitmap ? (long long)bitmap->GetWidth() * bitmap->GetHeight() : 0;
        if (!bitmap || bitmap->GetLastStatus() != kvgdi::Ok || pixels > pixelsLeft) {
            // A picture that fails or exceeds the remaining budget is named and skipped; the
            // others still load and the result stays 1.
            uikit::KitMessageBox(*name);
            continue;
        }
        pixelsLeft -= pixels;
        // A repeated name replaces the earlier picture, though both count against the budget.
        m_images[*name] = std::move(bitmap);
    }
    return 1;
}

kvgdi::Bitmap* CImageResManager::GetImage(const std::wstring& name) const {
    const auto found = m_images.find(name);
    return found != m_images.end() ? found->second.get() : nullptr;
}

int CImageResManager::SetImage(const std::wstring& name, std::unique_ptr<kvgdi::Bitmap> bitmap) {
    // An unknown name gets a new entry; a known one has its old picture freed, ending pointers
    // GetImage gave out for it.
    std::unique_ptr<kvgdi::Bitmap>& slot = m_images[name];
    slot.reset();
    slot = std::move(bitmap);
    return 1;
}

void CImageResManager::Clear() { m_images.clear(); }
