// The room service client behind CRoomInterface: the member's identity copied from the
// main service object, the long link to the own KNS server, the request threads, the
// login state thread, and the P2P session it lends its link and callback to.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "karvonet/room_interface.h"
#include "room/p2p_session.h"
#include "room/room_login.h"

class MainNetWork;
struct LinkSession;
struct RoomRequestParam;

enum LoginState { LOGIN_STATE_LOGGING = 0, LOGIN_STATE_ONLINE = 1, LOGIN_STATE_NOTLINE = 2 };
enum LoginRequest { LOGIN_REQUEST_LOGIN = 0, LOGIN_REQUEST_CANCEL = 1, LOGIN_REQUEST_LOGOUT = 2 };

// Events of the room callback that are no command of a packet.
inline constexpr int EVENT_KNS_LINK_LOST = 10001;
inline constexpr int EVENT_KNS_LINK_READY = 11000;

// One KNS node as the main service listed it.
struct KnsNodeEntry {
    int nodeId = 0;
    std::string ip;
    uint16_t port = 0;
};

// The waits of the room client. The defaults are the service's; tests shorten them.
struct RoomTimings {
    int linkIdleMs = 40000;         // receive time-out of the long link; a keep-alive follows it
    int reconnectPauseMs = 10000;   // after each failed reconnection of the long link
    int threadStopWaitMs = 1000;    // how long StopAllWork and the release wait for threads
    int readyWaitStepMs = 1000;     // one wait of the song-ready notice (3513) for the ready flag
    int readyWaitSteps = 5;         // at most this many waits per such notice, however many rows it has
    int singWaitCapMs = 10000;      // the sing notice (1030) never holds the link longer than this
};

class RoomNetWork : public CRoomInterface, public P2PRoomLink {
public:
    // The P2P settings are the system's unless a test shortens them.
    explicit RoomNetWork(P2PSessionSettings p2pSettings = {});
    ~RoomNetWork() override;

    // The main service object whose login check, servers and session the room client uses.
    void SetOwner(void* owner);

