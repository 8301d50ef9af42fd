/*
 * Sets up a complete program folder for each test and drives the real lobby in it from outside.
 * The suite shares the runtime and configuration folders, the sound server and the messaging,
 * while the servers and the program folder are new for each test. A test scripts the servers, may
 * save a login, starts the lobby and then talks to its window by messages. What happened is read
 * back from the player's log and from the requests the servers recorded, by polling until a time
 * limit.
 */
#include "lobby_program_fixture.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "karvo/copydata_protocol.h"
#include "karvo/secret_store.h"
#include "karvo/text_codec.h"
#include "kvwin/cross_process.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace lobby::test {

namespace fs = std::filesystem;
using testing_support::ScriptedAnswer;
namespace protocol = karvo::copydata;

// Static because they serve the whole suite: made in SetUpTestSuite and deleted in
// TearDownTestSuite.
TempFolder* LobbyProgramTest::s_runtime = nullptr;
TempFolder* LobbyProgramTest::s_config = nullptr;
karvo::audio::testing::PrivatePulseDaemon* LobbyProgramTest::s_sound = nullptr;

namespace {

// What the lobby needs beside it in its program folder.
const char* const kProgramFiles[] = {
    "KarvoSkin.kvsk", "KarvoSkin.kvsk.sini", "KarvoVolCtrl.so", "Data/UIXML/ChsMain.xml",
    "Data/UIXML/ImageResMain.xml", "Data/VolCtl_ocx.xml", "Data/headicon/Face2.png",
};

std::string Rows(const std::string& fields) { return "<ROOT><ITEM>" + fields + "</ITEM></ROOT>"; }

}  // namespace

