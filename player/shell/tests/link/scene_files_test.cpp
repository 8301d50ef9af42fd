// The scene picture from the song stand-in on loopback: the real song interface fetches
// the blocks, and the scene files write them into the program folder's Picture folder.
#include "player/scene_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvonet/song_interface.h"
#include "player/main_dialog_messages.h"
#include "player/system_config.h"
#include "support/kvwin_test_support.h"
#include "support/stand_in_server.h"

namespace {

using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using testing_support::ScriptedAnswer;
using testing_support::ScriptedPacket;

constexpr uint16_t kSceneBlockCommand = 5603;

// Shifting makes the low byte come first whatever the host's byte order: 5000, which is 0x1388,
// becomes 88 13 00 00.
std::string LittleU32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// One block as the scene server sends it.
ScriptedPacket Block(uint32_t number, uint32_t count, const std::string& data, bool last) {
    // Six four-byte fields, 24 bytes in all, stand before the data. Block(2, 3, "BBBB", true)
    // gives 0, 2, 1, 3, 0, 4 and then the four letters. Block numbers start at 1.
    const std::string body = LittleU32(0) + LittleU32(number) + LittleU32(last ? 1 : 0) + LittleU32(count) + LittleU32(0) +
                             LittleU32(static_cast<uint32_t>(data.size())) + data;
    // The second member is 0 for a good block; the failed-block test puts -12 there with an empty
    // body.
    return ScriptedPacket{kSceneBlockCommand, 0, body, 0};
}

// A file that cannot be opened reads as an empty string, so a missing picture fails the comparison
// instead of throwing.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The callback is a plain function that gets no fixture, so it finds the scene through this
// pointer. It owns nothing and is null while a scene is being replaced or taken down.
player::CSceneFiles* g_scene = nullptr;

int SceneCallback(void* data, int, int event, int result) {
    if (g_scene != nullptr) g_scene->HandleSceneReply(data, event, result);
    return 0;
}

// Each test starts with old.jpg in use. Version hands in a version reply, the blocks come back
// from the server through SceneCallback, and the outcome is read from the config, the Picture
// folder and the window's log.
class SceneFiles : public testing::Test {
protected:
    void SetUp() override {
        m_oldFolder = std::filesystem::current_path();
        // The relative name config.ini below must land in the temporary folder, so the change of
        // folder comes first.
        std::filesystem::current_path(m_folder.Path());
        std::ofstream config("config.ini");
        config << "[serveraddr]\nSCENEKDSSrv_ip = " << m_server.IP() << "\nSCENEKDSSrv_port = " << m_server.Port() << "\n";
        // Closing puts the server's address on disk before the song interface is created.
        config.close();
        m_songs = CSongInterface::CreateInstance();
        ASSERT_NE(m_songs, nullptr);
        m_songs->SetCallBackFunc(&SceneCallback);
        ASSERT_TRUE(m_main.CreateEx(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr));
        // With nothing but the background message logged, the size of the log is the number of
        // background changes.
        m_main.LogOnly({UM_MAIN_BACKGROUND});
        m_main.Log().clear();
        NewScene();
        // Failed downloads are judged by these two values staying as they are.
        m_config.m_path = L"\\Picture\\old.jpg";
        m_config.SetVersion(L"old.jpg");
    }
    // Clearing g_scene first makes SceneCallback drop replies that still come in. The interface is
    // released before the scene it reports to is destroyed, and the old working folder is restored
    // before m_folder's destructor runs.
    void TearDown() override {
        g_scene = nullptr;
        CSongInterface::ReleaseInstance();
        m_scene.reset();
        m_server.Stop();
        std::filesystem::current_path(m_oldFolder);
    }
    void NewScene() {
        // The assignment below destroys the former scene, so the callback must lose its pointer
        // before that and get the new one only afterwards.
        g_scene = nullptr;
        m_scene = std::make_unique<player::CSceneFiles>(player::CSceneFiles::Setup{
            karvo::Utf8ToWide(m_folder.Path().string()), &m_config, m_songs, [this] { return m_main.GetSafeHwnd(); }});
        g_scene = m_scene.get();
    }

    // The reply carries a bare pointer to the caller's string, which for a temporary lives only
    // until this call returns. The cast is there because the data parameter is not const.
    void Version(const std::wstring& version) { m_scene->HandleSceneReply(const_cast<std::wstring*>(&version), 5605, 0); }
    // The copy is made while the lock is held. An empty name means that no download is under way.
    std::wstring Fetching() {
        std::lock_guard<std::mutex> guard(m_config.Lock());
        return m_config.m_downloadingName;
    }
    // Both values are read under one lock, so a path cannot be paired with the version of another
    // picture.
    std::pair<std::wstring, std::wstring> PathAndVersion() {
        std::lock_guard<std::mutex> guard(m_config.Lock());
        return {m_config.m_path, m_config.GetVersion()};
    }
    size_t Backgrounds() { return m_main.Log().size(); }
    std::filesystem::path Picture(const std::string& name) { return m_folder.Path() / "Picture" / name; }
    // With a missing folder, or a file in its place, the iterator reports through error and yields
    // no entries, so the answer is false.
    bool HiddenFileLeft() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() / "Picture", error))
            if (entry.path().filename().string().front() == '.') return true;
        return false;
    }
    // A download that went wrong: the version being fetched is cleared once its blocks end.
    bool Dropped() { return PumpUntil([&] { return Fetching().empty(); }, 10000); }

    // Declared first and so destroyed last, after the server, the config, the window and the
    // scene.
    TempFolder m_folder;
    std::filesystem::path m_oldFolder;
    testing_support::StandInServer m_server;
    // Not owned through this pointer: TearDown gives the instance back with ReleaseInstance.
    CSongInterface* m_songs = nullptr;
    CMainBKConfig m_config;
    kvwin::test::RecordingWnd m_main;
    std::unique_ptr<player::CSceneFiles> m_scene;
};

