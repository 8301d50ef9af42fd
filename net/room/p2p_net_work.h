// One peer-to-peer channel (video or audio): a UDP port registered with the KNS server,
// frames sent to the peer in 560-byte fragments, and received datagrams queued, filtered,
// reassembled and delivered on a dispatch thread, with pings giving the link level.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base_sock.h"
#include "core/frame_assembler.h"
#include "core/windows_thread.h"
#include "karvo/worker_thread.h"
#include "karvonet/p2p_records.h"
#include "room/p2p_message_queue.h"

// Channel types, also the type argument of the frame functions.
inline constexpr int kP2PChannelVideo = 1;
inline constexpr int kP2PChannelAudio = 2;
inline constexpr int kP2PVideoQueueLimit = 200;
inline constexpr int kP2PAudioQueueLimit = 6000;

// The room callback's event for a link level (data: pointer to an int level, size 4).
inline constexpr int EVENT_P2P_NET_LEVEL = 50000;

// What a test shortens or moves; the defaults are the system's.
struct P2PChannelSettings {
    int registrationIntervalMs = 7000;
    int queueWaitMs = CMessageDequeue::kDefaultWaitMs;
    int idlePauseMs = 100;                 // the dispatch thread's pause after an empty wait
    uint16_t videoPort = 24801;            // first port the video channel binds (command 1014)
    uint16_t audioPort = 25801;            // ... the audio channel (command 1015)
};

class P2PNetWork {
public:
    // Send-address states (sendflag). Only INIT_VALUE changes behaviour: nothing is sent.
    static constexpr int INIT_VALUE = 10000;
    static constexpr int kSendFlagLan = 10001;          // sending to the peer's LAN address
    static constexpr int kSendFlagLanSilent = 10002;    // ... one period without a datagram
    static constexpr int kSendFlagLanHeard = 10003;     // a datagram came while at 10001
    static constexpr int kSendFlagWan = 11001;          // sending to the peer's WAN address
    static constexpr int kSendFlagWanSilent = 11002;
    static constexpr int kSendFlagWanHeard = 11003;
    static constexpr int kSendFlagNoPeer = 12000;       // nothing heard after the WAN periods

    static constexpr int kSlotCount = 16;
    static constexpr int kSingleSequenceRing = 20;
    static constexpr int kFragmentRing = 16;
    static constexpr int kRecvBufferBytes = 10 * 1024 * 1024;
    static constexpr uint32_t kFirstSendCount = 100;

    // Receives the level events: (data, count, event, result), as the room callback does.
    using EventSink = std::function<void(void* data, int count, int event, int result)>;

    P2PNetWork(int channelType, int queueLimit, EventSink events, P2PChannelSettings settings = {});
    ~P2PNetWork();
    P2PNetWork(const P2PNetWork&) = delete;
    P2PNetWork& operator=(const P2PNetWork&) = delete;

    int ChannelType() const { return m_channelType; }

    // Frames are delivered only while both are non-zero.
    void SetRecvCallBack(P2PRecvCallBack callback, int userData);
    // Opens the socket on the port or the next one up that binds, and starts receiving.
    // -1 without a receive callback or when no port binds.
    int StartRecv(uint16_t port);
    // Opens the socket if needed, builds the registration datagram once, and (re)starts
    // sending it to the KNS address every registration period, the first time at once.
    // -1 when the thread did not start.
    int StartUdpRegister(uint16_t command, const std::wstring& sessionText);
    void SetKnsUdpAddr(const SockAddr& address);
    // Sends to the peer's LAN address when both sides have the same public IP, else to
    // its WAN address.
    void SetPeerAddress(const SockAddr& peerWan, const SockAddr& peerLan, const SockAddr& localWan,
                        const SockAddr& localLan);
    void SetSendAddrState(int state);

    // One frame to the send address, fragmented; frames above 30,000 bytes are refused.
    void SendFrame(int kind, const void* data, int length);
    // The caller's frame: nothing while sending is off or no peer address is set.
    void SendDataCallBac(const void* data, int length, int kind);
    void SendPing();

    // The level of a half round trip in ms (5 best, 0 lost) without side effects.
    static int DelayLevel(int halfRoundTripMs);
    // DelayLevel, recorded as the last level and added to the totals.
    int LevelFromDelay(int halfRoundTripMs);
    // The average level since the last call (the last level when none came); clears the
    // totals.
    int GetAverageLevel();

    // Closes the socket, ends registration and receiving, forgets the addresses; the
    // dispatch thread, the queue, the slots and the duplicate filters stay.
    void Reset();