void LobbyProgramTest::SetUpTestSuite() {
    s_runtime = new TempFolder;
    // The runtime folder is open to its owner alone, the access the XDG rules ask for.
    fs::permissions(s_runtime->Path(), fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", s_runtime->Path().c_str(), 1);
    s_config = new TempFolder;
    ::setenv("XDG_CONFIG_HOME", s_config->Path().c_str(), 1);
    ::setenv("KARVONA_AUDIO", "null", 1);
    s_sound = new karvo::audio::testing::PrivatePulseDaemon;
    ASSERT_TRUE(s_sound->Start()) << s_sound->Error();
    // Comes after the variables are set, so this process and the lobby it starts later share one
    // runtime folder.
    ASSERT_TRUE(kvwin::StartCrossProcessMessaging());
}

void LobbyProgramTest::TearDownTestSuite() {
    // Messaging stops before its runtime folder is deleted below.
    kvwin::StopCrossProcessMessaging();
    delete s_sound;
    delete s_config;
    delete s_runtime;
}

void LobbyProgramTest::SetUp() {
    const fs::path programs = KARVO_PROGRAM_FOLDER;
    // The lobby works in the folder of its own executable, so the program is copied here, while
    // the data files need no more than links.
    fs::copy_file(programs / "KarvoMobile", Folder() / "KarvoMobile");
    fs::copy_file(LOBBY_TEST_PLAYER, Folder() / "KarvonaPlayer");
    for (const char* name : kProgramFiles) {
        fs::create_directories((Folder() / name).parent_path());
        fs::create_symlink(programs / name, Folder() / name);
    }
    fs::create_directories(Folder() / "Temp");
    // The length is given because the text holds zero bytes: 10 bytes of header and 4 of "tone".
    // Without it the string would end after the first 4 bytes.
    std::ofstream(Folder() / "Temp" / "tone.mp3", std::ios::binary) << std::string("ID3\3\0\0\0\0\0\0tone", 14);
    std::ofstream config(Folder() / "config.ini");
    config << "[serveraddr]\n";
    // All five services lead to m_main. The lobby learns of m_node only from the server list
    // scripted for 2009.
    for (const char* server : {"KMS", "KIS", "KPS", "KUS", "KDS"}) {
        config << server << "Srv_ip = 127.0.0.1\n" << server << "Srv_port = " << m_main.Port() << "\n";
    }
    config << "KARVO_DNS_KEY = 0\n";
    m_node.ScriptDefault(ScriptedAnswer{});
}

void LobbyProgramTest::TearDown() {
    m_node.Stop();
    m_main.Stop();
}

void LobbyProgramTest::ScriptMemberSession() {
    // Sends the lobby on to the second server, whose port is known only at run time.
    m_main.Script(2009, ScriptedAnswer::Compressed("<ROOT><ITEM><ID>4</ID><SERVTYPE>3</SERVTYPE><IP>127.0.0.1</IP><PORT>" +
                                                   std::to_string(m_node.Port()) + "</PORT></ITEM></ROOT>"));
    m_main.Script(6309, ScriptedAnswer::Compressed(Rows("<SESSIONID>S-1</SESSIONID><USERID>u1</USERID><WLAN>127.0.0.1</WLAN>")));
    m_node.Script(3, ScriptedAnswer::Packet(0));
    m_main.Script(2011, ScriptedAnswer::Compressed("<ROOT></ROOT>"));
    m_main.Script(2593, ScriptedAnswer::Compressed(Rows("<HTTPNO>1</HTTPNO><HTTPNAME>home</HTTPNAME>"
                                                        "<HTTPURL>https://home.karvo.example/</HTTPURL><DEVTYPE>6</DEVTYPE>")));
    m_main.Script(6305, ScriptedAnswer::Compressed(Rows(
                            "<GOLDMIC>1</GOLDMIC><ISCURRENCY>12.50</ISCURRENCY><LEVEL>3</LEVEL><EXPER>120</EXPER>"
                            "<IPERCENT>40</IPERCENT><LEFTSINGC>2</LEFTSINGC><LEFTUPLOADC>1</LEFTUPLOADC>"
                            "<VOTECOUNT>5</VOTECOUNT><UPLOADVIDEOCOUNT>4</UPLOADVIDEOCOUNT><SECRETKEY>sk-1</SECRETKEY>"
                            "<EMAIL>member</EMAIL><NICKNAME>小明</NICKNAME><HEART>唱</HEART><STARTDATE>2012-03-01</STARTDATE>")));
    m_main.Script(6313, ScriptedAnswer::Compressed(Rows("<IS_SEX>1</IS_SEX><IS_BIRTHDAY>0</IS_BIRTHDAY>")));
    m_main.Script(2531, ScriptedAnswer::Packet(-119));
    m_main.Script(6318, ScriptedAnswer::Packet(-119));
    m_main.Script(6319, ScriptedAnswer::Compressed(Rows("<VOD>true</VOD><UPLOAD>false</UPLOAD><VODCOINS>true</VODCOINS>"
                                                        "<UPLOADCOINS>false</UPLOADCOINS>")));
    m_main.Script(6320, ScriptedAnswer::Compressed(Rows("<ORDERNO>O-1</ORDERNO>")));
    // A charge is answered with its own kind.
    m_main.ScriptWith(6307, [](const testing_support::RecordedRequest& request) {
        // The spaces inside the tags are part of the text searched for. A request without exactly
        // this text is answered as kind 1.
        const bool recording = request.body.find("<OPTTYPE >2</OPTTYPE >") != std::string::npos;
        return ScriptedAnswer::Compressed(Rows(std::string("<USERID>u1</USERID><NOTICECODE>1</NOTICECODE><OPTTYPE>") +
                                               (recording ? "2" : "1") + "</OPTTYPE>"));
    });
    m_main.Script(6301, ScriptedAnswer::Packet(0));
    m_main.Script(6316, ScriptedAnswer::Packet(0));
}

void LobbyProgramTest::SaveAutoLogin() {
    // A record of 252 bytes, zero except for the account at the start and the two flags near the
    // end. "member" takes 12 bytes in UTF-16, so the zeros after it end the name.
    std::string bytes(252, '\0');
    const std::string account = karvo::WideToUtf16Le(L"member");
    std::memcpy(bytes.data(), account.data(), account.size());
    bytes[244] = 1;   // remember
    bytes[248] = 1;   // auto-login
    std::ofstream(Folder() / "user.dat", std::ios::binary) << bytes;
    // The password goes through the user's secret store, and what the store returns is saved in a
    // file apart from the account.
    const std::optional<std::string> key = karvo::CreateUserSecretStore()->Protect("secret");
    ASSERT_TRUE(key.has_value());
    std::ofstream(Folder() / "user.key", std::ios::binary) << *key;
    ::chmod((Folder() / "user.dat").c_str(), 0600);
    ::chmod((Folder() / "user.key").c_str(), 0600);
}

std::unique_ptr<karvo::testing::ChildProcess> LobbyProgramTest::StartLobby() const {
    // The lobby chooses xcb only when QT_QPA_PLATFORM is unset, so this value holds and no display
    // is needed.
    auto lobby = std::make_unique<karvo::testing::ChildProcess>(Folder() / "KarvoMobile", std::vector<std::string>{},
                                                               std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"});
    // A failed start is recorded but does not stop the test here; the caller gets the process
    // object either way and owns it.
    EXPECT_TRUE(lobby->Started());
    return lobby;
}

HWND LobbyProgramTest::LobbyWindow() { return ::FindWindow(protocol::kDialogClass, protocol::kLobbyWindowTitle); }

LRESULT LobbyProgramTest::SendToLobby(ULONG_PTR code, const std::wstring& text) {
    const HWND lobby = LobbyWindow();
    // Without a window nothing is sent and -1 is returned.
    if (lobby == nullptr) return -1;
    std::string bytes = text.empty() ? std::string() : protocol::EncodeText(text);
    // Empty text goes out as a null pointer with size 0. Otherwise the data points into the local
    // string, which is enough because SendMessage returns only after the message is handled.
    COPYDATASTRUCT data{code, DWORD(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
    return ::SendMessage(lobby, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

bool LobbyProgramTest::StartPlayerFromMainWindow() {
    // The main window is the lobby window found first once it shows; the login window
    // (hidden, of the same title) does not know the button.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The press is repeated because an early one may reach the login window or find no window
        // at all.
        if (const HWND lobby = LobbyWindow()) ::SendMessage(lobby, WM_COMMAND, 105, 0);
        // The file player.stdin is the sign that the player runs. With up to a second for each of
        // the 20 attempts, the whole wait is about 20 seconds.
        if (kvwin::test::PumpUntil([&] { return fs::exists(Folder() / "player.stdin"); }, 1000)) return true;
    }
    return false;
}

std::vector<PlayerLine> LobbyProgramTest::PlayerLog() const {
    std::vector<PlayerLine> lines;
    std::ifstream log(Folder() / "player.log");
    for (std::string text; std::getline(log, text);) {
        PlayerLine line;
        line.text = text;
        // "got 7 4142" gives code 7 and the bytes "AB". Other lines keep just their text, with
        // code 0 and no bytes.
        if (text.rfind("got ", 0) == 0) {
            std::istringstream parts(text.substr(4));
            std::string hex;
            parts >> line.code >> hex;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) line.bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool LobbyProgramTest::WaitForPlayerLine(const std::string& prefix, int timeoutMs) const {
    return kvwin::test::PumpUntil(
        [&] {
            for (const PlayerLine& line : PlayerLog()) {
                // Just the beginning is compared, so "got 7" also matches a line of code 70; a
                // space after the code rules that out.
                if (line.text.rfind(prefix, 0) == 0) return true;
            }
            return false;
        },
        timeoutMs);
}

std::vector<std::string> LobbyProgramTest::Bodies(uint16_t command) const {
    std::vector<std::string> bodies;
    for (const auto& request : m_main.RequestsFor(command)) bodies.push_back(request.body);
    return bodies;
}

bool LobbyProgramTest::WaitForRequest(uint16_t command, size_t count, int timeoutMs) const {
    // At least count requests are enough, so success does not show that no more were sent.
    return kvwin::test::PumpUntil([&] { return m_main.RequestsFor(command).size() >= count; }, timeoutMs);
}

}  // namespace lobby::test