TEST_F(SceneFiles, BlocksInAnyOrderMakeThePictureAndTheMainBackground) {
    struct Case {
        const char* version;
        std::vector<ScriptedPacket> blocks;
        std::string file;
    };
    // In one-three-two the two bytes of block 3 arrive before block 2, yet belong at offset 8,
    // behind two blocks of four. The last flag marks the packet sent last, not the highest block
    // number.
    const Case cases[] = {
        {"in-order.jpg", {Block(1, 3, "AAAA", false), Block(2, 3, "BBBB", false), Block(3, 3, "CC", true)}, "AAAABBBBCC"},
        {"one-three-two.jpg", {Block(1, 3, "AAAA", false), Block(3, 3, "CC", false), Block(2, 3, "BBBB", true)},
         "AAAABBBBCC"},
        {"one-block.jpg", {Block(1, 1, "whole picture", true)}, "whole picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        m_main.Log().clear();
        ScriptedAnswer answer;
        answer.packets = c.blocks;
        // The answer has to be in place before Version sets off the request.
        m_server.ScriptOnce(kSceneBlockCommand, answer);
        Version(karvo::Utf8ToWide(c.version));
        ASSERT_TRUE(PumpUntil([&] { return Backgrounds() > 0; }, 10000));
        // Leaves time for a second background message, which the count of exactly one would then
        // catch.
        PumpFor(50);
        EXPECT_EQ(Backgrounds(), 1u);
        EXPECT_EQ(FileBytes(Picture(c.version)), c.file);
        EXPECT_EQ(PathAndVersion(), std::make_pair(L"\\Picture\\" + karvo::Utf8ToWide(c.version), karvo::Utf8ToWide(c.version)));
        EXPECT_FALSE(HiddenFileLeft());
        EXPECT_EQ(m_scene->AllBlocksWritten(), 0) << "no download in progress any more";
    }
    EXPECT_EQ(m_server.RequestsFor(kSceneBlockCommand).size(), 3u);
}

TEST_F(SceneFiles, AVersionInUseOrOnItsWayIsNotAskedForAgain) {
    ScriptedAnswer slow;
    // The delay keeps new.jpg on its way while it is named a second time.
    slow.delayMs = 300;
    slow.packets = {Block(1, 1, "new", true)};
    m_server.ScriptOnce(kSceneBlockCommand, slow);
    Version(L"old.jpg");
    Version(L"new.jpg");
    Version(L"new.jpg");
    ASSERT_TRUE(PumpUntil([&] { return Backgrounds() > 0; }, 10000));
    // By now new.jpg is the version in use, so this call tests the same rule as old.jpg did, but
    // after a finished download.
    Version(L"new.jpg");
    PumpFor(100);
    EXPECT_EQ(m_server.RequestsFor(kSceneBlockCommand).size(), 1u);
}

TEST_F(SceneFiles, AFailedBlockDropsTheDownloadAndTheNextCheckStartsAfresh) {
    ScriptedAnswer failing;
    // The good first block means that there is already data to throw away when the failure
    // arrives.
    failing.packets = {Block(1, 2, "AAAA", false), ScriptedPacket{kSceneBlockCommand, -12, "", 0}};
    m_server.ScriptOnce(kSceneBlockCommand, failing);
    Version(L"v2.jpg");
    ASSERT_TRUE(Dropped());
    EXPECT_FALSE(HiddenFileLeft());
    EXPECT_FALSE(std::filesystem::exists(Picture("v2.jpg")));
    EXPECT_EQ(PathAndVersion(), std::make_pair(std::wstring(L"\\Picture\\old.jpg"), std::wstring(L"old.jpg")));

    // Other letters than in the failed try, so a leftover AAAA would show in the file.
    ScriptedAnswer whole;
    whole.packets = {Block(1, 2, "ZZZZ", false), Block(2, 2, "Y", true)};
    m_server.ScriptOnce(kSceneBlockCommand, whole);
    // The same name can be asked for again because the drop cleared the name being fetched and
    // left old.jpg in use.
    Version(L"v2.jpg");
    ASSERT_TRUE(PumpUntil([&] { return Backgrounds() > 0; }, 10000));
    EXPECT_EQ(FileBytes(Picture("v2.jpg")), "ZZZZY");
    EXPECT_EQ(Backgrounds(), 1u);
}

TEST_F(SceneFiles, AVersionThatIsNoPlainFileNameIsNotFetched) {
    // The last name has 65 characters, one more than the 64 accepted below. Two dots alone are
    // refused, while ..hidden.jpg passes, so leading dots are not the test.
    const std::wstring versions[] = {L"", L".", L"..", L"../evil.jpg", L"a/b.jpg", L"a\\b.jpg", L"/etc/passwd",
                                     L"tab\there", L"del\x7F", std::wstring(65, L'x')};
    for (const std::wstring& version : versions) Version(version);
    EXPECT_TRUE(player::IsPlainSceneVersion(std::wstring(64, L'x')));
    EXPECT_TRUE(player::IsPlainSceneVersion(L"..hidden.jpg"));
    PumpFor(100);
    EXPECT_TRUE(m_server.RequestsFor(kSceneBlockCommand).empty());
    EXPECT_TRUE(Fetching().empty());
}

TEST_F(SceneFiles, ABadDownloadLeavesThePictureInUse) {
    struct Case {
        const char* what;
        std::vector<ScriptedPacket> blocks;
        std::function<void()> prepare;
    };
    // The first case announces 20,000,000 bytes but sends one block. 70000 blocks of one byte are
    // few bytes, so there the block count must decide. BBB after AAAA would leave a gap at offset
    // 7 if block 3 went to offset 8. In the next case block 3 arrives first with one byte, before
    // block 1 brings four.
    const Case cases[] = {
        // The whole file is reckoned before anything is written: 5000 blocks of 4000 bytes.
        {"more than the cap announced", {Block(1, 5000, std::string(4000, 'x'), true)}, {}},
        {"more blocks than the cap", {Block(1, 70000, "x", true)}, {}},
        {"a first block of nothing", {Block(1, 2000000000, "", false), Block(2, 2000000000, "", true)}, {}},
        {"a middle block of another size", {Block(1, 3, "AAAA", false), Block(2, 3, "BBB", false), Block(3, 3, "C", true)},
         {}},
        {"a first block shorter than a later one", {Block(3, 3, "C", false), Block(1, 3, "AAAA", true)}, {}},
        {"no Picture folder can be made",
         {Block(1, 1, "picture", true)},
         [this] {
             std::error_code error;
             std::filesystem::remove_all(m_folder.Path() / "Picture", error);
             // The temporary stream closes at the end of this statement, so the file is there
             // before the download starts. It stays, which is why this case comes last.
             std::ofstream(m_folder.Path() / "Picture") << "a file in the way";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare) c.prepare();
        ScriptedAnswer answer;
        answer.packets = c.blocks;
        m_server.ScriptOnce(kSceneBlockCommand, answer);
        // One name serves all the cases, since each drop clears it and it never becomes the
        // version in use.
        Version(L"bad.jpg");
        ASSERT_TRUE(Dropped());
        PumpFor(50);
        EXPECT_FALSE(std::filesystem::exists(Picture("bad.jpg")));
        EXPECT_FALSE(HiddenFileLeft());
        EXPECT_EQ(Backgrounds(), 0u);
        EXPECT_EQ(PathAndVersion(), std::make_pair(std::wstring(L"\\Picture\\old.jpg"), std::wstring(L"old.jpg")));
    }
}

// The picture cannot be written: a read-only Picture folder (which the super-user writes
// into anyway, so it is left out then) or a file standing in the folder's place.
TEST_F(SceneFiles, APictureFolderThatTakesNothingKeepsThePictureInUse) {
    const std::filesystem::path folder = m_folder.Path() / "Picture";
    struct Case {
        const char* what;
        const char* version;
        bool readOnlyFolder;
    };
    const Case cases[] = {{"a read-only folder", "ro.jpg", true}, {"a file in the folder's place", "file.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnlyFolder && geteuid() == 0) continue;
        if (c.readOnlyFolder) {
            std::filesystem::create_directory(folder);
            // Without the write bit the folder can still be listed, but no entry can be added.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        } else {
            std::ofstream(folder) << "not a folder";
        }
        ScriptedAnswer answer;
        answer.packets = {Block(1, 1, "picture", true)};
        m_server.ScriptOnce(kSceneBlockCommand, answer);
        Version(karvo::Utf8ToWide(c.version));
        ASSERT_TRUE(Dropped());
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(PathAndVersion(), (std::pair<std::wstring, std::wstring>{L"\\Picture\\old.jpg", L"old.jpg"}));
        EXPECT_EQ(Backgrounds(), 0u);
        if (c.readOnlyFolder) {
            // Entries cannot be removed from a folder without write permission, so it is given
            // back before the clean-up, which also clears the place for the next case's file.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            EXPECT_FALSE(std::filesystem::exists(Picture(c.version)));
            std::filesystem::remove_all(folder);
        } else {
            EXPECT_EQ(FileBytes(folder), "not a folder");
            std::filesystem::remove(folder);
        }
    }
}

}  // namespace
