/*
 * Tests the reference counting, class factory and module counters of the base inside this program,
 * with no plug-in loaded. Objects are made the way a module makes them: the class table yields a
 * factory, the factory yields an interface, and both are released separately. Exact counts
 * returned by AddRef and Release, together with a flag set on destruction, show when an object
 * really dies.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kvcom/class_factory.h"
#include "modules/test_interfaces.h"

namespace {

// An object of this program, to test the base without a module in between.
class Probe final : public ICounter, public kvcom::CUnknown {
public:
    Probe(IUnknown* outer, HRESULT*) : CUnknown(outer) {}
    ~Probe() override {
        // The flag is attached only after creation, so a probe deleted during a refused creation
        // has none to set.
        if (m_destroyed) *m_destroyed = true;
    }
    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_ICounter) return kvcom::GetInterface(static_cast<ICounter*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT Increment() override { return S_OK; }
    HRESULT GetValue(long* value) override {
        *value = 42;
        return S_OK;
    }
    bool* m_destroyed = nullptr;
};

class Failing final : public kvcom::CUnknown {
public:
    // Reports failure after the object exists, so the creation path has to destroy it again.
    Failing(IUnknown* outer, HRESULT* hr) : CUnknown(outer) { *hr = E_UNEXPECTED; }
};

const CLSID kProbeClass = kvcom::GuidLiteral("0D3B7C8A-1111-4A5B-8C6D-7E8F90A1B2C3");
const CLSID kFailingClass = kvcom::GuidLiteral("0D3B7C8A-2222-4A5B-8C6D-7E8F90A1B2C3");
const kvcom::ClassTemplate kTable[] = {
    {L"Probe", kProbeClass, &kvcom::CreateObject<Probe>},
    {L"Failing", kFailingClass, &kvcom::CreateObject<Failing>},
};

// The caller receives one reference and must release it; while held, it also counts as a live
// object of the module.
IClassFactory* FactoryOf(REFCLSID clsid) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(kvcom::ModuleGetClassObject(kTable, clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
}

}  // namespace

TEST(CUnknown, LastReleaseDeletesAndEveryInterfaceSharesOneIdentity) {
    bool destroyed = false;
    IClassFactory* factory = FactoryOf(kProbeClass);
    ASSERT_NE(factory, nullptr);
    ICounter* counter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
    factory->Release();
    // The cast back to the concrete class works because Probe is defined in this program; a
    // counter from a plug-in could not be reached this way.
    static_cast<Probe*>(counter)->m_destroyed = &destroyed;

    IUnknown* identity = nullptr;
    IUnknown* identityAgain = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identityAgain)), S_OK);
    EXPECT_EQ(identity, identityAgain);
    ICounter* same = nullptr;
    ASSERT_EQ(identity->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&same)), S_OK);
    // Going from ICounter to IUnknown and back must lead to the same pointer, or callers could not
    // compare objects.
    EXPECT_EQ(same, counter);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(counter->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(counter->QueryInterface(IID_ICounter, nullptr), E_POINTER);

    // counter, identity, identityAgain and same hold four references and this adds the fifth. The
    // two failed queries above add none. The releases below then go 4, 3, 2, 1 and finally 0.
    EXPECT_EQ(counter->AddRef(), 5u);
    EXPECT_EQ(counter->Release(), 4u);
    identity->Release();
    identityAgain->Release();
    same->Release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(ClassFactory, RefusesWhatItCannotMakeAndPassesCreationFailuresOn) {
    void* object = reinterpret_cast<void*>(1);
    const CLSID unknownClass = kvcom::GuidLiteral("0D3B7C8A-3333-4A5B-8C6D-7E8F90A1B2C3");
    EXPECT_EQ(kvcom::ModuleGetClassObject(kTable, unknownClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(kvcom::ModuleGetClassObject(kTable, kProbeClass, IID_ICounter, &object), E_NOINTERFACE);
    EXPECT_EQ(kvcom::ModuleGetClassObject(kTable, kProbeClass, IID_IClassFactory, nullptr), E_POINTER);

    // Compared with the count at the end, so the test does not depend on starting from zero. Both
    // factories count too and must be released first.
    const ULONG before = kvcom::ModuleObjectCount();
    IClassFactory* factory = FactoryOf(kFailingClass);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &object), E_UNEXPECTED);
    EXPECT_EQ(object, nullptr);
    factory->Release();
    factory = FactoryOf(kProbeClass);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);   // object deleted again
    factory->Release();
    EXPECT_EQ(kvcom::ModuleObjectCount(), before);
}

TEST(ClassFactory, CanUnloadNowCountsObjectsFactoriesAndLocks) {
    ASSERT_EQ(kvcom::ModuleCanUnloadNow(), S_OK);
    IClassFactory* factory = FactoryOf(kProbeClass);
    EXPECT_EQ(kvcom::ModuleCanUnloadNow(), S_FALSE);   // a live factory counts
    ICounter* counter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
    // The lock belongs to the module, not to this factory, so it survives the releases that follow
    // and can be undone through another factory.
    factory->LockServer(1);
    factory->Release();
    counter->Release();
    EXPECT_EQ(kvcom::ModuleCanUnloadNow(), S_FALSE);   // the lock still holds
    factory = FactoryOf(kProbeClass);
    factory->LockServer(0);
    // The count is already zero after the first unlock; an unsigned count taken below that would
    // become huge and keep the module loaded for good.
    factory->LockServer(0);   // an unbalanced unlock does not wrap the count
    factory->Release();
    EXPECT_EQ(kvcom::ModuleLockCount(), 0u);
    EXPECT_EQ(kvcom::ModuleCanUnloadNow(), S_OK);
}

// Four threads each take and drop 10000 references while this test keeps its own. A lost increment
// could destroy the object early, and a lost decrement would keep the final Release from returning
// zero.
TEST(CUnknown, ReferenceCountingHoldsUnderConcurrentUse) {
    bool destroyed = false;
    IClassFactory* factory = FactoryOf(kProbeClass);
    ICounter* counter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
    factory->Release();
    static_cast<Probe*>(counter)->m_destroyed = &destroyed;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Only the raw pointer is copied and no reference is taken for the thread, so the test's
        // reference must last until the joins are done.
        threads.emplace_back([counter] {
            for (int i = 0; i < 10000; ++i) {
                IUnknown* unknown = nullptr;
                counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
                unknown->Release();
            }
        });
    }
    // Joining first also makes it valid to read the plain bool below.
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_TRUE(destroyed);
}
