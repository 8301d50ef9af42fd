// The one object behind CMainInterface: the caller's callback, the server addresses,
// the session and account texts, the server lists and the request threads it started.
// The other services read it through the accessors below.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "core/xml_doc.h"
#include "core/xml_rows.h"
#include "karvonet/main_interface.h"
#include "main/request_param.h"

class IUserID_Password;

enum class ServerKind { KMS, KIS, KNS, KPS, KUS, KDS, SCENEKDS };

struct KnsNodeRecord {
    int NODEID = 0;
    std::string WANIP;
    int LISTENERPORT = 0;
    int ONLINECOUNT = 0;
    int MAXCOUNT = 0;
    int reserved = 0;
};

class MainNetWork : public CMainInterface {
public:
    // Reads "config.ini" and the ranking file from the current folder.
    MainNetWork();
    ~MainNetWork() override;

    // --- slots ---
    void SetCallBackFunc(NetCallback callback) override;
    void SetDevType(const wchar_t* devType) override;
    const wchar_t* GetDevType() override;
    int GetServerList() override;
    int GetKISSrvList(std::wstring areaId) override;
    int GetKNSSrvList() override;
    char* DupSessionID(char* previous) override;
    std::string& GetSessionID(std::string& out) override;
    void SetSessionInfo(const std::string& sessionId, const std::wstring& userId) override;
    int UserRegist() override;
    int UserRegistByMachineNo(const std::wstring& machineNo) override;
    int KisLogCheck(const std::wstring* account) override;
    int KisAcountCheck(const std::wstring* texts) override;
    int FGroopInfo() override;
    int FGroopMember(int currentPage, int pageCount, int groupId, int getType) override;
    int UpdateGroopMember(const std::wstring& userId, const std::wstring& friendId, int groupId) override;
    int FInfo(const std::wstring& userId) override;
    int ChangeUInfo(const UserProfileRecord& profile) override;
    int DeleteFriend(const std::wstring& friendId) override;
    int DeleteAccount(std::wstring userId) override;
    int GetUserList(int currentPage, int pageCount) override;
    int GetUserListByMachineNo(const std::wstring& machineNo, int currentPage, int pageCount) override;
    int SearchFriend(const FriendSearchRequest& search) override;
    int AndFriendWithNote(const FriendNoteRecord& friendNote) override;
    int AndFriend(const std::wstring& friendId, int groupId) override;
    int DeleteFromBlacklist(const std::wstring& userId) override;
    int RandomMatch(const std::wstring& sex) override;
    int AndSongInfoToSongBook(const SongInfoRecord* song) override;
    int DeleteSongInfoFromSongBook(int id) override;
    int SongInfoFromSongBook(int pageCount, int currentPage) override;
    int AndSongInfoToHistorySongList(const SongInfoRecord* song) override;
    int DeleteSongInfoFromHistorySongList(int id) override;
    int SongInfoFromHistorySongList(int pageCount, int currentPage) override;
    int ChangePassword(const std::wstring* texts) override;
    int SearchChatInfo(const ChatSearchRequest& request) override;
    int AddFriendChat(const FriendNoteRecord& friendNote) override;
    int GetOfflineMsg(int pageCount, int currentPage) override;
    int DeleteOfflineMsg() override;
    int UploadHeadImg(const HeadImageFileRecord* file) override;
    int GetHeadImg(std::wstring userId) override;
    int ChangeHeadImg(const std::string& url) override;
    int GetUndoMsg(const UndoMsgPageRequest& request) override;
    int DeleteUndoMsg(const std::wstring& id) override;
    int IsFriend(const std::wstring& friendId) override;
    int SearchHistoryChat(int currentPage, int pageCount, const std::wstring& friendId, const std::wstring& startTime,
                          const std::wstring& endTime) override;
    int DeleteHistoryChatInfo(const std::wstring& id, const std::wstring& startTime, const std::wstring& endTime,
                              const std::wstring& friendId) override;
    int GetChatFriendInfo(const std::wstring& startTime, const std::wstring& endTime) override;
    int GetLoginLogoutTime() override;
    int GetOfflineChatFriendIDList(const std::wstring& startTime, const std::wstring& endTime) override;
    int ChangeGroopInfo(int groupId, const std::wstring& groupName) override;
    int AddFGroop(const std::wstring& groupName) override;
    int DeleteFGroop(int groupId) override;
    int ChangeFBeizhu(const std::wstring& friendId, const std::wstring& remarkName) override;
    int DeleteFGroopMember(int groupId) override;
    int QuitKis() override;
    int ResetSession() override;
    int UserRegistNotIE(const std::wstring& email, const std::wstring& userId, const std::wstring& password) override;
    int FindPassword(const std::wstring& userId, int option) override;
    int KPSAddAlbumInfo(KPS_IAddAlbumInfo* album) override;
    int AddAlbumInfoWithVolume(IAlbumInfoWithVolume* album) override;
    int AddAlbumInfo(const std::wstring& micId, const std::wstring& albumName, const std::wstring& albumLen,
                     const std::wstring& albumTime) override;
    int GetAlbumInfo(int currentPage, int pageSize) override;
    int DeleteAlbumInfo(const std::wstring& id) override;
    int GetKNSSrvAddr(std::string& ip, uint16_t& port) override;
    int AddAlbumInfoWithScore(const AlbumInfoWithScore* album) override;
    int GetUserSpecialInfo() override;
    int GetAreaInfo(int typeId) override;
    int GetOperatePermission(int option) override;
    int KtvOperateUpload(const std::wstring& songId, const std::wstring& songName, int option) override;
    int ChargeOperateUpload(int option, const std::wstring& songId, const std::wstring& songName) override;
    int KPSChargeOperateUpload(IChargeFeeinParam* charge) override;
    int KPSGetChargeOrderNo() override;
    int AddMyPitch(int tone) override;
    int ChangeMyPitch(int tone) override;
    int DeleteMyPitch() override;
    int GetMyPitch() override;
    int GetUserID(std::wstring& out) override;
    int GetUserIDAnsi(std::string& out) override;
    int AddLocalSetting(const LocalSettingRecord* settings, int async) override;
    int GetLocalSetting(int async) override;
    int ChangeLocalSetting(const LocalSettingRecord* settings, int async) override;
    int AddPersonalTone(int askFlag, const std::string& toneUserId) override;
    int GetPersonalTone() override;
    int ChangePersonalTone(int askFlag, const std::string& toneUserId) override;
    int AddToneUser(const ToneUserRecord* user) override;
    int GetToneUser() override;
    int ChangeToneUser(const ToneUserRecord* user) override;
    int GetUserToneHeadimg(const std::string& toneUserId) override;
    int UploadToneUserHeadimg(int firstValue, int secondValue, const std::wstring& path) override;
    int ChangeToneUserImg(const std::string& toneUserId, const std::string& imageAddress) override;
    int KisPublicFun(ICParsePacket* records) override;
    int SortKnsSrvList() override;
    int TestKisNet(const std::string& ip, const std::string& port) override;
    int KpsPublicFun(ICParsePacket* records) override;
    int AddOrChangeTone(const DDResultRecord* result, int async) override;
    int RemoveDDResult(int singerId, int async) override;
    int GetDDResult(int async) override;
    int AddModifyDDPicture(int singerId, const std::wstring& path, const std::wstring& name, int async) override;
    int RemoveDDPicture(int singerId, int async) override;
    int GetDDPictrue(const std::string& folder, int async) override;
    int RemoveALLDD(int async) override;
    int GetLocalIP(int async) override;
    int GetUserTone(int async) override;
    int GetUserRight(int async) override;
    int GetPauseMsg(int deviceType) override;
    int SetUserState(IUserStateInfo* info) override;
    int SaveUserTone(int tone, const wchar_t* hertz, int sex, const char* sound, int soundLength, int treble) override;

