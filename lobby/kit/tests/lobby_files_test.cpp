// The lobby's settings files and its city dictionary, on real files in a private folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "lobbykit/ini_files.h"
#include "lobbykit/lobby_components.h"
#include "lobbykit/lobby_kit.h"
#include "uikit/kit_utilities.h"
#include "lobbykit/user_city_manager.h"
#include "uikit/xml_document.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder through m_folder. The city manager is shared by the whole process,
// so TearDown destroys it, or a dictionary loaded by one test would still be there for the next.
class LobbyFilesTest : public testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body. Without it, an empty folder path
    // would turn every file name into one relative to the working directory.
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }
    void TearDown() override { CUserCityManager::DestroyInstance(); }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the path is returned and the code under test opens the file. Binary mode keeps CRLF and zero
    // bytes as given, and writing the same name again replaces the earlier content.
    std::wstring Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_folder.File(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    std::string Read(const std::wstring& path) { return FileText(fs::path(path)); }
    // Only builds a path and creates nothing, so tests also use it to name files that must be
    // missing or are yet to be made.
    std::wstring PathOf(const std::string& name) { return (m_folder.Path() / name).wstring(); }

    TempFolder m_folder;
};

TEST_F(LobbyFilesTest, SettingsRoundTripAndKeepEveryOtherLine) {
    // The file mixes a comment, two sections and CRLF line ends, so that the raw text read back at
    // the end can show whether lines that were not written stayed byte for byte.
    const std::wstring ini =
        Write("SystemConfg.ini", "; the lobby's settings\r\n[AudioSet]\r\nVOL=40\r\nMIC=20\r\n[Other]\r\nKeep=yes\r\n");
    EXPECT_EQ(ReadIniString(L"AudioSet", L"VOL", ini), L"40");
    EXPECT_EQ(ReadIniString(L"audioset", L"mic", ini), L"20");   // names match without case
    EXPECT_EQ(ReadIniString(L"AudioSet", L"MICRC", ini), L"");   // the default is empty

    // The three writes take different routes: VOL replaces a line that exists, MICRC adds a key to
    // a section that exists, and the last adds a new section whose name, key and value are all
    // outside ASCII. Each reports success as 0.
    EXPECT_EQ(WriteIniString(L"AudioSet", L"VOL", L"75", ini), 0u);
    EXPECT_EQ(WriteIniString(L"AudioSet", L"MICRC", L"9", ini), 0u);
    EXPECT_EQ(WriteIniString(L"新的", L"名字", L"值", ini), 0u);
    EXPECT_EQ(ReadIniString(L"AudioSet", L"VOL", ini), L"75");
    EXPECT_EQ(ReadIniString(L"AudioSet", L"MICRC", ini), L"9");
    EXPECT_EQ(ReadIniString(L"新的", L"名字", ini), L"值");
    // Reading back through ReadIniString would not show a lost comment or a changed line end, so
    // the bytes of the file are searched instead.
    const std::string text = Read(ini);
    EXPECT_NE(text.find("; the lobby's settings\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Other]\r\nKeep=yes\r\n"), std::string::npos);
    EXPECT_NE(text.find("MIC=20\r\n"), std::string::npos);

    // A missing file is made; its folder must exist.
    EXPECT_EQ(WriteIniString(L"S", L"K", L"V", PathOf("new.ini")), 0u);
    EXPECT_EQ(ReadIniString(L"S", L"K", PathOf("new.ini")), L"V");
    EXPECT_EQ(WriteIniString(L"S", L"K", L"V", PathOf("no/such/folder.ini")), lobbykit::kIniErrorPathNotFound);
    EXPECT_EQ(ReadIniString(L"S", L"K", PathOf("missing.ini")), L"");
}

TEST_F(LobbyFilesTest, SettingsFileIsInTheProgramsDataFolder) {
    // Only the text of the path is compared here. The test itself neither creates nor opens the
    // settings file.
    EXPECT_EQ(CopyIniPath(), GetExeFolder() + L"/Data/SystemConfg.ini");
}

TEST_F(LobbyFilesTest, ValuesAreCutTo259Characters) {
    const std::string longValue(5000, 'x');
    // The value is 5000 characters long and the read gives its first 259. It is cut without an
    // error, and the caller cannot tell from the result that more was there.
    const std::wstring ini = Write("long.ini", "[S]\nK=" + longValue + "\n");
    EXPECT_EQ(ReadIniString(L"S", L"K", ini), std::wstring(259, L'x'));
}

