/*
 * Finds, loads and remembers the plug-in modules beside the running program. Opening by name and
 * scanning the folder both end in OpenLocked, which runs under the registry's lock and returns the
 * known entry or loads the file and looks up its exports. Entries and their dlopen handles stay
 * for the life of the process, so a PluginModule pointer remains valid and needs no release.
 */
#include "kvcom/plugin_module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "plugin_registry.h"

namespace kvcom {

const std::string& ProgramFolder() {
    static const std::string folder = [] {
        char path[PATH_MAX];
        // readlink writes no terminator, so the string below is built from the returned length.
        ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0) return std::string(".");
        std::string exe(path, static_cast<size_t>(length));
        size_t slash = exe.rfind('/');
        if (slash == std::string::npos) return std::string(".");
        // "/opt/x/app" gives "/opt/x"; a program directly in the root, "/app", gives "/" rather
        // than an empty string.
        return slash == 0 ? std::string("/") : exe.substr(0, slash);
    }();
    return folder;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 brings the NUL into the searched set. A name with a NUL inside would
    // be cut short by c_str() when opened, and so could mean a different file.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

HRESULT PluginModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    if (!object) return E_POINTER;
    return m_getClassObject(clsid, iid, object);
}

HRESULT PluginModule::CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) const {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = m_getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // The pointer decides, not the result code: a success that delivered no factory becomes
    // E_UNEXPECTED.
    if (!factory) return FAILED(hr) ? hr : E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return hr;
}

HRESULT PluginModule::CanUnloadNow() const { return m_canUnloadNow ? m_canUnloadNow() : S_FALSE; }

// The module is held by pointer so that its address, which callers keep, does not change when
// m_entries grows and moves its entries.
struct PluginModuleRegistry::Entry {
    std::string fileName;
    std::unique_ptr<PluginModule> module;   // null: loaded, but not a plug-in module
};

PluginModuleRegistry& PluginModuleRegistry::Instance() {
    // Never destroyed: modules stay loaded and their objects may outlive static
    // destruction.
    static auto* registry = new PluginModuleRegistry;
    return *registry;
}

const PluginModule* PluginModuleRegistry::Open(std::string_view fileName, std::string* error) {
    if (!IsPlainFileName(fileName)) {
        if (error) *error = "not a plain file name";
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return OpenLocked(std::string(fileName), error);
}

// The caller must hold m_lock. A file that loads but lacks DllGetClassObject gets an entry as
// well, so later calls answer null from the list without loading it again.
const PluginModule* PluginModuleRegistry::OpenLocked(const std::string& fileName, std::string* error) {
    for (const Entry& entry : m_entries) {
        if (entry.fileName != fileName) continue;
        if (!entry.module && error) *error = "no DllGetClassObject";
        return entry.module.get();
    }
    std::string path = ProgramFolder() + "/" + fileName;
    // RTLD_LOCAL: each module keeps its own copy of the component base.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Nothing was loaded, so a later call may try again (the file may be installed).
        if (error) {
            // Read once into a variable, because dlerror clears the message and a second call
            // would return null.
            const char* reason = dlerror();
            *error = reason ? reason : "cannot be loaded";
        }
        return nullptr;
    }
    // The handle is kept for ever: objects and factories of the module may live on.
    auto getClassObject = reinterpret_cast<PluginModule::GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<PluginModule::CanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    Entry entry{fileName, nullptr};
    if (getClassObject) {
        entry.module.reset(new PluginModule(fileName, getClassObject, canUnloadNow));
    } else if (error) {
        *error = "no DllGetClassObject";
    }
    m_entries.push_back(std::move(entry));
    return m_entries.back().module.get();
}

std::vector<const PluginModule*> PluginModuleRegistry::ProgramFolderModules() {
    std::vector<std::string> names;
    if (DIR* folder = opendir(ProgramFolder().c_str())) {
        while (dirent* item = readdir(folder)) {
            std::string_view name(item->d_name);
            // The length test leaves out a file named just ".so".
            if (name.size() <= 3 || !name.ends_with(".so") || !IsPlainFileName(name)) continue;
            struct stat info;
            std::string path = ProgramFolder() + "/" + std::string(name);
            // stat follows symbolic links, so a link to a regular file counts as a module file,
            // while a folder named "x.so" does not.
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            names.emplace_back(name);
        }
        closedir(folder);
    }
    // readdir promises no order. Sorting fixes which module is asked first when two offer the same
    // class.
    std::sort(names.begin(), names.end());
    std::vector<const PluginModule*> modules;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const std::string& name : names) {
        // A file that cannot be loaded is passed over without an error and tried again at the next
        // scan.
        if (const PluginModule* module = OpenLocked(name, nullptr)) modules.push_back(module);
    }
    return modules;
}

const PluginModule* OpenPluginModule(std::string_view fileName, std::string* error) {
    return PluginModuleRegistry::Instance().Open(fileName, error);
}

}  // namespace kvcom
