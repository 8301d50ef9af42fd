/*
 * Keeps a table of names by code, read from an XML file, in a single instance made on first use.
 * Find returns a pointer into the table, which is valid until the next Load or DestroyInstance.
 */
#include "lobbykit/user_city_manager.h"

#include <memory>

#include "uikit/xml_document.h"

namespace {

std::unique_ptr<CUserCityManager>& Instance() {
    static std::unique_ptr<CUserCityManager> instance;
    return instance;
}

}  // namespace

CUserCityManager* CUserCityManager::GetInstance() {
    std::unique_ptr<CUserCityManager>& instance = Instance();
    if (!instance) instance.reset(new CUserCityManager);
    return instance.get();
}

void CUserCityManager::DestroyInstance() { Instance().reset(); }

int CUserCityManager::Load(const std::wstring& path) {
    // Cleared before reading, so a failed load leaves an empty table.
    m_names.clear();
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(path);
    if (!document.IsLoaded() || !document.Root()) return 0;
    for (const uikit::XmlElement& item : document.ElementsNamed("ITEM")) {
        std::optional<std::wstring> code = item.Attribute("CODE");
        std::optional<std::wstring> name = item.Attribute("NAME");
        // Items without both attributes are skipped; a repeated code keeps its last name.
        if (!code || !name) continue;
        m_names[*code] = std::move(*name);
    }
    return 1;
}

const std::wstring* CUserCityManager::Find(const std::wstring& code) const {
    const auto found = m_names.find(code);
    return found != m_names.end() ? &found->second : nullptr;
}
