// Test access to a filter plug-in module: opened with dlopen, its four exports, objects
// made by class id, and the names it exports.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "kvcom/unknown.h"

namespace filter_test {

class FilterModule {
public:
    using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
    using PlainFunction = HRESULT (*)();

    explicit FilterModule(std::string path) : m_path(std::move(path)) {
        // Never closed, as the programs never unload a module.
        m_handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) return;
        getClassObject = reinterpret_cast<GetClassObjectFunction>(::dlsym(m_handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllUnregisterServer"));
    }

    bool Loaded() const { return m_handle && getClassObject && canUnloadNow && registerServer && unregisterServer; }
    const std::string& Path() const { return m_path; }

    // A new object of the class through the module's class factory, as T (null on failure).
    template <class T>
    T* Create(REFCLSID clsid, REFIID iid, HRESULT* result = nullptr) const {
        IClassFactory* factory = nullptr;
        HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        if (SUCCEEDED(hr)) {
            hr = factory->CreateInstance(nullptr, iid, &object);
            factory->Release();
        }
        if (result) *result = hr;
        return SUCCEEDED(hr) ? static_cast<T*>(object) : nullptr;
    }

    // The functions the module's dynamic symbol table defines.
    std::set<std::string> ExportedFunctions() const {
        std::set<std::string> names;
        const std::string command = "nm -D --defined-only '" + m_path + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return names;
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) {
            char type = 0;
            char name[900] = {};
            if (std::sscanf(line, "%*s %c %899s", &type, name) == 2 && (type == 'T' || type == 'W')) names.insert(name);
        }
        ::pclose(pipe);
        return names;
    }

    GetClassObjectFunction getClassObject = nullptr;
    PlainFunction canUnloadNow = nullptr;
    PlainFunction registerServer = nullptr;
    PlainFunction unregisterServer = nullptr;

private:
    std::string m_path;
    void* m_handle = nullptr;
};

}  // namespace filter_test
