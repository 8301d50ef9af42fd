/*
 * Tests CoCreateInstance with a built-in provider and the test plug-in in the program's folder:
 * search order, result codes, and creation from several threads at once. TestProvider stays
 * registered once added and declines every class but its own, so lookups of plug-in classes pass
 * through it to the modules. g_providerCalls shows how often it was asked.
 */
#include "kvcom/co_create.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kvcom/plugin_module.h"
#include "modules/test_interfaces.h"

namespace {

const CLSID kBuiltIn = kvcom::GuidLiteral("7A7A7A7A-0000-4000-8000-000000000001");
// A distinctive failure, 0x800704D2: getting it back shows that the provider's answer ended the
// search.
const HRESULT kBuiltInAnswer = HRESULT_FROM_WIN32(1234);
std::atomic<int> g_providerCalls{0};

HRESULT TestProvider(REFCLSID clsid, IUnknown*, REFIID, void** object) {
    ++g_providerCalls;
    if (!(clsid == kBuiltIn)) return CLASS_E_CLASSNOTAVAILABLE;
    *object = nullptr;
    return kBuiltInAnswer;
}

}  // namespace

TEST(CoCreateInstance, AsksBuiltInProvidersFirstThenTheProgramFolderModules) {
    kvcom::RegisterClassProvider(&TestProvider);
    kvcom::RegisterClassProvider(&TestProvider);   // once only
    g_providerCalls = 0;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kBuiltIn, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), kBuiltInAnswer);
    EXPECT_EQ(g_providerCalls, 1);

    // Not built in: found in the test plug-in beside this program.
    ICounter* counter = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, reinterpret_cast<void**>(&counter)),
              S_OK);
    // A double registration would show here: two entries would both decline and make the count 3.
    // The first lookup stops after one call either way.
    EXPECT_EQ(g_providerCalls, 2);
    counter->Increment();
    long value = 0;
    counter->GetValue(&value);
    EXPECT_EQ(value, 1);
    counter->Release();

    // A class no module has, and a module's own failure.
    EXPECT_EQ(CoCreateInstance(CLSID_Missing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // A failure other than class-missing must come back unchanged, not as REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(CLSID_Refuser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), HRESULT_FROM_WIN32(5));
    EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE), S_OK);
    CoUninitialize();
}

TEST(CoCreateInstance, ThreadsCreatingAtOnceShareTheModules) {
    std::vector<std::thread> threads;
    std::vector<HRESULT> results(4, E_FAIL);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&results, t] {
            for (int i = 0; i < 50; ++i) {
                ICounter* counter = nullptr;
                // Each thread writes its own element of a vector sized beforehand, so the results
                // need no lock.
                results[t] = CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                                              reinterpret_cast<void**>(&counter));
                if (FAILED(results[t])) return;
                counter->Increment();
                counter->Release();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);
    // Gives the module the threads already opened. After up to 200 creations (4 threads, 50 each),
    // S_OK is expected because every counter was released.
    EXPECT_EQ(kvcom::OpenPluginModule("kvcom_test_plugin.so")->CanUnloadNow(), S_OK);
}
