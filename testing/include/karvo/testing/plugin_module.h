// A plug-in module opened with dlopen as the programs' component loader opens it: its
// four exports, objects made through its class factory, and the names it exports.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

#include "kvcom/unknown.h"

class PluginModule {
public:
    using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
    using PlainFunction = HRESULT (*)();

    // Never closed, as the programs never unload a module.
    explicit PluginModule(std::string path) : m_path(std::move(path)), m_handle(dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!m_handle) return;
        getClassObject = reinterpret_cast<GetClassObjectFunction>(dlsym(m_handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<PlainFunction>(dlsym(m_handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<PlainFunction>(dlsym(m_handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<PlainFunction>(dlsym(m_handle, "DllUnregisterServer"));
    }

    bool Loaded() const { return m_handle && getClassObject && canUnloadNow && registerServer && unregisterServer; }
    const std::string& Path() const { return m_path; }
    bool Exports(const char* symbol) const { return dlsym(m_handle, symbol) != nullptr; }

    // A new object through the module's class factory, asked for one interface.
    HRESULT Create(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) const {
        IClassFactory* factory = nullptr;
        HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        hr = factory->CreateInstance(outer, iid, object);
        factory->Release();
        return hr;
    }

    // The same, not aggregated, as T (null on failure).
    template <class T>
    T* Create(REFCLSID clsid, REFIID iid, HRESULT* result = nullptr) const {
        void* object = nullptr;
        const HRESULT hr = Create(clsid, nullptr, iid, &object);
        if (result) *result = hr;
        return SUCCEEDED(hr) ? static_cast<T*>(object) : nullptr;
    }

    // The functions the module's dynamic symbol table defines.
    std::set<std::string> ExportedFunctions() const {
        std::set<std::string> names;
        const std::string command = "nm -D --defined-only '" + m_path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return names;
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) {
            char type = 0;
            char name[900] = {};
            if (std::sscanf(line, "%*s %c %899s", &type, name) == 2 && (type == 'T' || type == 'W')) names.insert(name);
        }
        pclose(pipe);
        return names;
    }

    GetClassObjectFunction getClassObject = nullptr;
    PlainFunction canUnloadNow = nullptr;
    PlainFunction registerServer = nullptr;
    PlainFunction unregisterServer = nullptr;

private:
    std::string m_path;
    void* m_handle;
};
