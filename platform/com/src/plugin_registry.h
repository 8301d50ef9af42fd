// The process's one list of opened plug-in modules, shared by the load-by-name entry
// and CoCreateInstance's search of the program folder.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kvcom/plugin_module.h"

namespace kvcom {

class PluginModuleRegistry {
public:
    static PluginModuleRegistry& Instance();

    const PluginModule* Open(std::string_view fileName, std::string* error);

    // Every ".so" file of the program folder that is a plug-in module, in file name
    // order; files not seen before are opened now.
    std::vector<const PluginModule*> ProgramFolderModules();

private:
    PluginModuleRegistry() = default;
    const PluginModule* OpenLocked(const std::string& fileName, std::string* error);

    struct Entry;
    std::mutex m_lock;
    std::vector<Entry> m_entries;   // guarded by m_lock; only ever grows
};

}  // namespace kvcom
