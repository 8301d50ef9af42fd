// The class table of a module and what is made from it: a class factory per class and
// the four functions a plug-in module exports.
//
//   const kvcom::ClassTemplate kClasses[] = {
//       {L"Karvona Lyric Blend Filter", CLSID_LyricBlendFilter, &CLyricBlendFilter::CreateInstance},
//   };
//   KVCOM_EXPORT_MODULE(kClasses)
#pragma once

#include <new>
#include <span>

#include "kvcom/unknown.h"

namespace kvcom {

// Makes a new object (no reference taken yet). On failure it returns null and sets *hr
// (E_OUTOFMEMORY when memory ran out); an object it returns while setting a failure in
// *hr is deleted by the caller.
using CreateFunction = CUnknown* (*)(IUnknown* outer, HRESULT* hr);

struct ClassTemplate {
    const wchar_t* name;   // friendly name
    CLSID clsid;
    CreateFunction create;
};

// A CreateFunction for a class whose constructor is T(IUnknown* outer, HRESULT* hr).
template <class T>
CUnknown* CreateObject(IUnknown* outer, HRESULT* hr) {
    T* object = nullptr;
    try {
        object = new T(outer, hr);
    } catch (const std::bad_alloc&) {
        *hr = E_OUTOFMEMORY;
    }
    return object;
}

// Creates an object of the template's class and hands out the asked interface: the
// common part of a class factory's CreateInstance. With an outer object only
// IID_IUnknown may be asked for (E_NOINTERFACE otherwise).
HRESULT CreateFromTemplate(const ClassTemplate& entry, IUnknown* outer, REFIID iid, void** object);

// The bodies of the exported functions.
//  GetClassObject: E_POINTER for a null out pointer; E_NOINTERFACE unless iid is
//  IID_IClassFactory or IID_IUnknown; CLASS_E_CLASSNOTAVAILABLE for a class the table
//  does not hold; else a new factory with one reference.
HRESULT ModuleGetClassObject(std::span<const ClassTemplate> classes, REFCLSID clsid, REFIID iid, void** object);
// S_OK when no object of the module lives and no server lock is held, else S_FALSE.
HRESULT ModuleCanUnloadNow();

}  // namespace kvcom

// Exported from a plug-in module however the rest of it is compiled.
#define KVCOM_EXPORT extern "C" __attribute__((visibility("default")))

// The four functions a plug-in module exports, made from its class table. Registration
// needs no registry here: it succeeds and does nothing.
#define KVCOM_EXPORT_MODULE(classTable)                                                            \
    KVCOM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {           \
        return ::kvcom::ModuleGetClassObject(classTable, clsid, iid, object);                      \
    }                                                                                              \
    KVCOM_EXPORT HRESULT DllCanUnloadNow() { return ::kvcom::ModuleCanUnloadNow(); }              \
    KVCOM_EXPORT HRESULT DllRegisterServer() { return S_OK; }                                      \
    KVCOM_EXPORT HRESULT DllUnregisterServer() { return S_OK; }