    // --- slots, in the interface's order ---
    P2PSendFunc GetP2PSendFunc() override;
    void SetCallBackFunc(NetCallback callback) override;
    int SetP2PRecvCallBack(P2PRecvCallBack callback, int type, int userData) override;
    int CreateKnsLongLink() override;
    int CloseKnsLongLink() override;
    int StopAllWork() override;
    void SetDevType(int devType) override;
    int RsgistToKns() override;
    int M2Fsing(std::wstring friendId, int friendNodeId) override;
    int EchoM2Fsing(std::wstring friendId, int friendNodeId, int isSuccess, std::wstring reason) override;
    int IntelCutOneSong(int id) override;
    int CutOneSong(std::wstring roomId, int id) override;
    int AndOneSongInfo(const SongInfoRecord* song) override;
    int IntelAndOneSong(std::wstring songId, std::wstring songName) override;
    int AndOneSong(std::wstring roomId, std::wstring songId, std::wstring songName) override;
    int IntelSendGiftCate(int giftClass) override;
    int SendGiftCate(std::wstring roomId, int giftClass) override;
    int IntelSendCamState(int camState) override;
    int SendCamState(std::wstring roomId, int camState) override;
    int IntelQuitRoom() override;
    int QuitRoom(std::wstring roomId) override;
    int QuitKns() override;
    int StateInfoNotify(const StateInfoNotifyItem* item) override;
    int P2PHeartBeat(std::string knsIp, uint16_t* knsPort, std::wstring session) override;
    int RepeatP2PHeartBeat() override;
    int LogIn(IUserID_Password* account, int actType, int unused) override;
    int CreateKnsLongLinkAsync(int actType, int stateType) override;
    int CancelLogIn() override;
    int LogOut() override;
    int P2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                   int optType) override;
    int EchoP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                       int optType, int isSuccess) override;
    int CancelP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                         int optType) override;
    int FinishP2PNotify(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                        int optType) override;
    int IntelSongReadyNotify(int id) override;
    int SongReadyNotify(std::wstring roomId, int id) override;
    int IntelNotifyRoomSong(int id) override;
    int NotifyRoomSong(std::wstring roomId, int id) override;
    int GetRoomSongList() override;
    int JoinBlack(std::wstring blackUserId) override;
    int StartP2PAsFirst(std::string knsIp, int knsPort, const IpPortNotifyItem* item) override;
    int IntelSongReadyNotifyPeer(int id) override;
    int PeerToPeerTimeRequest() override;
    int SetSendOrNot(int flag) override;
    int JoinFriendRequest(const JoinFriendRequestItem* item) override;
    int EchoJoinFriendRequest(const EchoJoinFriendRequestItem* item) override;
    int UnicastTextMsg(const UnicastTextMsgItem* item) override;
    int DeleteSongFromSonglist(const std::wstring* id) override;
    int GetServerTime() override;
    int TcpInfoTransit(const TcpInfoTransitItem* item) override;
    int GetKnsAddr(std::string* ip, uint16_t* port) override;
    int SetP2PAddress(const IpPortNotifyItem* item) override;
    int KnsShortWorkFun(ICParsePacket* records) override;

    // --- settings ---
    // Applies from the next wait; set before the first LogIn.
    void SetTimings(const RoomTimings& timings);
    RoomTimings Timings() const;
    // The session text StartP2PAsFirst writes as the session id.
    std::string P2PSessionText() const;
    void SetP2PSessionText(const std::string& text);

    // --- for the handlers, the workers and the peer-to-peer work ---
    MainNetWork* Owner() const { return m_owner; }
    NetCallback Callback() const { return F_RequestReciveBack; }
    // Calls the room callback when one is set; the data lives only during the call.
    void Report(void* data, int size, int event, int result) override;

    std::string SessionId() const;
    void SetSessionId(const std::string& sessionId) override;
    std::wstring UserId() const;
    void SetUserId(const std::wstring& userId);
    std::wstring LoginUserId() const;
    std::wstring NickName() const;
    std::wstring RoomId() const;
    void SetRoomId(const std::wstring& roomId);
    std::vector<KnsNodeEntry> KnsNodeList() const;
    std::optional<SockAddr> KnsServerAddress() const;
    void SetKnsServerAddress(const SockAddr& address);
    std::optional<SockAddr> FriendKnsAddress() const;
    std::optional<SockAddr> ShortRequestAddress() const;
    int DevType() const { return m_devType; }
    int KnsNodeId() const { return m_knsNodeId; }
    int ActType() const { return m_actType; }
    int StateType() const { return m_stateType; }
    void SetStateType(int stateType) { m_stateType = stateType; }
    int LoginStateValue() const { return m_loginState; }

    // Starts body on a request thread of its own, recorded until StopAllWork; 0, or -1
    // when no thread started. The body's control is cancelled by StopAllWork and the
    // release: a cancelled body makes no callback.
    int StartRoomThread(std::function<void(RequestControl&)> body);
    // Hands a request to a worker: on the long link, or to the friend address it carries.
    int StartOwnRoute(std::unique_ptr<RoomRequestParam> request, const char* failureText);
    int StartPeerRoute(std::unique_ptr<RoomRequestParam> request, const char* failureText);
    // The friend's server by node: the own server when the ids are equal, otherwise the
    // last node-list entry of that id becomes the friend address (logged with logFormat).
    int StartFriendNodeRoute(std::unique_ptr<RoomRequestParam> request, int friendNodeId, const char* logFormat,
                             const char* failureText);
    // The number of request threads recorded (tests watch it).
    size_t RequestThreadCount() { return m_requestThreads.Count(); }

    // The long link's worker entry and the workers of the three routes; the workers
    // give 0 when the packet went out, else -1 (failures are reported, unless cancelled).
    static void CreateKnsLongLinkFun(void* link);
    int KnsSocketWorkFun(RoomRequestParam& request, RequestControl& control);
    int PeerSocketWorkFun(RoomRequestParam& request, RequestControl& control);
    void PublicSocketWorkFun(RoomRequestParam& request, RequestControl& control);

    // The P2P session: its channels and the song synchronisation state the room's song
    // notices share with it.
    P2PSession& P2P() { return *m_p2p; }
    // The frame of P2PSendFrame (type 1 video, 2 audio).
    void P2PSendFrame(const void* data, int length, int kind, int type);
    // A P2P notice of the long link handed to the session; false for other commands.
    // Once that link closes, the notice reports nothing more.
    bool DispatchP2PNotice(int command, int result, const char* body, int length, LinkSession* link);

    // --- what the P2P session asks of the room (P2PRoomLink)
    P2PRoomIdentity Identity() override;
    std::optional<SockAddr> KnsAddress() override { return KnsServerAddress(); }
    void SetKnsAddress(const SockAddr& address) override { SetKnsServerAddress(address); }
    int SendOnLongLink(int command, const std::string& packet) override;
    std::optional<SockAddr> ChooseFriendServer(int friendNodeId) override;
    int SendToFriendServer(int command, const std::string& packet, const std::optional<SockAddr>& address) override;
    // Command 1009 to the friend's server, for the answer to a P2P audio request.
    int P2PAudioNotifyRequest(const std::wstring& friendId, int friendNodeId) override;

