// One program's objects of the real network library (main, song, upload and user-data
// services), made from the config.ini of the current folder, sharing one callback that
// records every result with a copy of its data. Several clients may live at once, each
// with its own record.
#pragma once

#include <any>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "main/main_net_work.h"
#include "services/song_net_work.h"
#include "services/upload_net_work.h"
#include "services/user_data_base.h"

namespace service_testing {

// A copy of one scene block (event 5603).
struct SceneBlockCopy {
    int number = 0;
    int count = 0;
    bool last = false;
    std::string data;
};

struct NetResult {
    int event = 0;
    int count = 0;
    int result = 0;
    std::any data;   // a copy of the data, for the events the client knows
};

class NetClient {
public:
    NetClient();
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // The callback of this client, for a service made by the test (the room service).
    NetCallback Callback() const;

    MainNetWork& Main() { return *m_main; }
    SongNetWork& Songs() { return *m_songs; }
    UploadNetWork& Upload() { return *m_upload; }
    CUserDataBase& UserData() { return *m_userData; }

    // Signs in with the login check of the lobby (device type 6) and hands the session
    // to the upload service: 0, or -1 (the service's code then comes as event 6309).
    int LogIn(const std::string& name, const std::string& password);

    // The first result of the event not taken yet (it is taken); none on time-out.
    std::optional<NetResult> WaitFor(int event, int timeoutMs = 20000);
    // Every result taken or not, in arrival order.
    std::vector<NetResult> Results();

    // Runs on the library's thread inside the callback, for every result after it is
    // recorded (a test acts at an exact point of a transfer).
    void SetHook(std::function<void(const NetResult&)> hook);

    void Record(void* data, int count, int event, int result);

private:
    int m_slot = -1;
    std::unique_ptr<MainNetWork> m_main;
    std::unique_ptr<SongNetWork> m_songs;
    std::unique_ptr<UploadNetWork> m_upload;
    std::unique_ptr<CUserDataBase> m_userData;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<NetResult> m_results;   // guarded by m_lock
    std::vector<bool> m_taken;          // guarded by m_lock
    std::function<void(const NetResult&)> m_hook;   // guarded by m_lock
};

// The account a login hands to the library.
class TestAccount : public IUserID_Password {
public:
    TestAccount(const std::string& name, const std::string& password);
    const wchar_t* GetUserID() override { return m_name.c_str(); }
    const wchar_t* GetPassword() override { return m_password.c_str(); }
    const wchar_t* GetThirdText() override { return L""; }
    const wchar_t* GetDevType() override { return L"6"; }
    const wchar_t* GetUserType() override { return L"0"; }
    const wchar_t* GetSixthText() override { return L""; }

private:
    std::wstring m_name;
    std::wstring m_password;
};

}  // namespace service_testing