TEST_F(LobbyFilesTest, HostileFilesNeitherCrashNorLoseKeys) {
    struct Case {
        const char* name;
        std::string bytes;
        // False means that the write must be refused with kIniErrorInvalidData and must leave the
        // file unchanged. True means that it must succeed and be readable afterwards.
        bool writable;
        std::string kept;   // lines that must still be there after a write
    };
    // The binary case passes its length, 22, because the bytes contain a zero: built from the
    // literal alone, the string would stop after 14 bytes. The two long cases show that size is
    // judged for the file and not for a line: 2 MiB of one letter is refused, while a single line
    // of 300000 characters is accepted and must survive the write.
    const Case cases[] = {
        {"no sections", "VOL=1\nMIC=2\n", true, "VOL=1\nMIC=2\n"},
        {"binary bytes", std::string("[A]\nVOL=1\n\x01\x02\xff\xfe\x00\x07garbage\n", 22), false, ""},
        {"huge file", "[A]\nVOL=1\n" + std::string(2u << 20, 'y') + "\n", false, ""},
        {"one huge line", "[A]\nK=" + std::string(300000, 'z') + "\n[B]\nX=1\n", true,
         "K=" + std::string(300000, 'z') + "\n"},
        {"unclosed section", "[A\nVOL=1\n[B]\nX=1\n", true, "[A\nVOL=1\n[B]\nX=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file name, and each Write replaces what the previous case left. The
        // read that follows has its result discarded, since it only has to return on such input.
        const std::wstring ini = Write("hostile.ini", c.bytes);
        (void)ReadIniString(L"A", L"VOL", ini);
        // The key goes to section A, which not every case has. In "no sections" the loose lines
        // must stay and A must come into being, and in "unclosed section" the line "[A" must be
        // kept as it is while the new key can still be read under A.
        const std::uint32_t result = WriteIniString(L"A", L"NEW", L"1", ini);
        if (c.writable) {
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(ReadIniString(L"A", L"NEW", ini), L"1");
            // The kept lines are looked for as one unbroken run, so a write that put the new key
            // between them would fail too.
            EXPECT_NE(Read(ini).find(c.kept), std::string::npos);
        } else {
            EXPECT_EQ(result, lobbykit::kIniErrorInvalidData);
            EXPECT_EQ(Read(ini), c.bytes);   // left exactly as it was
        }
    }
    // A name or value that would write lines of its own is refused, and the file kept.
    const std::wstring ini = Write("inject.ini", "[A]\nK=1\n");
    // Written as it stands, this value would end the K line after "1" and start a section [Admin]
    // holding X=1.
    EXPECT_EQ(WriteIniString(L"A", L"K", L"1\n[Admin]\nX=1", ini), lobbykit::kIniErrorInvalidParameter);
    EXPECT_EQ(Read(ini), "[A]\nK=1\n");
}

TEST_F(LobbyFilesTest, WritesReplaceTheFileWholeAndKeepItsMode) {
    const std::wstring ini = Write("mode.ini", "[A]\nK=1\n");
    // The mode is set to 0640 because a newly created file would normally get something else, for
    // example 0644 under the common umask of 022. The mode therefore has to be carried over from
    // the old file on purpose.
    ASSERT_EQ(chmod(fs::path(ini).c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(fs::path(ini).c_str(), &before), 0);
    EXPECT_EQ(WriteIniString(L"A", L"K", L"2", ini), 0u);
    struct stat after {};
    ASSERT_EQ(stat(fs::path(ini).c_str(), &after), 0);
    // Rewriting the file in place would keep its inode number. A different one shows that the
    // content was written to another file, which then replaced this one.
    EXPECT_NE(before.st_ino, after.st_ino);   // a new file took the old one's name
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // The folder must hold nothing but mode.ini, so a helper file used during the write may not be
    // left beside it.
    for (const auto& entry : fs::directory_iterator(m_folder.Path())) EXPECT_EQ(entry.path().filename(), "mode.ini");
}

TEST_F(LobbyFilesTest, CityDictionaryLooksUpCodes) {
    const std::wstring dic = Write("dic_city.xml",
                                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NewDataSet>"
                                   "<ITEM ID=\"1\" CODE=\"110000\" NAME=\"北京市\" PARENT=\"0\"/>"
                                   "<ITEM ID=\"2\" CODE=\"440000\" NAME=\"广东省\" PARENT=\"0\"/>"
                                   "<ITEM ID=\"3\" CODE=\"440300\" NAME=\"深圳市\" PARENT=\"440000\"/>"
                                   "<ITEM ID=\"4\" CODE=\"440305\" PARENT=\"440300\"/>"
                                   "<ITEM ID=\"5\" NAME=\"无码\"/>"
                                   "<ITEM ID=\"6\" CODE=\"440000\" NAME=\"廣東\"/>"
                                   "<Group><ITEM CODE=\"999\" NAME=\"Nested\"/></Group>"
                                   "</NewDataSet>");
    CUserCityManager* cities = CUserCityManager::GetInstance();
    // The result is 1 although two of the ITEMs lack a CODE or a NAME, so incomplete entries are
    // passed over and do not fail the whole load.
    ASSERT_EQ(cities->Load(dic), 1);
    const struct {
        const wchar_t* code;
        const wchar_t* name;   // null: not in the map
    } lookups[] = {
        {L"110000", L"北京市"}, {L"440300", L"深圳市"}, {L"440000", L"廣東"},   // a later ITEM replaces
        {L"440305", nullptr},                                                  // no NAME
        {L"", nullptr},        {L"999", L"Nested"},  {L"000000", nullptr},
    };
    // The empty code is looked up because the ITEM without a CODE must not be stored under it. 999
    // is found although its ITEM sits inside a Group, so entries are taken from below the top
    // level as well.
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(testing::Message() << lookup.code);
        // Find returns a pointer into the dictionary or null, so a caller has to test it before
        // use. The fatal assertion below does that before the name is read.
        const std::wstring* name = cities->Find(lookup.code);
        if (lookup.name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(*name, lookup.name);
        }
    }
    // Seven ITEMs leave four entries: 110000, 440000, 440300 and 999. One has no NAME, one has no
    // CODE, and the second 440000 overwrites the first and adds nothing.
    EXPECT_EQ(cities->Count(), 4u);
}

TEST_F(LobbyFilesTest, CityDictionaryThatDoesNotLoadLeavesTheMapEmpty) {
    CUserCityManager* cities = CUserCityManager::GetInstance();
    const std::wstring good = Write("good.xml", "<R><ITEM CODE=\"1\" NAME=\"a\"/></R>");
    // The inputs fail in different ways: no file at all, an ITEM that is not closed before </R>,
    // three raw bytes, and a document whose name comes from an external entity. The raw bytes need
    // their length of 3, since the first one is zero and would otherwise give an empty string.
    const std::wstring inputs[] = {PathOf("missing.xml"), Write("bad.xml", "<R><ITEM CODE=\"1\" NAME=\"a\"></R>"),
                                   Write("binary.xml", std::string("\x00\x01\xff", 3)),
                                   Write("entity.xml", "<!DOCTYPE R [<!ENTITY e SYSTEM \"/etc/passwd\">]><R><ITEM CODE=\"1\" "
                                                       "NAME=\"&e;\"/></R>")};
    for (const std::wstring& input : inputs) {
        SCOPED_TRACE(fs::path(input).filename().string());
        // A good dictionary is loaded again before each input. Otherwise the map would already be
        // empty, and a count of 0 afterwards would not show that the failed load had cleared it.
        ASSERT_EQ(cities->Load(good), 1);
        ASSERT_EQ(cities->Count(), 1u);
        const int result = cities->Load(input);
        if (result == 1) {
            // A document whose entity is never expanded may load, but never with the file's text.
            const std::wstring* name = cities->Find(L"1");
            if (name != nullptr) {
                // The text "root:" begins the root account's line in the file the entity points
                // to, so finding it in a name would mean that the file had been read.
                EXPECT_EQ(name->find(L"root:"), std::wstring::npos);
            }
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(cities->Count(), 0u);
        }
    }
}

TEST_F(LobbyFilesTest, VolumeObjectNeedsItsEntryAndModule) {
    const struct {
        const char* name;
        std::string list;
    } cases[] = {
        {"no such entry", "<LIST><ITEM NAME=\"Other\" PATH=\"KarvoVolCtrl.so\" GUIID=\"{00000000-0000-0000-0000-000000000001}\"/></LIST>"},
        {"module missing", "<LIST><ITEM NAME=\"VolControl\" PATH=\"NoSuchModule.so\" "
                           "GUIID=\"{2E07B464-A219-43E3-B598-637DABF7807D}\"/></LIST>"},
        {"module outside the program folder", "<LIST><ITEM NAME=\"VolControl\" PATH=\"/usr/lib/evil.so\" "
                                              "GUIID=\"{2E07B464-A219-43E3-B598-637DABF7807D}\"/></LIST>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COcxManager components;
        // The list itself must load in every case. The failure expected below therefore comes from
        // CreateVolControl and not from reading the XML.
        ASSERT_EQ(components.Load(Write("VolCtl_ocx.xml", c.list)), 1);
        // The pointer starts as a value that is not null, so the null expected below proves that
        // CreateVolControl clears it on failure. It is only compared here and never followed.
        IVolControl* volume = reinterpret_cast<IVolControl*>(this);
        EXPECT_EQ(lobbykit::CreateVolControl(components, &volume), E_INVALIDARG);
        EXPECT_EQ(volume, nullptr);
    }
}

// The dictionary the build ships, read both ways the lobby reads it: by the attribute names
// (the start-up's map) and by position as the personal page does (1 the code, 2 the name,
// the last the parent). Each province is there under 0, and every city or area lies under
// a code of the file that its own code continues.
TEST_F(LobbyFilesTest, ShippedCityDictionaryHoldsEveryProvinceAndTheAreasOfBeijing) {
    const char* programFolder = std::getenv("KARVO_SKIN_DIR");
    ASSERT_NE(programFolder, nullptr) << "KARVO_SKIN_DIR is not set";
    // The two parts are joined with no separator added, so one of them has to supply it.
    // Backslashes are then turned into slashes, because the file is opened by this path on a
    // system that separates folders with a slash.
    std::wstring path = Utf8ToText(programFolder) + lobbykit::kCityDictionaryFile;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    CUserCityManager* cities = CUserCityManager::GetInstance();
    ASSERT_EQ(cities->Load(path), 1);

    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(path);
    ASSERT_EQ(document.Root().Name(), L"NewDataSet");
    // The file is indexed in both directions: parentOf gives the parent of a code, and children
    // lists the codes under a parent in file order. The checks after the loop need every code to
    // be known first, since a child may stand before its parent.
    std::map<std::wstring, std::wstring> parentOf;
    std::map<std::wstring, std::vector<std::wstring>> children;
    for (const uikit::XmlElement& item : document.Root().Children()) {
        ASSERT_EQ(item.Name(), L"ITEM");
        const auto attributes = item.Attributes();
        // The size is asserted before any index is used. Positions matter here, so a new attribute
        // or a different order in the dictionary would break this test even if the lookup by name
        // still worked.
        ASSERT_EQ(attributes.size(), 4u);
        const std::wstring& code = attributes[1].second;
        SCOPED_TRACE(testing::PrintToString(code));
        EXPECT_EQ(attributes[1].first, L"CODE");
        EXPECT_EQ(attributes[2].first, L"NAME");
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_not_of(L"0123456789"), std::wstring::npos);
        // emplace returns false when the code is already in the map. The dictionary would silently
        // keep just one of two such entries, so a duplicate has to be caught here.
        EXPECT_TRUE(parentOf.emplace(code, attributes.back().second).second) << "a code twice";
        children[attributes.back().second].push_back(code);
        const std::wstring* name = cities->Find(code);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, attributes[2].second);
        EXPECT_FALSE(name->empty());
    }
    // The loop showed that each code in the document is found. Equal counts show the reverse, that
    // the dictionary holds no entry beyond them.
    EXPECT_EQ(cities->Count(), parentOf.size());

    const std::set<std::wstring> provinces(children[L"0"].begin(), children[L"0"].end());
    const std::set<std::wstring> expected = {
        L"110000", L"120000", L"130000", L"140000", L"150000", L"210000", L"220000", L"230000", L"310000",
        L"320000", L"330000", L"340000", L"350000", L"360000", L"370000", L"410000", L"420000", L"430000",
        L"440000", L"450000", L"460000", L"500000", L"510000", L"520000", L"530000", L"540000", L"610000",
        L"620000", L"630000", L"640000", L"650000", L"710000", L"810000", L"820000"};
    // Comparing whole sets fails on an extra code under 0 as well as on a missing one.
    EXPECT_EQ(provinces, expected);
    for (const auto& [code, parent] : parentOf) {
        if (parent == L"0") continue;
        SCOPED_TRACE(testing::PrintToString(code));
        // This assertion also protects the lookups below: operator[] on a map inserts an empty
        // entry for an unknown key, which would change parentOf while the loop walks over it.
        ASSERT_EQ(parentOf.count(parent), 1u) << "no such parent";
        // A city continues its province's two digits, an area its city's four.
        const size_t shared = parentOf[parent] == L"0" ? 2 : 4;
        // For example, 110101 has the parent 110100, which is itself a city, so four digits are
        // compared: 1101 with 1101. For 110100 the parent 110000 lies under 0, so two digits are
        // enough: 11 with 11.
        EXPECT_EQ(code.substr(0, shared), parent.substr(0, shared));
        EXPECT_TRUE(parentOf[parent] == L"0" || parentOf[parentOf[parent]] == L"0") << "deeper than an area";
    }
    // The personal page's defaults, and Beijing's sixteen districts.
    EXPECT_EQ(*cities->Find(L"110000"), L"北京市");
    // Beijing is a province here with exactly one city beneath it, and its districts hang under
    // that city, not under the province itself.
    EXPECT_EQ(children[L"110000"], std::vector<std::wstring>{L"110100"});
    EXPECT_EQ(children[L"110100"].size(), 16u);
    EXPECT_EQ(*cities->Find(L"110101"), L"东城区");
    EXPECT_EQ(*cities->Find(L"110108"), L"海淀区");
    EXPECT_EQ(*cities->Find(L"110119"), L"延庆区");
    EXPECT_EQ(*cities->Find(L"440300"), L"深圳市");
}

}  // namespace