    // --- for the other services and the message families ---
    std::optional<SockAddr> GetServerAddress(ServerKind server) const;
    void SetServerAddress(ServerKind server, std::optional<SockAddr> address);
    int GetDnsKey() const { return m_DnsKey; }
    std::wstring DevTypeText() const;
    std::wstring UserIDText() const;
    std::string SessionIDText() const;
    std::wstring GetLoginUserID() const;
    int GetDevTypeNo() const { return m_DevTypeNo; }
    bool HasServerList() const { return m_HasServerList != 0; }
    std::wstring GetNickName() const;
    void SetNickName(const std::wstring& nickName);
    std::vector<KnsNodeRecord> GetKnsNodes() const;
    std::string GetWanIP() const;
    std::string GetMachineID() const;
    std::wstring GetAccount() const;
    void SetAccount(const std::wstring& account);
    std::string GetClientIP() const;
    void SetClientIP(const std::string& clientIp);
    std::wstring GetPendingNickName() const;
    void SetPendingNickName(const std::wstring& nickName);
    void SetClosing(bool closing) { m_Closing = closing; }
    bool IsClosing() const { return m_Closing; }
    NetCallback Callback() const { return m_CallBackFunc; }

    // The ranking document; callers hold the lock while they use it.
    std::mutex& KnsSortLock() { return m_knsSortLock; }
    XmlDoc& GetKnsSortDoc() { return m_KnsSortDoc; }

