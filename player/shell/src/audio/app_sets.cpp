/*
 * Owns the settings objects under their names and loads or saves them together.
 */
#include "player/app_sets.h"

// Returns 0 for a null object or a name already taken; the object registered first stays.
int CAppSets::Register(const std::wstring& name, std::unique_ptr<ISets2> object) {
    if (!object) return 0;
    return m_sets.emplace(name, std::move(object)).second ? 1 : 0;
}

ISets2* CAppSets::Find(const std::wstring& name) const {
    auto found = m_sets.find(name);
    return found == m_sets.end() ? nullptr : found->second.get();
}

void CAppSets::LoadAll() {
    for (auto& entry : m_sets) entry.second->Load();
}

void CAppSets::SaveAll() {
    for (auto& entry : m_sets) entry.second->Save();
}
