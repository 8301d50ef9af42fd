/*
 * Keeps the process's list of class providers and looks for a class id there, then in the modules
 * of the program folder. The first provider or module whose answer is not a class-missing code
 * ends the search, even when that answer is a failure. Registration and creation may run on
 * different threads, as the list is read and changed under its lock.
 */
#include "kvcom/co_create.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "plugin_registry.h"

namespace kvcom {

namespace {

struct Providers {
    std::mutex lock;
    std::vector<ClassProvider> list;   // guarded by lock
};

Providers& TheProviders() {
    // Never destroyed, so providers can be registered or asked during static initialisation and
    // destruction.
    static auto* providers = new Providers;
    return *providers;
}

bool IsClassMissing(HRESULT hr) { return hr == CLASS_E_CLASSNOTAVAILABLE || hr == REGDB_E_CLASSNOTREG; }

}  // namespace

void RegisterClassProvider(ClassProvider provider) {
    if (!provider) return;
    Providers& providers = TheProviders();
    std::lock_guard<std::mutex> guard(providers.lock);
    if (std::find(providers.list.begin(), providers.list.end(), provider) == providers.list.end()) {
        providers.list.push_back(provider);
    }
}

}  // namespace kvcom

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*context*/, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    std::vector<kvcom::ClassProvider> providers;
    {
        kvcom::Providers& all = kvcom::TheProviders();
        std::lock_guard<std::mutex> guard(all.lock);
        // A copy, so that the lock is free while providers run: one that calls CoCreateInstance or
        // RegisterClassProvider itself would otherwise block on this non-recursive mutex.
        providers = all.list;
    }
    for (kvcom::ClassProvider provider : providers) {
        HRESULT hr = provider(clsid, outer, iid, object);
        if (!kvcom::IsClassMissing(hr)) return hr;
    }
    for (const kvcom::PluginModule* module : kvcom::PluginModuleRegistry::Instance().ProgramFolderModules()) {
        HRESULT hr = module->CreateInstance(clsid, outer, iid, object);
        if (!kvcom::IsClassMissing(hr)) return hr;
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoInitialize(void* /*reserved*/) { return S_OK; }
HRESULT CoInitializeEx(void* /*reserved*/, DWORD /*flags*/) { return S_OK; }
void CoUninitialize() {}