    // Channel state the room's notices change.
    void ClearLevelTotals();
    void SetSendEnabled(int flag);
    int SendEnabled();
    uint32_t SendCount();
    void SetSendCount(uint32_t count);
    void SetLastLevel(int level);
    int AverageLevel();         // the last result of GetAverageLevel
    int SendFlag();
    std::optional<SockAddr> SendAddress();
    uint16_t LocalPort();       // 0 while there is no socket
    std::string RegistrationPacket();

    // The receiving side one datagram at a time, as the receive and dispatch threads run
    // it; public so the fuzz target and tests can drive it without a socket. The receive
    // thread adopts the source of a well-formed datagram from the peer's known IP as the
    // send address; ProcessDatagram runs on the dispatch thread only.
    void NoteDatagramSource(bool wellFormed, const SockAddr& from);
    void ProcessDatagram(uint8_t* data, int received, int capacity, const SockAddr& from);

private:
    static void RecvFun(void* channel);
    static void HeartBeatFun(void* channel);
    void Receive();
    void HeartBeat();
    void DispatchLoop();
    void DispatchFun();
    void StartDispatchThread();
    void OnControl(int kind, uint8_t* payload, int length, bool fromPeer);
    void ProcessFragment(uint8_t* data, int received, int capacity);
    FrameAssembler& FindSlot(uint32_t sequence);
    void Deliver(const uint8_t* frame, int length, int kind);
    // Opens a datagram socket bound to firstPort or the next port up that binds.
    std::shared_ptr<BaseSock> OpenSocket(uint16_t firstPort);
    std::shared_ptr<BaseSock> Socket();
    bool IsFromPeerLocked(const SockAddr& from) const;   // m_stateLock held

    const int m_channelType;
    const P2PChannelSettings m_settings;
    const EventSink m_events;

    // The state senders, the receive, dispatch and registration threads and the room's
    // notices share.
    std::mutex m_stateLock;
    int m_lastLevel = 5;                      // guarded by m_stateLock
    int m_sendEnabled = 1;                    // guarded by m_stateLock
    int averagelevel = 0;                     // guarded by m_stateLock
    std::optional<SockAddr> SendAddr;         // guarded by m_stateLock
    uint32_t m_sendCount = kFirstSendCount;   // guarded by m_stateLock
    std::optional<SockAddr> m_knsUdpAddr;     // guarded by m_stateLock
    std::optional<SockAddr> PeerWANAddr;      // guarded by m_stateLock
    std::optional<SockAddr> PeerLANAddr;      // guarded by m_stateLock
    std::optional<SockAddr> LocalWanAddr;     // guarded by m_stateLock
    std::optional<SockAddr> LocalLANAddr;     // guarded by m_stateLock
    std::shared_ptr<BaseSock> m_socket;       // guarded by m_stateLock; users take a copy
    std::string m_regPacket;                  // guarded by m_stateLock; empty until built
    uint16_t m_localPort = 0;                 // guarded by m_stateLock
    int sendflag = INIT_VALUE;                // guarded by m_stateLock
    int64_t m_lastPingTime = 0;               // guarded by m_stateLock; ns of the steady clock
    int net_level_total = 0;                  // guarded by m_stateLock
    int net_level_count = 0;                  // guarded by m_stateLock
    P2PRecvCallBack F_P2PRecvCallBack = nullptr;   // guarded by m_stateLock
    int m_recvUserData = 0;                   // guarded by m_stateLock

    std::atomic<bool> m_stopped{false};       // set by Reset, cleared by StartRecv
    std::atomic<bool> m_closing{false};       // set once, by the destructor
    CMessageDequeue m_recvbuf;

    // Starting and stopping the receive and registration threads, from callers' threads.
    std::mutex m_controlLock;
    std::unique_ptr<WindowsThread> m_heartThread;   // guarded by m_controlLock
    std::unique_ptr<WindowsThread> m_recvThread;    // guarded by m_controlLock

    // Started by the receive thread at the first datagram, joined by the destructor.
    std::mutex m_dispatchLock;
    karvo::WorkerThread m_dispatchThread;     // guarded by m_dispatchLock
    bool m_dispatchStarted = false;           // guarded by m_dispatchLock

    // Used only by the dispatch thread.
    std::array<FrameAssembler, kSlotCount> m_slots;
    std::array<uint32_t, kSingleSequenceRing> m_singleSequences{};
    int m_singleSequenceIndex = 0;
    std::array<int, kFragmentRing> m_fragmentNumbers{};   // index + 1; 0 = empty
    int m_fragmentIndex = 0;
    uint32_t m_fragmentSequence = 0;
};
