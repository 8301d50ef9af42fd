/*
 * Reads the list of UI variants from an XML file and matches them to display modes. Load fills the
 * list, MarkDisplayMode flags the first item of a given size and depth, and GetFirstAvailable
 * returns the first flagged one in file order; before any mode is marked it has nothing to offer
 * unless items start out available. The single instance is made on the first GetInstance and again
 * after DestroyInstance.
 */
#include "uikit/ui_config_manager.h"

#include "uikit/xml_document.h"

namespace {

std::unique_ptr<CUIConfigManager>& ConfigInstance() {
    static std::unique_ptr<CUIConfigManager> instance;
    return instance;
}

}  // namespace

CUIConfigManager* CUIConfigManager::GetInstance() {
    std::unique_ptr<CUIConfigManager>& instance = ConfigInstance();
    if (!instance) instance.reset(new CUIConfigManager);
    return instance.get();
}

void CUIConfigManager::DestroyInstance() { ConfigInstance().reset(); }

CUIConfigManager::~CUIConfigManager() { Clear(); }

bool CUIConfigManager::Load(const std::wstring& path) {
    Clear();
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(path);
    if (!document.IsLoaded()) return false;
    for (const uikit::XmlElement& element : document.ElementsNamed("UIItem")) {
        auto item = std::make_unique<UITypeItem>();
        int found = GetXmlAttrString(element, "Name", item->name);
        found += GetXmlAttrString(element, "Path", item->path);
        found += GetXmlAttrString(element, "Comment", item->comment);
        // Without a Screen child this is an empty element, whose attributes all count as missing.
        const uikit::XmlElement screen = element.FirstChild("Screen");
        found += GetXmlAttrInt(screen, "Width", item->width);
        found += GetXmlAttrInt(screen, "Height", item->height);
        found += GetXmlAttrInt(screen, "Bits", item->bits);
        // Only an item with all six attributes is kept. A number that cannot be read still counts
        // as present, with the value 0.
        if (found == 6) m_items.push_back(std::move(item));
    }
    return !m_items.empty();
}

bool CUIConfigManager::MarkDisplayMode(const DisplayMode& mode) {
    for (const std::unique_ptr<UITypeItem>& item : m_items) {
        if (item->width == mode.pixelsWidth && item->height == mode.pixelsHeight && item->bits == mode.bitsPerPixel) {
            item->mode = mode;
            item->available = 1;
            return true;
        }
    }
    return false;
}

// The pointer belongs to the manager; the next Load or DestroyInstance ends its life.
UITypeItem* CUIConfigManager::GetFirstAvailable() {
    for (const std::unique_ptr<UITypeItem>& item : m_items) {
        if (item->available != 0) return item.get();
    }
    return nullptr;
}
