/*
 * Checks that a component list written as XML leads from a class id to a loaded module and an
 * object made by its factory. Each test writes a list into its own temporary folder, loads it into
 * a fresh manager and asks for objects by class and interface. The failures are told apart by
 * their result codes.
 */
#include "uikit/ocx_manager.h"

#include <gtest/gtest.h>

#include "kvcom/plugin_module.h"
#include "modules/test_interfaces.h"
#include "support/kit_fixtures.h"
#include "support/temp_dir.h"

namespace {

// The test modules (the component base's own) sit beside this program.
const std::string kCounterGuid = kvcom::GuidToString(CLSID_Counter);

class ComponentList : public testing::Test {
protected:
    std::wstring WriteList(const std::string& items) {
        const std::wstring path = m_folder.Path("ocx.xml");
        uikit::test::WriteFile(path, "<?xml version=\"1.0\"?><OCX>" + items + "</OCX>");
        return path;
    }
    // A null name or path, or an empty guid, leaves the attribute out altogether, which lets a
    // test build incomplete entries.
    static std::string Item(const char* name, const char* path, const std::string& guid) {
        std::string item = "<ITEM";
        if (name != nullptr) item += std::string(" NAME=\"") + name + "\"";
        if (path != nullptr) item += std::string(" PATH=\"") + path + "\"";
        if (!guid.empty()) item += " GUIID=\"" + guid + "\"";
        return item + "/>";
    }
    kvgdi::test::TempDir m_folder;
};

TEST_F(ComponentList, CreatesObjectsThroughTheFirstEntryOfTheClass) {
    COcxManager manager;
    EXPECT_EQ(COcxManager::GetInstance(), &manager);
    // Both entries carry the same class id. The second names a file that does not exist, so
    // success shows that the first one in list order serves the class.
    ASSERT_EQ(manager.Load(WriteList(Item("Counter", "uikit_test_plugin.so", kCounterGuid) +
                                     Item("Shadow", "missing.so", kCounterGuid))),
              1);
    ICounter* first = nullptr;
    ASSERT_EQ(manager.CreateInstance(CLSID_Counter, IID_ICounter, reinterpret_cast<void**>(&first)), S_OK);
    ICounter* second = nullptr;
    ASSERT_EQ(manager.CreateInstance(CLSID_Counter, IID_ICounter, reinterpret_cast<void**>(&second)), S_OK);
    ASSERT_NE(first, second);   // two objects of the one loaded module
    first->Increment();
    // The start value of -1 shows that the 0 came from GetValue. It stays 0 after first was
    // incremented, so the two objects share no count.
    long value = -1;
    second->GetValue(&value);
    EXPECT_EQ(value, 0);
    // Each successful CreateInstance hands the caller a reference, which the caller has to
    // release.
    first->Release();
    second->Release();
}

TEST_F(ComponentList, FailsWithInvalidArgumentForEveryEntryThatCannotServeTheClass) {
    const std::string refuser = kvcom::GuidToString(CLSID_Refuser);
    COcxManager manager;
    // Load still succeeds with entries that cannot be used. Of the five items only the nameless
    // one is dropped, which leaves four; the others fail later, when their class is asked for.
    ASSERT_EQ(manager.Load(WriteList(Item(nullptr, "uikit_test_plugin.so", kCounterGuid) +   // no NAME: skipped
                                     Item("NoExports", "uikit_no_exports.so", refuser) +
                                     Item("Folder", "../uikit/uikit_test_plugin.so", "{00000000-0000-0000-0000-000000000001}") +
                                     Item("Bare", "uikit_test_plugin.so", "") +           // no GUIID: matches nothing
                                     Item("Garbled", "uikit_test_plugin.so", "{not a guid}"))),
              1);
    EXPECT_EQ(manager.Entries().size(), 4u);
    // The non-null marker shows that a failed call sets the result to null and does not leave it
    // alone.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(manager.CreateInstance(CLSID_Counter, IID_ICounter, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(manager.CreateInstance(CLSID_Refuser, IID_IUnknown, &object), E_INVALIDARG);
    EXPECT_EQ(manager.CreateInstance(kvcom::GuidLiteral("00000000-0000-0000-0000-000000000001"), IID_IUnknown, &object),
              E_INVALIDARG);
    // Entries with an absent or unreadable GUIID must not pass for the null class id.
    EXPECT_EQ(manager.CreateInstance(GUID_NULL, IID_IUnknown, &object), E_INVALIDARG);
    // No entry here serves this class either, so E_POINTER shows that the null result pointer is
    // checked before the class is looked up.
    EXPECT_EQ(manager.CreateInstance(CLSID_Counter, IID_ICounter, nullptr), E_POINTER);
}

TEST_F(ComponentList, PassesOnTheFactorysRefusal) {
    COcxManager manager;
    ASSERT_EQ(manager.Load(WriteList(Item("Refuser", "uikit_test_plugin.so", kvcom::GuidToString(CLSID_Refuser)) +
                                     Item("Counter", "uikit_test_plugin.so", kCounterGuid))),
              1);
    void* object = nullptr;
    // The factory's own code, 0x80070005, comes back unchanged and is not turned into
    // E_INVALIDARG. An interface the object lacks likewise gives E_NOINTERFACE.
    EXPECT_EQ(manager.CreateInstance(CLSID_Refuser, IID_IUnknown, &object), HRESULT_FROM_WIN32(5));
    EXPECT_EQ(manager.CreateInstance(CLSID_Counter, kvcom::GuidLiteral("11111111-2222-3333-4444-555555555555"), &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ComponentList, AMissingListLeavesNoEntries) {
    COcxManager manager;
    ASSERT_EQ(manager.Load(WriteList(Item("Counter", "uikit_test_plugin.so", kCounterGuid))), 1);
    // A failed Load also drops the entries of the earlier list, so the manager does not go on
    // serving classes from it.
    EXPECT_EQ(manager.Load(m_folder.Path("missing.xml")), 0);
    EXPECT_TRUE(manager.Entries().empty());
}

}  // namespace
