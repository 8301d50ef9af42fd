#include "support/room_service_fixture.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "support/main_service_fixture.h"

namespace testing_support {

RoomTimings FastRoomTimings() {
    RoomTimings timings;
    timings.linkIdleMs = 10000;   // tests of the keep-alive shorten it further
    timings.reconnectPauseMs = 50;
    timings.threadStopWaitMs = 1000;
    timings.readyWaitStepMs = 20;
    timings.readyWaitSteps = 5;
    timings.singWaitCapMs = 200;
    return timings;
}

P2PSessionSettings FastP2PSettings() {
    P2PSessionSettings settings;
    // Port 0 lets the system pick a free port.
    settings.channel.videoPort = 0;
    settings.channel.audioPort = 0;
    settings.udpSuccessPauseMs = 10;
    settings.sendOnPauseMs = 10;
    settings.readyPauseMs = 10;
    return settings;
}

// The config names no KNS server: the node's address reaches the client through the scripted
// server list or through SetServerAddress.
void RoomServiceTest::SetUp() {
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    std::filesystem::create_directories("Data");
    WriteConfig({"KMS", "KIS", "KPS", "KUS", "KDS"}, m_mainServer.IP(), m_mainServer.Port(),
                "KARVO_DNS_KEY = 0\n");
    m_node.ScriptDefault(ScriptedAnswer{});   // the node answers nothing it is not scripted for
    CallbackRecorder::Instance().Reset();
}

// The room client holds a pointer to the main object as its owner, so it must go first. The
// servers stop only after both clients are gone.
void RoomServiceTest::TearDown() {
    m_room.reset();
    m_main.reset();
    m_node.Stop();
    m_mainServer.Stop();
    CallbackRecorder::Instance().Reset();
    std::filesystem::current_path(m_previousFolder);
}

MainNetWork& RoomServiceTest::Main() {
    if (!m_main) {
        m_main = std::make_unique<MainNetWork>();
        m_main->SetCallBackFunc(&CallbackRecorder::Callback);
        m_main->SetLanServerAddress(m_mainServer.Address());   // a device type 5 login stays on loopback
    }
    return *m_main;
}

RoomNetWork& RoomServiceTest::Room() {
    if (!m_room) {
        // Main() comes first because the owner must exist before the room client is given its
        // address.
        MainNetWork& main = Main();
        m_room = std::make_unique<RoomNetWork>(m_p2pSettings);
        m_room->SetOwner(&main);
        m_room->SetTimings(FastRoomTimings());
        m_room->SetCallBackFunc(&CallbackRecorder::Callback);
    }
    return *m_room;
}

// Must run before the login. The node's port is picked at run time, so the server list is built
// here rather than kept as a constant.
void RoomServiceTest::ScriptLogin(int16_t registrationResult) {
    const std::string servers = "<ROOT><ITEM><ID>4</ID><SERVTYPE>3</SERVTYPE><IP>127.0.0.1</IP><PORT>" +
                                std::to_string(m_node.Port()) + "</PORT></ITEM></ROOT>";
    m_mainServer.Script(2009, ScriptedAnswer::Compressed(servers));
    const std::string login =
        "<ROOT><ITEM><SESSIONID>S-1</SESSIONID><USERID>u1</USERID><WLAN>127.0.0.1</WLAN></ITEM></ROOT>";
    // The three commands share one answer, so a test can change the device type without scripting
    // anew.
    for (uint16_t command : {uint16_t{6309}, uint16_t{2576}, uint16_t{1001}})
        m_mainServer.Script(command, ScriptedAnswer::Compressed(login));
    m_node.Script(3, ScriptedAnswer::Packet(registrationResult));
}

// The account lives on this stack frame, which stays in place until the event came or the wait
// timed out.
bool RoomServiceTest::LogInAs(const std::wstring& devType) {
    TestAccount account(devType);
    Room().LogIn(&account, 1, 1);
    return WaitForEvent(3).has_value();
}

// Session, nickname and node address are set before the link is made, since no login supplies them
// here. A non-zero return of CreateKnsLongLink ends it without waiting.
bool RoomServiceTest::LinkWithoutLogin() {
    m_node.Script(3, ScriptedAnswer::Packet(0));
    MainNetWork& main = Main();
    main.SetSessionInfo("S-1", L"u1");
    main.SetNickName(L"小明");
    main.SetServerAddress(ServerKind::KNS, m_node.Address());
    if (Room().CreateKnsLongLink() != 0) return false;
    return WaitForEvent(3).has_value();
}

// Each round scans the whole record from its start, so an event that came before this call counts
// too. With events 3, 5, 3 recorded, event 3 with skip 1 gives the third call. The record is
// checked at least once, even with a time-out of 0.
std::optional<RecordedCall> RoomServiceTest::WaitForEvent(int event, int timeoutMs, size_t skip) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        size_t seen = 0;
        for (const RecordedCall& call : Calls().Calls()) {
            if (call.event == event && seen++ == skip) return call;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

size_t RoomServiceTest::CountEvents(int event) {
    size_t count = 0;
    for (const RecordedCall& call : Calls().Calls()) count += call.event == event ? 1 : 0;
    return count;
}

// Polls the state itself, as a change of state need not come with a callback; it makes the room
// client if there is none yet.
bool RoomServiceTest::WaitForLoginState(int state, int timeoutMs) {
    return WaitUntil([&] { return Room().LoginStateValue() == state; }, timeoutMs);
}

std::vector<std::string> RoomServiceTest::NodeBodies(uint16_t command) const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : m_node.RequestsFor(command)) bodies.push_back(request.body);
    return bodies;
}

}  // namespace testing_support
