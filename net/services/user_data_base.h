// The user-data service behind CUserDataInterface: the caller's callback, the owner
// whose session and servers it uses, the local cache, and the request threads.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "karvo/secret_store.h"
#include "karvonet/user_data_interface.h"
#include "services/user_data_cache.h"

class CParsePacketEx;
class MainNetWork;
struct UserDataRequest;

class CUserDataBase : public CUserDataInterface {
public:
    // Makes the head image folder when it is missing. The secret key of the cache is
    // protected with the current user's store unless a test hands in another one.
    CUserDataBase();
    explicit CUserDataBase(std::shared_ptr<karvo::SecretStore> secrets);
    // Ends every request thread first, then saves the cache.
    ~CUserDataBase() override;

    // Stores the owner whose servers and session the service uses, and loads the cache
    // (a missing or damaged file is replaced by a fresh one).
    void AttachOwner(void* owner);

    // --- slots ---
    void SetCallBackFunc(NetCallback callback) override;
    int SetLocalSpecialCounts(LocalSpecialCounts* counts) override;
    int SetLocalHeartNickName(LocalHeartNickName* texts) override;
    int UploadHeadImg(const UploadImageRecord* image) override;
    int ChangeHeadImg(const std::string& url) override;
    int GetHeadImg(std::wstring userId) override;
    int GetUserSpecialInfo() override;
    int GetKoipInfo() override;
    int GetEnternetLinkAdrr(int devType) override;
    int GetFrendsTeams() override;
    int GetFrendsInfos(const FriendPageRequest* request) override;
    int GetIsGoldMic() override;
    int GetUserInfo() override;
    int StubReturnZero() override;
    int GetCurrentFrends() override;
    int GetUserCounts() override;

    // --- for the workers and reply handlers ---
    NetCallback Callback() const { return m_callback; }
    // Calls the callback when one is set.
    void Notify(void* data, int count, int event, int result) const;
    // Whether a callback is set; logs "CallBackFunc=NULL" when not (the reads that need
    // one then send nothing).
    bool HasCallback() const;
    UserDataCache& Cache() { return m_cache; }
    MainNetWork* Owner() const { return m_owner; }

    // What the requests read of the owner; empty without an owner.
    std::wstring AccountText() const;
    std::string SessionText() const;
    std::wstring UserIdForRequests() const;
    std::wstring LoginUserId() const;
    std::string UserIdAnsi() const;
    std::optional<SockAddr> KisAddress() const;
    std::optional<SockAddr> KpsAddress() const;

    // The head image exchange's two remembered texts.
    void SetLastUploadPath(const std::wstring& path);
    std::wstring LastUploadPath() const;
    void SetStoredImageName(const std::wstring& name);
    std::wstring StoredImageName() const;
    // Copies the last uploaded file into the head image folder under the stored name
    // and records it as the account's head image; 0, or -1.
    int StoreUploadedHeadImage();

    // Sends a record-set request (its one row to send) on the public channel; 0, or -1
    // when no thread started.
    int KisPublicFun(CParsePacketEx& records);
    // Runs the request on a thread of its own; 0, or -1 when no thread started.
    int StartRequest(std::unique_ptr<UserDataRequest> request);
    // The request threads not yet ended (tests watch it).
    size_t RunningRequestCount() { return m_threads.Count(); }

    static constexpr const char* kHeadIconFolder = "Data/headicon";
    static constexpr const char* kCachePath = "Data/UserDataBase.xml";

private:
    std::atomic<MainNetWork*> m_owner{nullptr};
    std::atomic<NetCallback> m_callback{nullptr};
    UserDataCache m_cache;

    mutable std::mutex m_imageLock;
    std::wstring m_lastUploadPath;    // guarded by m_imageLock
    std::wstring m_storedImageName;   // guarded by m_imageLock

    // Last member: its threads use everything above, so they end before it goes.
    RequestThreads m_threads;
};
