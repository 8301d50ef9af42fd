// What the module tests share: a plug-in module opened with dlopen as the programs'
// component loader opens it, calls by slot number (so that an interface whose method
// order differs from the contract calls the wrong method and fails its test), and an
// outer object to aggregate with.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "karvo/testing/plugin_module.h"
#include "kvcom/unknown.h"

// Calls slot number `slot` of an interface (0 is QueryInterface) with the arguments.
template <typename... Arguments>
HRESULT CallSlot(void* interfacePointer, int slot, Arguments... arguments) {
    using Slot = HRESULT (*)(void*, Arguments...);
    Slot* table = *static_cast<Slot**>(interfacePointer);
    return table[slot](interfacePointer, arguments...);
}

// An outer object that aggregates one inner object and counts its own references.
class OuterObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Everything else is the inner object's.
        return inner ? inner->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    IUnknown* inner = nullptr;   // the inner object's own unknown
    std::atomic<ULONG> references{1};
};

// The rules every module follows: its four exports, class factories only for its own
// class, unknown interfaces refused, counting, aggregation, and DllCanUnloadNow.
inline void ExpectComRules(const PluginModule& module, REFCLSID clsid, REFIID iid) {
    ASSERT_TRUE(module.Loaded());
    EXPECT_EQ(module.registerServer(), S_OK);
    EXPECT_EQ(module.unregisterServer(), S_OK);
    EXPECT_EQ(module.canUnloadNow(), S_OK);

    void* object = reinterpret_cast<void*>(1);
    const CLSID unknownClass = kvcom::GuidLiteral("0D1E2F30-4152-6374-8596-A7B8C9DAEBFC");
    EXPECT_EQ(module.getClassObject(unknownClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(module.getClassObject(clsid, iid, &object), E_NOINTERFACE);
    EXPECT_EQ(module.getClassObject(clsid, IID_IClassFactory, nullptr), E_POINTER);

    // Counting: one reference from creation, one per AddRef and query.
    IUnknown* first = nullptr;
    ASSERT_EQ(module.Create(clsid, nullptr, iid, reinterpret_cast<void**>(&first)), S_OK);
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    EXPECT_EQ(first->AddRef(), 2u);
    IUnknown* identity = nullptr;
    IUnknown* again = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    ASSERT_EQ(first->QueryInterface(iid, reinterpret_cast<void**>(&again)), S_OK);
    IUnknown* identityAgain = nullptr;
    ASSERT_EQ(again->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identityAgain)), S_OK);
    EXPECT_EQ(identity, identityAgain);
    const IID unknownInterface = kvcom::GuidLiteral("0D1E2F30-4152-6374-8596-A7B8C9DAEBFD");
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(first->QueryInterface(unknownInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(first->QueryInterface(iid, nullptr), E_POINTER);
    EXPECT_EQ(first->Release(), 4u);
    identity->Release();
    identityAgain->Release();
    again->Release();
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(), S_OK);

    // A server lock keeps the module.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(module.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory->Release();
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    ASSERT_EQ(module.getClassObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    factory->Release();
    EXPECT_EQ(module.canUnloadNow(), S_OK);

    // Aggregation: the outer object gets the inner unknown only; the inner object's
    // interfaces count on, and answer for, the outer object.
    OuterObject outer;
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(module.Create(clsid, &outer, iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(module.Create(clsid, &outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    IUnknown* inner = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(iid, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(outer.references, 2u);
    IUnknown* outerIdentity = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outerIdentity)), S_OK);
    EXPECT_EQ(outerIdentity, &outer);
    outerIdentity->Release();
    inner->Release();
    EXPECT_EQ(outer.references, 1u);
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(), S_OK);
}
