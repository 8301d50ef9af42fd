// IUnknown and IClassFactory with their public ids, and CUnknown, the base of every
// component object: reference counting, the non-delegating QueryInterface, and
// aggregation (an outer object owns the identity and the count of an inner one).
#pragma once

#include <atomic>

#include "kvcom/types.h"

// Slot order QueryInterface, AddRef, Release. No virtual destructor: it would take a
// slot, and an interface pointer is never deleted, only released.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = kvcom::GuidLiteral("00000000-0000-0000-C000-000000000046");
inline constexpr IID IID_IClassFactory = kvcom::GuidLiteral("00000001-0000-0000-C000-000000000046");

namespace kvcom {

// The object's own IUnknown: what an aggregating outer object holds and what answers
// IID_IUnknown. Its three operations never delegate to an outer object.
struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

// Base of every component object. A derived class lists its interfaces in its own
// NonDelegatingQueryInterface and hands every other id to this one; its IUnknown
// methods come from KVCOM_DECLARE_IUNKNOWN and go to the owner. Objects start with no
// reference: the creator takes the first. Each live object counts towards its
// module's DllCanUnloadNow.
class CUnknown : public INonDelegatingUnknown {
public:
    // outer: the aggregating object, or null for an object of its own.
    explicit CUnknown(IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // IID_IUnknown gives the non-delegating unknown; anything else E_NOINTERFACE.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    ULONG NonDelegatingAddRef() override;
    // Deletes the object when the count reaches 0.
    ULONG NonDelegatingRelease() override;

    // Where the IUnknown methods of every interface of this object go: the outer
    // object when aggregated, else the object's own non-delegating unknown.
    IUnknown* GetOwner() const { return m_owner; }

    // The object's own unknown as an IUnknown (for an outer object to hold).
    IUnknown* InnerUnknown() { return &m_inner; }

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(CUnknown* self) : m_self(self) {}
        HRESULT QueryInterface(REFIID iid, void** object) override { return m_self->NonDelegatingQueryInterface(iid, object); }
        ULONG AddRef() override { return m_self->NonDelegatingAddRef(); }
        ULONG Release() override { return m_self->NonDelegatingRelease(); }

    private:
        CUnknown* m_self;
    };

    Inner m_inner{this};
    IUnknown* const m_owner;
    std::atomic<ULONG> m_refCount{0};
};

// Hands out an interface of an object with one reference (taken through the interface,
// so an aggregated object counts on its outer object). E_POINTER for a null out pointer.
HRESULT GetInterface(IUnknown* interfacePointer, void** object);

// Releases and clears an interface pointer; nothing when it is null.
template <class T>
void SafeRelease(T*& pointer) {
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

// Live component objects and server locks of the module this code is linked into.
ULONG ModuleObjectCount();
ULONG ModuleLockCount();
void ModuleLock(bool lock);

}  // namespace kvcom

// The three IUnknown methods of a class derived from CUnknown, forwarded to its owner.
#define KVCOM_DECLARE_IUNKNOWN                                                                     \
    HRESULT QueryInterface(REFIID iid, void** object) override {                                   \
        return GetOwner()->QueryInterface(iid, object);                                            \
    }                                                                                              \
    ULONG AddRef() override { return GetOwner()->AddRef(); }                                       \
    ULONG Release() override { return GetOwner()->Release(); }
