// dlopen and the symbol table.
#include "lame_library.h"

#include <dlfcn.h>

namespace recording {

std::unique_ptr<LameLibrary> LameLibrary::Load(const std::string& fileName) {
    void* module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    std::unique_ptr<LameLibrary> library(new LameLibrary);
    // Stored before any symbol is looked up, so the early return below also closes the library.
    library->m_module = module;
    bool complete = true;
// One name serves as the field, as the declaration that gives its type and as the symbol text.
// After a missing symbol the remaining names are still looked up.
#define KARVO_LAME_RESOLVE(name)                                                   \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(module, #name));     \
    complete = complete && library->name != nullptr;
    KARVO_LAME_FUNCTIONS(KARVO_LAME_RESOLVE)
#undef KARVO_LAME_RESOLVE
    if (!complete) return nullptr;   // the destructor closes the module
    return library;
}

LameLibrary::~LameLibrary() {
    if (m_module != nullptr) dlclose(m_module);
}

}  // namespace recording
