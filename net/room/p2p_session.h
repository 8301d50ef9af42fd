// The P2P session of the room client: its two channels, the registration of their ports,
// the peers' addresses, the P2P requests through the KNS server, the handlers of the P2P
// notices, the sing model and the delay measurement that starts a song on both sides.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/request_threads.h"
#include "karvo/event.h"
#include "karvonet/p2p_records.h"
#include "room/p2p_net_work.h"
#include "room/p2p_room_link.h"

// The session text StartP2PAsFirst gives the room client when the caller names none.
inline constexpr const char* kFirstPartySessionText = "S'cFS.7";

// Commands of the P2P set-up and song synchronisation family.
constexpr int kCmdP2PAudioRequest = 1008;
constexpr int kCmdP2PVideoRequest = 1010;
constexpr int kCmdEchoP2PAudioRequest = 1036;
constexpr int kCmdEchoP2PAudioNotify = 1037;
constexpr int kCmdEchoP2PVideoRequest = 1038;
constexpr int kCmdEchoP2PVideoNotify = 1039;
constexpr int kCmdP2PRequest = 1042;
constexpr int kCmdEchoP2PRequest = 1043;
constexpr int kCmdIpPortNotify = 1044;
constexpr int kCmdCancelP2PRequest = 3501;
constexpr int kCmdFinishP2PNotify = 3502;
constexpr int kCmdPeerToPeerTimeRequest = 3511;
constexpr int kCmdPeerToPeerTimeEcho = 3512;
constexpr int kCmdSongReadyNotifyPeer = 3513;
constexpr int kCmdSongReadyNotifyPlay = 3514;
constexpr int kCmdNotifyUdpSuccess = 3515;

// Room callback events of this family besides the commands (EVENT_P2P_NET_LEVEL is the
// channels').
constexpr int EVENT_SING_START = 50001;   // data: pointer to the int song sequence, size 0
constexpr int EVENT_SING_MODEL = 50002;   // no data; result: the sing model

// What a test shortens; the defaults are the system's.
struct P2PSessionSettings {
    P2PChannelSettings channel;          // its ports are the ones the channels bind
    int udpSuccessWaits = 20;            // a P2P request waits for the UDP link ...
    int udpSuccessPauseMs = 1000;        // ... this long each time
    int sendOnPauses = 4;                // SetSendOrNot(1) holds the ready flag down ...
    int sendOnPauseMs = 1000;            // ... for this many pauses of this length
    int readyWaits = 10;                 // the song-ready request waits for the ready flag ...
    int readyPauseMs = 1000;             // ... this long each time
    int threadStopWaitMs = 1000;         // StopAllWork's wait per request thread
    std::function<int64_t()> clockMs;    // the delay time stamps; a steady clock when empty
};

class P2PSession {
public:
    explicit P2PSession(P2PRoomLink& room, P2PSessionSettings settings = {});
    // Ends every thread of the session and both channels; the room link must still work.
    ~P2PSession();
    P2PSession(const P2PSession&) = delete;
    P2PSession& operator=(const P2PSession&) = delete;

    P2PNetWork& Video() { return *m_videoNet; }   // m_videoNet
    P2PNetWork& Audio() { return *m_audioNet; }   // m_audioNet

    // ---- slots of CRoomInterface, as the room client forwards them
    // The body of P2PSendFrame: type 1 video, 2 audio, anything else nothing.
    void P2PSendFrame(const void* data, int length, int kind, int type);
    int SetP2PRecvCallBack(P2PRecvCallBack callback, int type, int userData);
    int P2PHeartBeat(const std::string& knsIP, const uint16_t* knsPort, const std::wstring& sessionText);
    int RepeatP2PHeartBeat();
    int StartP2PAsFirst(const std::string& knsIP, int knsPort, const IpPortNotifyItem* item,
                        const std::string& sessionText = kFirstPartySessionText);
    int SetP2PAddress(const IpPortNotifyItem* item);
    int P2PRequest(const std::wstring& myNickName, const std::wstring& friendId, const std::wstring& friendNickName,
                   int friendNodeId, int optType);
    int EchoP2PRequest(const std::wstring& myNickName, const std::wstring& friendId,
                       const std::wstring& friendNickName, int friendNodeId, int optType, int isSuccess);
    int CancelP2PRequest(const std::wstring& myNickName, const std::wstring& friendId,
                         const std::wstring& friendNickName, int friendNodeId, int optType);
    int FinishP2PNotify(const std::wstring& myNickName, const std::wstring& friendId,
                        const std::wstring& friendNickName, int friendNodeId, int optType);
    int SetSendOrNot(int flag);
    int IntelSongReadyNotifyPeer(int songSequence);
    int PeerToPeerTimeRequest();

