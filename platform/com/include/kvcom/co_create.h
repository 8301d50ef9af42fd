// Creating objects by class id in a program: first the built-in classes that other
// layers register (the media layer's graph and filters), then the plug-in modules
// (".so" files) of the program folder.
#pragma once

#include "kvcom/unknown.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;

// REGDB_E_CLASSNOTREG when neither a provider nor a module of the program folder has
// the class; else the creating factory's result. The context is not looked at: every
// class lives in the process.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Threads need no set-up for components here; these succeed and do nothing.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

namespace kvcom {

// Makes an object of a built-in class. Returns CLASS_E_CLASSNOTAVAILABLE (or
// REGDB_E_CLASSNOTREG) for a class it does not make, so the next provider is asked.
using ClassProvider = HRESULT (*)(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);

// Adds a provider (once per function; a second registration of the same one is
// ignored). Providers are asked in the order they were registered.
void RegisterClassProvider(ClassProvider provider);

}  // namespace kvcom
