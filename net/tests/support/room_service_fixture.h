// A room client in a fresh current folder: one stand-in server plays the main, login
// and pay services, a second one plays the room node; both on loopback. The main and
// the room callbacks are both recorded, as the lobby hands both the same callback.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/text_convert.h"
#include "main/main_net_work.h"
#include "room/room_net_work.h"
#include "support/callback_recorder.h"
#include "support/stand_in_server.h"
#include "support/wait_until.h"
#include "karvo/testing/temp_folder.h"

namespace testing_support {

// The texts of a notice body a test builds: a wide text as UTF-8, a number in decimal.
inline std::string U(const std::wstring& text) { return WideToUtf8String(text); }
inline std::string N(int value) { return std::to_string(value); }

// The KNS node ids the room tests give their own node and a friend's.
inline constexpr int kOwnNode = 7;
inline constexpr int kFriendNode = 9;

// The account of a login: name, password, nickname, device type, user type, sixth text.
class TestAccount final : public IUserID_Password {
public:
    explicit TestAccount(std::wstring devType, std::wstring nickName = L"小明")
        : m_texts{L"member", L"secret", std::move(nickName), std::move(devType), L"0", L""} {}
    const wchar_t* GetUserID() override { return m_texts[0].c_str(); }
    const wchar_t* GetPassword() override { return m_texts[1].c_str(); }
    const wchar_t* GetThirdText() override { return m_texts[2].c_str(); }
    const wchar_t* GetDevType() override { return m_texts[3].c_str(); }
    const wchar_t* GetUserType() override { return m_texts[4].c_str(); }
    const wchar_t* GetSixthText() override { return m_texts[5].c_str(); }

private:
    std::wstring m_texts[6];
};

// Short waits so no test sits through the service's seconds.
RoomTimings FastRoomTimings();
// Short P2P waits, and channel ports the system picks so tests run side by side.
P2PSessionSettings FastP2PSettings();

class RoomServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The owner, made on first use after the test adjusted config.ini.
    virtual MainNetWork& Main();
    // The room client with Main() as owner, the recorder as callback, fast timings and
    // m_p2pSettings.
    RoomNetWork& Room();

    // Scripts the main server's server list (the KNS entry naming the node), the login
    // answer of every device type and the node's registration answer.
    void ScriptLogin(int16_t registrationResult = 0);
    // Logs in with the device type and waits for the registration event; true when it came.
    bool LogInAs(const std::wstring& devType);
    // Makes the long link without a login: the owner gets a session, user, nickname and
    // the node as KNS address, then CreateKnsLongLink runs; true when registered.
    bool LinkWithoutLogin();

    // The call of the event after `skip` earlier ones, waited for.
    std::optional<RecordedCall> WaitForEvent(int event, int timeoutMs = 20000, size_t skip = 0);
    size_t CountEvents(int event);
    bool WaitForLoginState(int state, int timeoutMs = 20000);
    CallbackRecorder& Calls() { return CallbackRecorder::Instance(); }
    std::vector<std::string> NodeBodies(uint16_t command) const;

    StandInServer m_mainServer;
    StandInServer m_node;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<MainNetWork> m_main;
    P2PSessionSettings m_p2pSettings = FastP2PSettings();   // change before the first Room()
    std::unique_ptr<RoomNetWork> m_room;
};

}  // namespace testing_support
