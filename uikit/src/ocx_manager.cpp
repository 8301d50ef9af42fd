/*
 * Reads a list of plug-in modules from XML and creates objects from them by class id. The latest
 * manager constructed is the one GetInstance returns, until it is destroyed.
 */
#include "uikit/ocx_manager.h"

#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "uikit/xml_document.h"

namespace {

COcxManager* g_ocxManager = nullptr;

}  // namespace

COcxManager::COcxManager() { g_ocxManager = this; }

COcxManager::~COcxManager() {
    if (g_ocxManager == this) g_ocxManager = nullptr;
}

COcxManager* COcxManager::GetInstance() { return g_ocxManager; }

int COcxManager::Load(const std::wstring& path) {
    // The old entries go first, so a failed load leaves the list empty.
    m_entries.clear();
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(path);
    if (!document.IsLoaded()) return 0;
    for (const uikit::XmlElement& item : document.ElementsNamed("ITEM")) {
        Entry entry;
        if (GetXmlAttrString(item, "NAME", entry.name) == 0) continue;
        GetXmlAttrString(item, "PATH", entry.path);
        std::wstring guid;
        // An entry without this attribute stays in the list with no class id, and CreateInstance
        // passes over it.
        if (GetXmlAttrString(item, "GUIID", guid) != 0) entry.clsid = kvcom::GuidFromString(guid);
        m_entries.push_back(std::move(entry));
    }
    return 1;
}

HRESULT COcxManager::CreateInstance(REFCLSID clsid, REFIID iid, void** object) const {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The first entry with the class id decides. If its module does not open, later entries with
    // the same id are not tried.
    for (const Entry& entry : m_entries) {
        if (!entry.clsid || *entry.clsid != clsid) continue;
        // Modules come from the program folder only, named by plain file name.
        const kvcom::PluginModule* module = kvcom::OpenPluginModule(karvo::WideToUtf8(entry.path));
        if (module == nullptr) return E_INVALIDARG;
        return module->CreateInstance(clsid, nullptr, iid, object);
    }
    return E_INVALIDARG;
}
