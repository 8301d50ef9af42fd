// Creates the components of our own modules without any registry: a component list maps
// class ids to module files of the program folder, whose class factories are asked
// directly. Modules stay loaded until the process ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kvcom/unknown.h"

class COcxManager {
public:
    struct Entry {
        std::optional<CLSID> clsid;   // none when GUIID is absent or not a class id: matches nothing
        std::wstring name;
        std::wstring path;
    };

    // Becomes the process-wide instance (the last one made).
    COcxManager();
    ~COcxManager();
    COcxManager(const COcxManager&) = delete;
    COcxManager& operator=(const COcxManager&) = delete;

    static COcxManager* GetInstance();

    // Replaces the entries by the list's "ITEM" elements (NAME, PATH, GUIID; one without
    // NAME is skipped). 0 when the file does not load (no entries then); 1 otherwise.
    int Load(const std::wstring& path);

    // Creates an object of the class for the interface through the first entry with that
    // class id. E_INVALIDARG when no entry has it, its module is not a plain file name of
    // the program folder, does not load or lacks DllGetClassObject; otherwise the class
    // factory's result (or DllGetClassObject's when it gives no factory). *object is null
    // on failure.
    HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** object) const;

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
