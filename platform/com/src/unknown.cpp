#include "kvcom/unknown.h"

namespace kvcom {

namespace {
// Per module: this library is linked into each module with hidden symbols, so every
// module counts its own objects.
std::atomic<ULONG> g_objectCount{0};
std::atomic<ULONG> g_lockCount{0};
}  // namespace

CUnknown::CUnknown(IUnknown* outer) : m_owner(outer ? outer : &m_inner) { ++g_objectCount; }

CUnknown::~CUnknown() { --g_objectCount; }

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) {
        *object = &m_inner;
        m_inner.AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CUnknown::NonDelegatingRelease() {
    ULONG left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // A destructor that takes and drops a reference of its own (releasing an
        // aggregated inner object, say) must not start a second delete.
        m_refCount.store(1, std::memory_order_relaxed);
        delete this;
    }
    return left;
}

HRESULT GetInterface(IUnknown* interfacePointer, void** object) {
    if (!object) return E_POINTER;
    *object = interfacePointer;
    interfacePointer->AddRef();
    return S_OK;
}

ULONG ModuleObjectCount() { return g_objectCount.load(); }
ULONG ModuleLockCount() { return g_lockCount.load(); }

void ModuleLock(bool lock) {
    if (lock) {
        ++g_lockCount;
    } else {
        // An unbalanced unlock from a client must not wrap the count.
        ULONG current = g_lockCount.load();
        while (current > 0 && !g_lockCount.compare_exchange_weak(current, current - 1)) {
        }
    }
}

}  // namespace kvcom