    // StopAllWork's share: the UDP link flag to 0, both channels reset, and the session's
    // request threads ended (each waited for up to the stop wait; one blocked in a send
    // finishes by itself and is joined when the session goes).
    void StopAllWork();

    // The handlers of the P2P notices of the long link (1008, 1010, 1036 to 1039, 1042
    // to 1044, 3501, 3502, 3511, 3512, 3515); false for any other command.
    bool DispatchNotice(int command, int result, const char* body, size_t length);

    // ---- song synchronisation state the room's song notices share
    int UdpSuccessFlag() const { return udp_success_flag; }
    int SingModel() const { return sing_model; }
    void SetSingModel(int model) { sing_model = model; }
    int SongSeq() const { return m_songSeq; }
    void SetSongSeq(int sequence) { m_songSeq = sequence; }
    int ReadyFlag() const { return m_readyFlag; }
    int DelayStep() const { return m_delayStep; }

    // -1 for level 0, 1 for levels 1 to 3, 2 from 4 up.
    static int SingModelFromLevel(int level);
    // From the audio channel's average level once the ready flag is up, else 2.
    int GetSingModel();
    // Half of a round trip in ms from its stamps (seconds and milliseconds), rounded down.
    static int HalfDelay(int requestSecond, int requestMsecond, int echoSecond, int echoMsecond);
    // The wait before the song starts: the mean of two half delays, 500 from 1000 up and
    // 35 at 0 and below.
    static int NetDelayMs(int halfDelay1, int halfDelay2);

private:
    using ThreadBody = std::function<void(karvo::Event& stop)>;

    // Starts a request thread; -1 (and the failure text logged) when none started.
    int StartThread(const char* failureText, ThreadBody body);
    static bool Pause(karvo::Event& stop, int ms);   // false when stopped
    int64_t NowMs();
    void StampRequest();
    void StampEcho();
    int SendOwnServerOnThread(int command, std::string packet, const char* failureText, bool stampRequest = false);
    int RouteByNode(int command, std::string packet, int friendNodeId, const char* failureText);
    void P2PworkFun(int command, const std::string& packet, int friendNodeId, bool wait, karvo::Event& stop);
    void IntelSongReadyNotifyPeerFun(int songSequence, karvo::Event& stop);
    void PeerToPeerDelayFun(karvo::Event& stop);
    int IntelSongReadyNotifyPlay(int songSequence);
    int EchoPeerToPeerTime(const std::wstring& roomId);
    int StartPeerToPeerDelay();
    int StartHeartBeat(const SockAddr& kns, const std::wstring& sessionText);

    // Handlers (p2p_notices.cpp).
    void RecvIpPortNotify(int result, const char* body, size_t length);
    void RecvEchoP2PAudioRequest(int result, const char* body, size_t length);
    void RecvPeerToPeerTimeRequest(int result, const char* body, size_t length);
    void RecvPeerToPeerTimeEcho(int result, const char* body, size_t length);
    void RecvNotifyUDPSuccess(int result);

    P2PRoomLink& m_room;
    const P2PSessionSettings m_settings;
    std::unique_ptr<P2PNetWork> m_videoNet;
    std::unique_ptr<P2PNetWork> m_audioNet;

    std::atomic<int> udp_success_flag{0};   // 0, 1 after the first 3515, 2 when the link is up
    std::atomic<int> m_songSeq{0};
    std::atomic<int> sing_model{0};
    std::atomic<int> m_readyFlag{0};
    std::atomic<int> m_delayStep{0};        // 1 and 2 alternately at each 3512
    std::atomic<int> m_halfDelay1{0};       // ms

    std::mutex m_delayLock;
    int request_time_second = 0;            // guarded by m_delayLock
    int request_time_msecond = 0;           // guarded by m_delayLock
    int echo_time_second = 0;               // guarded by m_delayLock
    int echo_time_msecond = 0;              // guarded by m_delayLock

    std::mutex m_stopLock;
    // Set by StopAllWork and the destructor, which ends a pause of the sending switch begun
    // before; later pauses get a new one. Each request thread has a stop event of its own,
    // set when its record is cancelled.
    std::shared_ptr<karvo::Event> m_stopEvent;   // guarded by m_stopLock
    std::atomic<bool> m_closing{false};          // set once, by the destructor
    RequestThreads m_threads;                    // last: its threads use every member above
};
