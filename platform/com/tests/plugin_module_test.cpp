/*
 * Loads the real test plug-in and drives it through its exported functions, as a host program
 * would. Objects come from the module by class id, and its CanUnloadNow answer serves as the leak
 * check after successes, failures and aggregation. Because the loaded module and its counts are
 * shared by the tests, each test has to release whatever it creates.
 */
#include "kvcom/plugin_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kvcom/co_create.h"
#include "modules/test_interfaces.h"

namespace {

// An outer object of this program that aggregates the module's counter.
class Outer final : public kvcom::CUnknown {
public:
    Outer(const kvcom::PluginModule& module, bool* destroyed) : CUnknown(nullptr), m_destroyed(destroyed) {
        // The outer unknown goes in as the owner and the inner object's own unknown comes back.
        // The result is stored because a constructor cannot return it; the test checks it before
        // using the object.
        m_created = module.CreateInstance(CLSID_Counter, GetOwner(), IID_IUnknown, reinterpret_cast<void**>(&m_inner));
    }
    ~Outer() override {
        // This reference is counted on the inner object itself, so dropping it ends the counter
        // and lets the module's object count fall.
        kvcom::SafeRelease(m_inner);
        *m_destroyed = true;
    }
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        // The pointer handed out here counts its references on this outer object, not on the inner
        // one. IUnknown is deliberately left to the base, which keeps a single identity for the
        // pair.
        if (iid == IID_ICounter && m_inner) return m_inner->QueryInterface(iid, object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT m_created = E_FAIL;
    IUnknown* m_inner = nullptr;   // the inner object's own unknown

private:
    // Written from the destructor, so the flag must outlive the object.
    bool* m_destroyed;
};

const kvcom::PluginModule& TestPlugin() {
    std::string error;
    const kvcom::PluginModule* module = kvcom::OpenPluginModule("kvcom_test_plugin.so", &error);
    EXPECT_NE(module, nullptr) << error;
    return *module;
}

}  // namespace

TEST(PluginModule, OpensOnceFromTheProgramFolderAndCreatesObjects) {
    const kvcom::PluginModule& module = TestPlugin();
    EXPECT_EQ(kvcom::OpenPluginModule("kvcom_test_plugin.so"), &module);
    // A starting point of no live objects is needed, or the S_FALSE and S_OK answers below would
    // say nothing about this test's two counters.
    ASSERT_EQ(module.CanUnloadNow(), S_OK);

    ICounter* first = nullptr;
    ICounter* second = nullptr;
    ASSERT_EQ(module.CreateInstance(CLSID_Counter, nullptr, IID_ICounter, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(module.CreateInstance(CLSID_Counter, nullptr, IID_ICounter, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_NE(first, second);   // two independent objects from the one module
    first->Increment();
    first->Increment();
    long value = 0;
    second->GetValue(&value);
    EXPECT_EQ(value, 0);
    first->GetValue(&value);
    EXPECT_EQ(value, 2);

    // The module counts its own objects; the program's count is its own too.
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(kvcom::ModuleObjectCount(), 0u);
    first->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    second->Release();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(PluginModule, FailuresOfTheModuleOrTheClassComeBackAsResults) {
    const kvcom::PluginModule& module = TestPlugin();
    // Starts as a non-null value so that the null check below proves the failing call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(module.CreateInstance(CLSID_Missing, nullptr, IID_ICounter, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(module.CreateInstance(CLSID_Refuser, nullptr, IID_IUnknown, &object), HRESULT_FROM_WIN32(5));
    EXPECT_EQ(module.CreateInstance(CLSID_Counter, nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    // Here the class object itself is asked for ICounter, which only the objects it makes offer.
    EXPECT_EQ(module.GetClassObject(CLSID_Counter, IID_ICounter, &object), E_NOINTERFACE);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);   // nothing leaked by the failures
}

TEST(PluginModule, OnlyPlainNamesOfLoadableModulesWithTheExportsOpen) {
    struct Case {
        const char* name;
        const char* why;
    };
    // A null reason means that only some error text is required; the other rows fix the exact
    // wording.
    const Case cases[] = {
        {"kvcom_no_exports.so", "no DllGetClassObject"},
        {"kvcom_no_exports.so", "no DllGetClassObject"},   // the second time from the cache
        {"does_not_exist.so", nullptr},
        {"../com/kvcom_test_plugin.so", "not a plain file name"},
        {"/lib/x86_64-linux-gnu/libc.so.6", "not a plain file name"},
        {"sub\\kvcom_test_plugin.so", "not a plain file name"},
        {"..", "not a plain file name"},
        {"", "not a plain file name"},
        {"kvcom_tests", nullptr},   // a program, not a module
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(kvcom::OpenPluginModule(c.name, &error), nullptr);
        EXPECT_FALSE(error.empty());
        if (c.why) {
            EXPECT_EQ(error, c.why);
        }
    }
}

TEST(PluginModule, ExportsTheFourFunctionsAndNothingOfTheBase) {
    std::string path = kvcom::ProgramFolder() + "/kvcom_test_plugin.so";
    // Opening the same library again yields a handle to the copy already loaded, so the calls
    // below see the same counts as the other tests.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Plain = HRESULT (*)();
    // These three take no arguments and can share one function type. DllGetClassObject needs
    // arguments, so only its presence is checked. S_OK from DllCanUnloadNow also requires that no
    // earlier test left an object alive.
    for (const char* name : {"DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
        auto function = reinterpret_cast<Plain>(dlsym(handle, name));
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(function(), S_OK) << name;
    }
    EXPECT_NE(dlsym(handle, "DllGetClassObject"), nullptr);
    // The module's copy of the base stays inside it.
    EXPECT_EQ(dlsym(handle, "_ZN5kvcom17ModuleObjectCountEv"), nullptr);
    dlclose(handle);   // drops only this test's extra reference
}

TEST(Aggregation, OuterObjectOwnsTheIdentityAndTheCountOfTheInnerOne) {
    const kvcom::PluginModule& module = TestPlugin();
    bool destroyed = false;
    auto* outer = new Outer(module, &destroyed);
    ASSERT_EQ(outer->m_created, S_OK);
    IUnknown* outerUnknown = outer->InnerUnknown();
    // A new object starts with a count of zero, so this first reference makes it one. From here
    // the object deletes itself on its last Release and must not be deleted directly.
    outerUnknown->AddRef();

    ICounter* counter = nullptr;
    ASSERT_EQ(outerUnknown->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, outerUnknown);   // the inner object answers with the outer identity
    identity->Release();
    // One reference is held by outerUnknown, one by counter, and this call adds the third;
    // identity has already given its own back.
    EXPECT_EQ(counter->AddRef(), 3u);    // counted on the outer object
    counter->Release();

    // Aggregation must ask for the inner unknown, nothing else.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(module.CreateInstance(CLSID_Counter, outerUnknown, IID_ICounter, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    counter->Release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    // The count goes from one to zero. The outer destructor then releases the inner object, which
    // is why the module can report S_OK afterwards.
    EXPECT_EQ(outerUnknown->Release(), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}
