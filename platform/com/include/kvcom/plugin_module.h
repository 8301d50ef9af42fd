// Plug-in modules: shared modules in the program folder that export DllGetClassObject.
// They are opened from that folder only, by plain file name, and never unloaded.
#pragma once

#include <string>
#include <string_view>

#include "kvcom/unknown.h"

namespace kvcom {

// The folder of the running program (of /proc/self/exe), without a trailing '/'.
const std::string& ProgramFolder();

// True for a name that can only mean a file directly in a folder: not empty, no '/'
// or '\\', not "." or "..", no NUL.
bool IsPlainFileName(std::string_view name);

class PluginModule {
public:
    using GetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
    using CanUnloadNowFunction = HRESULT (*)();

    const std::string& FileName() const { return m_fileName; }

    // The module's DllGetClassObject.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;

    // Asks the module's factory of the class for a new object: the factory's result, or
    // DllGetClassObject's when it gives no factory.
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) const;

    // The module's DllCanUnloadNow (S_FALSE when it has none). Informative only: the
    // module is never unloaded.
    HRESULT CanUnloadNow() const;

private:
    friend class PluginModuleRegistry;
    PluginModule(std::string fileName, GetClassObjectFunction getClassObject, CanUnloadNowFunction canUnloadNow)
        : m_fileName(std::move(fileName)), m_getClassObject(getClassObject), m_canUnloadNow(canUnloadNow) {}

    std::string m_fileName;
    GetClassObjectFunction m_getClassObject;
    CanUnloadNowFunction m_canUnloadNow;
};

// Opens the module fileName of the program folder (once per process; later calls give
// the same module). Null, with the reason in *error when given, for a name that is not
// a plain file name, a file that cannot be loaded, or one without DllGetClassObject.
const PluginModule* OpenPluginModule(std::string_view fileName, std::string* error = nullptr);

}  // namespace kvcom