private:
    // Login state thread.
    void StateThread();
    void DoLogIn();
    void DoLogOut();
    void ChooseKnsServer(RequestControl& control);
    // A new control for the login about to run; every exchange of that login runs under it.
    std::shared_ptr<RequestControl> BeginLoginExchanges();
    // Ends the running login's exchanges at once, wherever they wait.
    void CancelLoginExchanges();

    // Long link. The set-up runs under the caller's control when it has one (the login's,
    // a request thread's), so a cancel ends its connects and ranking at once.
    int OpenKnsLongLink(RequestControl* control);
    void TakeOwnerIdentity(const SockAddr& kns);
    std::shared_ptr<LinkSession> CurrentLink() const;
    std::shared_ptr<LinkSession> ConnectNewLink(uint64_t epoch, RequestControl* control);
    void EnsureReader(const std::shared_ptr<LinkSession>& link);
    void ShutLink(const std::shared_ptr<LinkSession>& link);
    void ReadLongLinkOnce(LinkSession& link);
    void OnLinkReadFailure(LinkSession& link, int error, bool idle);
    void LinkLost(LinkSession& link);
    bool ReconnectLink(LinkSession& link);
    int SendOnLink(const std::string& packet);
    void ReportIfCurrent(uint64_t epoch, void* data, int size, int event, int result);
    // Sends a packet on the long link on the caller's thread, as the registration does;
    // its failure is reported only while no StopAllWork came after epoch.
    int KnsReg(const std::string& packet, int command, uint64_t epoch);
    int RegisterAt(uint64_t epoch);

    // Request building.
    std::unique_ptr<RoomRequestParam> MakeRoomRequest(int command, const std::string& body);
    // The member's nickname as the main service holds it now, kept as m_nickName.
    std::wstring RefreshNickName();
    // The friend's server for a node: every node-list entry of that id replaces the
    // friend address (each logged with logFormat); the friend address afterwards.
    std::optional<SockAddr> PickFriendServer(int friendNodeId, const char* logFormat);
    void ReportFromWorker(RequestControl& control, int command);

    // The sends the P2P session makes on its own threads: StopAllWork and the release
    // cancel them, which wakes a blocked one and silences its failure.
    std::shared_ptr<RequestControl> BeginP2PSend();
    void EndP2PSend(const std::shared_ptr<RequestControl>& control);
    void CancelP2PSends();
    // A send of the session on its own thread through worker, with a request of its own.
    int RunP2PSend(int command, const std::string& packet, const std::optional<SockAddr>& friendAddress,
                   int (RoomNetWork::*worker)(RoomRequestParam&, RequestControl&));

    // The link whose P2P notice this thread is handing to the session, null otherwise.
    static thread_local LinkSession* t_p2pNoticeLink;

    MainNetWork* m_owner = nullptr;                       // set once, before any thread uses it
    std::atomic<NetCallback> F_RequestReciveBack{nullptr};

    mutable std::mutex m_settingsLock;
    RoomTimings m_timings;                                // guarded by m_settingsLock
    std::string m_p2pSessionText = kFirstPartySessionText;   // guarded by m_settingsLock

    mutable std::mutex m_identityLock;
    std::optional<SockAddr> m_KNSSrvAddr;                 // guarded by m_identityLock (as all up to m_knsNodeList)
    std::optional<SockAddr> p_KNSSrvAddr;
    std::optional<SockAddr> f_KNSSrvAddr;
    std::string m_sessionId;
    std::wstring m_userId;
    std::wstring m_loginUserId;
    std::wstring m_nickName;
    std::wstring m_roomId;
    std::vector<KnsNodeEntry> m_knsNodeList;

    std::atomic<int> m_devType{0};
    std::atomic<int> m_knsNodeId{0};
    std::atomic<int> m_actType{1};
    std::atomic<int> m_stateType{1};

    std::mutex m_accountLock;
    CUserID_PasswordImpl m_account;                       // guarded by m_accountLock

    // The login's exchanges (the main service's check, the ranking, the link set-up) run
    // on the state thread under this control; CancelLogIn, LogOut, StopAllWork and the
    // release cancel it, so none of them waits for a server that keeps silent.
    std::mutex m_loginControlLock;
    std::shared_ptr<RequestControl> m_loginControl;       // guarded by m_loginControlLock; null before the first login

    // Every StopAllWork moves it on; a login, link set-up or registration begun before
    // reports nothing afterwards.
    std::atomic<uint64_t> m_stopEpoch{0};
    std::atomic<bool> m_destroying{false};

    std::mutex m_linkSetupLock;                           // one link set-up at a time
    mutable std::mutex m_linkLock;
    std::shared_ptr<LinkSession> m_link;                  // guarded by m_linkLock; the current long link
    std::vector<std::shared_ptr<LinkSession>> m_retiredLinks;   // guarded by m_linkLock; readers may still run

    RequestThreads m_requestThreads;                      // cancelled by StopAllWork, joined by the release
    std::mutex m_p2pSendLock;
    std::vector<std::shared_ptr<RequestControl>> m_p2pSends;       // guarded by m_p2pSendLock

    // Made by the constructor; its threads call into this object, and the long link's
    // reader calls into it, so it goes after the readers and before any member.
    std::unique_ptr<P2PSession> m_p2p;

    std::atomic<int> m_loginState{LOGIN_STATE_NOTLINE};
    std::atomic<int> m_loginRequest{LOGIN_REQUEST_LOGOUT};
    karvo::Event m_wakeEvent{karvo::Event::Reset::Auto};
    karvo::Event m_stopEvent{karvo::Event::Reset::Manual};
    karvo::Event m_doneEvent{karvo::Event::Reset::Manual};
    karvo::WorkerThread m_stateThread;
};