    // Server rows of the last lists (copies) and their replacement.
    XmlRowSet GetKisRows() const;
    XmlRowSet GetKnsRows() const;
    void SetKisRows(XmlRowSet rows);
    void SetKnsRows(XmlRowSet rows);
    void AppendKnsRow(const XmlRow& row);
    void AppendKisRow(const XmlRow& row);
    void AppendKnsNodes(const std::vector<KnsNodeRecord>& nodes);
    void MarkServerListApplied() { m_HasServerList = 1; }

    // Stores what a login check keeps before it sends, and what its reply brings.
    void StoreLoginCheck(const std::wstring& loginName, const std::wstring& devType, const std::wstring& userType,
                         const std::wstring& password, const std::wstring& loginNickName);
    void StoreLoginReply(const std::string& sessionId, const std::wstring& userId, const std::string& userIdAnsi,
                         const std::string& wanIp);
    void SetMachineID(const std::string& machineId);
    // What a generic login reply's last row brings: the session, the narrow user id and
    // the login reply's user id, which is also the own user id.
    void StoreLoginRows(const std::string& sessionId, const std::string& userIdAnsi, const std::wstring& userId);
    // The same from a record-set row, whose user id is in the ANSI code page.
    void StoreLoginRow(const XmlRow& row);

    // Asks the KMS server for the client's own address (command 2010) on the caller's
    // thread and puts it at the head of the server rows; failures reach the callback.
    void GetClientIP222();

    // The next request number (shared by the builders that hand one back).
    int NextRequestNo() { return ++m_RequestNo; }

    // Starts the worker of an asynchronous request; 0, or -1 when no thread started (the
    // request is then dropped and no callback follows).
    int StartRequest(std::unique_ptr<RequestThreadParam> request);
    // Runs a request on the caller's thread against the KIS server (synchronous variant).
    int RunSynchronous(std::unique_ptr<RequestThreadParam> request);
    // Runs a request on the caller's thread with the standard routing; the handler's
    // result, or -1.
    int RunOnCallerThread(RequestThreadParam& request);
    // Starts any body on a request thread of its own that a reset can cancel through
    // the control block; 0, or -1.
    int StartWorker(std::shared_ptr<RequestControl> control, std::function<void()> body);

    // Login check on the caller's thread (the room service's login step): the server
    // list, then the login. Cancelling the control ends both exchanges at once.
    int NormalLogCheck(IUserID_Password* account,
                       std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>());
    int GetServerList2();
    int GetServerList2(RequestControl& control);
    // The KNS ranking and its speed probe under the caller's control, whose cancel ends
    // them at once (the room's login passes its own); the slots run under one of their own.
    virtual int SortKnsSrvList(RequestControl& control);
    virtual int TestKisNet(const std::string& ip, const std::string& port, RequestControl& control);

    // The number of request threads still recorded (tests watch it shrink).
    size_t ThreadRecordCount() { return m_threads.Count(); }

    // The local server that a device type 5 login uses as its main server.
    void SetLanServerAddress(const SockAddr& address);
    SockAddr GetLanServerAddress() const;

private:
    std::atomic<NetCallback> m_CallBackFunc{nullptr};
    std::atomic<int> m_DnsKey{1};

    mutable std::mutex m_stateLock;
    std::optional<SockAddr> m_KMSSrvAddr;        // guarded by m_stateLock (as every member up to m_LanServerAddr)
    std::optional<SockAddr> m_KISSrvAddr;
    std::optional<SockAddr> m_KNSSrvAddr;
    std::optional<SockAddr> m_KPSSrvAddr;
    std::optional<SockAddr> m_KUSSrvAddr;
    std::optional<SockAddr> m_KDSSrvAddr;
    std::optional<SockAddr> m_SCENEKDSSrvAddr;
    std::string m_SessionID;
    std::wstring m_LoginName;
    std::wstring m_UserID;
    std::string m_UserIDAnsi;
    std::wstring m_LoginUserID;
    std::wstring m_DevType;
    std::wstring m_DevTypeReturned;               // the text GetDevType last handed out
    std::wstring m_UserType;
    std::wstring m_Password;                      // wiped on reset and destruction
    std::wstring m_Account;
    std::wstring m_LoginNickName;
    std::wstring m_NickName;
    std::wstring m_PendingNickName;
    std::string m_MachineID;
    std::vector<KnsNodeRecord> m_KnsNodes;
    std::string m_ClientIP;
    XmlRowSet m_KisRows;
    XmlRowSet m_KnsRows;
    std::string m_WanIP;
    SockAddr m_LanServerAddr{};

    std::atomic<int> m_DevTypeNo{0};
    std::atomic<int> m_HasServerList{0};
    std::atomic<int> m_RequestNo{0};
    std::atomic<bool> m_Closing{false};

    std::mutex m_knsSortLock;
    XmlDoc m_KnsSortDoc;                          // guarded by m_knsSortLock
    std::string m_KnsSortPath;

    RequestThreads m_threads;   // last: its threads read every member above
};
