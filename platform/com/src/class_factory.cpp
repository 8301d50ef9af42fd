/*
 * Turns a table of class templates into class factories and objects. ModuleGetClassObject finds
 * the row of a class id and wraps it in a ClassFactory, whose CreateInstance hands the same row to
 * CreateFromTemplate; that runs the row's create function and asks the new object for the wanted
 * interface. A factory is a counted component object too, so one that a client still holds keeps
 * ModuleCanUnloadNow at S_FALSE.
 */
#include "kvcom/class_factory.h"

namespace kvcom {

namespace {

class ClassFactory final : public IClassFactory, public CUnknown {
public:
    explicit ClassFactory(const ClassTemplate& entry) : CUnknown(nullptr), m_entry(entry) {}

    KVCOM_DECLARE_IUNKNOWN

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IClassFactory) return GetInterface(static_cast<IClassFactory*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        return CreateFromTemplate(m_entry, outer, iid, object);
    }

    HRESULT LockServer(BOOL lock) override {
        ModuleLock(lock != 0);
        return S_OK;
    }

private:
    // A reference into the caller's table, not a copy: the table must outlive every factory made
    // from it.
    const ClassTemplate& m_entry;
};

}  // namespace

HRESULT CreateFromTemplate(const ClassTemplate& entry, IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // An aggregated object's only interface for its outer object is its own unknown.
    if (outer && !(iid == IID_IUnknown)) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* created = entry.create(outer, &hr);
    if (!created) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The object still has count 0, so it is deleted directly; a release would wrap the count and
    // never reach the delete.
    if (FAILED(hr)) {
        delete created;
        return hr;
    }
    // Holds the object during the query. When the interface is given, the count goes 1, 2, 1 and
    // the last reference is the caller's; when it is refused, it goes 1, 0.
    created->NonDelegatingAddRef();
    hr = created->NonDelegatingQueryInterface(iid, object);
    created->NonDelegatingRelease();   // deletes it when the interface was refused
    return hr;
}

HRESULT ModuleGetClassObject(std::span<const ClassTemplate> classes, REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IClassFactory) && !(iid == IID_IUnknown)) return E_NOINTERFACE;
    for (const ClassTemplate& entry : classes) {
        if (!(entry.clsid == clsid)) continue;
        auto* factory = new (std::nothrow) ClassFactory(entry);
        if (!factory) return E_OUTOFMEMORY;
        factory->NonDelegatingAddRef();
        *object = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ModuleCanUnloadNow() { return ModuleObjectCount() == 0 && ModuleLockCount() == 0 ? S_OK : S_FALSE; }

}  // namespace kvcom
