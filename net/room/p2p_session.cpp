// The P2P session's slots and request threads: port registration, peer addresses, P2P
// requests, the switch for sending, the song-ready request and the delay measurement.
#include "room/p2p_session.h"

#include <arpa/inet.h>

#include <chrono>
#include <climits>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "room/p2p_datagram.h"

namespace {

// The body of 1042, 3501 and 3502.
std::string P2PRequestPacket(int command, const P2PRoomIdentity& id, const std::wstring& myNickName,
                             const std::wstring& friendId, const std::wstring& friendNickName, int friendNodeId,
                             int optType) {
    // MYNODEID is the node the identity copy holds when the packet is built, so the body keeps it
    // even if the room moves to another node before the packet goes out.
    std::string body = RequestBody()
                           .AddText("SESSIONID", id.sessionId)
                           .AddInt("OPTTYPE", optType)
                           .AddTextW("MYID", id.userId)
                           .AddTextW("FRIENDID", friendId)
                           .AddTextW("MYNICKNAME", myNickName)
                           .AddTextW("FNICKNAME", friendNickName)
                           .AddInt("MYNODEID", id.knsNodeId)
                           .AddInt("FRIENDNODEID", friendNodeId)
                           .Dump();
    // The command goes into the packet as 16 bits; the three commands built here, 1042, 3501 and
    // 3502, fit.
    return BuildPacket(static_cast<uint16_t>(command), body);
}

// An IPv4 address of a notice's dotted text and port.
SockAddr NoticeAddress(const std::string& ip, int port) { return MakeSockAddr(ip, static_cast<uint16_t>(port)); }

}  // namespace

P2PSession::P2PSession(P2PRoomLink& room, P2PSessionSettings settings)
    : m_room(room), m_settings(std::move(settings)),
      m_stopEvent(std::make_shared<karvo::Event>(karvo::Event::Reset::Manual)) {
    // Both channels report through this lambda, which holds the session's this pointer, so the
    // channels must go before the session and its room link do.
    auto events = [this](void* data, int count, int event, int result) { m_room.Report(data, count, event, result); };
    // The settings parameter has been moved from by now; the channels must be built from
    // m_settings.
    m_videoNet = std::make_unique<P2PNetWork>(kP2PChannelVideo, kP2PVideoQueueLimit, events, m_settings.channel);
    m_audioNet = std::make_unique<P2PNetWork>(kP2PChannelAudio, kP2PAudioQueueLimit, events, m_settings.channel);
}

P2PSession::~P2PSession() {
    // Set before the threads are joined, so a callback that asks for another request during
    // shutdown gets -1 from StartThread instead of a new thread.
    m_closing = true;
    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        // Wakes a SetSendOrNot(1) that is still pausing on the caller's thread; the request
        // threads have stop events of their own and are ended by the join below.
        m_stopEvent->Set();
    }
    // The threads use this object and the room link: none may outlive them.
    m_threads.CancelAndJoin();
    // The channels go after the join because request bodies still read them, for example the audio
    // level in GetSingModel.
    m_videoNet.reset();
    m_audioNet.reset();
}

// ---------------------------------------------------------------- threads

int P2PSession::StartThread(const char* failureText, ThreadBody body) {
    // While closing, the refusal is silent: -1 comes back without the failure text being logged.
    if (m_closing) return -1;
    // The cancel action and the thread body share ownership of this event, so it stays valid for
    // whichever of the two runs last. Having one per thread lets a single request be cancelled
    // without waking the others.
    auto stop = std::make_shared<karvo::Event>(karvo::Event::Reset::Manual);
    if (m_threads.StartWithCancel([stop] { stop->Set(); }, [stop, body = std::move(body)] { body(*stop); }) != 0) {
        NetLog().Write(2, "%s", failureText);
        return -1;
    }
    return 0;
}

// Wait returns true once the event is set, hence the negation: true means the full time passed and
// the caller may go on. Callers must return on false, which is how a stopped request ends without
// sending.
bool P2PSession::Pause(karvo::Event& stop, int ms) { return !stop.Wait(ms); }

// The stamps are compared with each other and not with a calendar time, so a steady clock serves,
// and a change of the system time cannot distort a measured delay. A clock given in the settings
// must return milliseconds too.
int64_t P2PSession::NowMs() {
    if (m_settings.clockMs) return m_settings.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void P2PSession::StampRequest() {
    // The clock is read before the lock is taken, so waiting for the lock does not shift the
    // stamp. Both parts come from one reading: 12345 ms is stored as 12 s and 345 ms.
    int64_t now = NowMs();
    std::lock_guard<std::mutex> guard(m_delayLock);
    request_time_second = static_cast<int>(now / 1000);
    request_time_msecond = static_cast<int>(now % 1000);
}

void P2PSession::StampEcho() {
    int64_t now = NowMs();
    std::lock_guard<std::mutex> guard(m_delayLock);
    echo_time_second = static_cast<int>(now / 1000);
    echo_time_msecond = static_cast<int>(now % 1000);
}

void P2PSession::StopAllWork() {
    // Back to 0 so that a later P2P request waits for the UDP link again instead of relying on the
    // one that was just reset.
    udp_success_flag = 0;
    m_videoNet->Reset();
    m_audioNet->Reset();

    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        m_stopEvent->Set();
        // A manual-reset event stays set, so keeping the old one would end each later pause of
        // SetSendOrNot at once. Setting and replacing happen under one lock, so a pause picks up
        // either the event being set or the fresh one; a pauser holding the old event keeps it
        // alive through its shared pointer.
        m_stopEvent = std::make_shared<karvo::Event>(karvo::Event::Reset::Manual);
    }
    // Every wait ends at once; a thread still in a send after the stop wait (one wait for
    // all of them) finishes by itself and stays listed, so the destructor joins it. The
    // thread this is called on (from a callback of its own) is not waited for.
    m_threads.CancelAndWait(m_settings.threadStopWaitMs);
}

// ---------------------------------------------------------------- frames and channels

void P2PSession::P2PSendFrame(const void* data, int length, int kind, int type) {
    // Read once, before this frame is handed on, so the level report and the ping below decide on
    // the same count.
    const uint32_t audioCount = m_audioNet->SendCount();
    // At these three audio counts the callback gets level 0. The test comes before the type is
    // looked at, so a video frame passing while the audio count stands at 100 reports as well. The
    // data points to a local variable and is valid during the callback alone.
    if (audioCount == 100 || audioCount == 130 || audioCount == 160) {
        int level = 0;
        m_room.Report(&level, 4, EVENT_P2P_NET_LEVEL, 0);
    }
    if (type == kP2PChannelVideo) {
        m_videoNet->SendDataCallBac(data, length, kind);
    } else if (type == kP2PChannelAudio) {
        // A ping goes ahead of the audio frame at counts 0, 60, 120 and so on, and additionally at
        // 100, which is not a multiple of 60.
        if (audioCount % 60 == 0 || audioCount == 100) m_audioNet->SendPing();
        m_audioNet->SendDataCallBac(data, length, kind);
    }
}

int P2PSession::SetP2PRecvCallBack(P2PRecvCallBack callback, int type, int userData) {
    P2PNetWork* channel = type == kP2PChannelVideo ? m_videoNet.get()
                          : type == kP2PChannelAudio ? m_audioNet.get()
                                                     : nullptr;
    // An unknown type is handed back as the result and no callback is set.
    if (channel == nullptr) return type;
    channel->SetRecvCallBack(callback, userData);
    return static_cast<int>(reinterpret_cast<intptr_t>(channel));
}

// Shared by the first registration and its repetition: each channel gets the KNS address before it
// registers, and registers with a command of its own. The result is 0 whatever the channels do.
int P2PSession::StartHeartBeat(const SockAddr& kns, const std::wstring& sessionText) {
    // A channel without a receive callback gets no receive thread; the registration
    // then opens its socket.
    m_videoNet->SetKnsUdpAddr(kns);
    m_videoNet->StartRecv(m_settings.channel.videoPort);
    m_videoNet->StartUdpRegister(kCmdUdpRegisterVideo, sessionText);
    m_audioNet->SetKnsUdpAddr(kns);
    m_audioNet->StartRecv(m_settings.channel.audioPort);
    m_audioNet->StartUdpRegister(kCmdUdpRegisterAudio, sessionText);
    return 0;
}

int P2PSession::P2PHeartBeat(const std::string& knsIP, const uint16_t* knsPort, const std::wstring& sessionText) {
    if (knsPort == nullptr) return -1;
    SockAddr kns;
    ResolveSockAddr(knsIP, &kns, *knsPort);
    // Both zero and INADDR_NONE count as an unresolved address. The check stands before
    // SetKnsAddress, so a failed call leaves the room's previous address in place for
    // RepeatP2PHeartBeat.
    if (kns.sin_addr.s_addr == 0 || kns.sin_addr.s_addr == INADDR_NONE) return -1;
    NetLog().Write(4, "P2PHeartBeat knsip=%s, knsport=%d", knsIP.c_str(), *knsPort);
    m_room.SetKnsAddress(kns);
    return StartHeartBeat(kns, sessionText);
}

int P2PSession::RepeatP2PHeartBeat() {
    std::optional<SockAddr> kns = m_room.KnsAddress();
    // Without a known KNS address there is nowhere to register, so neither channel is touched.
    if (!kns) return -1;
    return StartHeartBeat(*kns, m_room.Identity().loginUserId);
}

int P2PSession::StartP2PAsFirst(const std::string& knsIP, int knsPort, const IpPortNotifyItem* item,
                                const std::string& sessionText) {
    // Unlike the heartbeat calls, this one starts receiving without registering the ports. The KNS
    // address, the peer addresses and the session id are all in place before the receivers start.
    SockAddr kns;
    ResolveSockAddr(knsIP, &kns, static_cast<uint16_t>(knsPort));
    m_room.SetKnsAddress(kns);
    SetP2PAddress(item);
    m_room.SetSessionId(sessionText);
    m_videoNet->StartRecv(m_settings.channel.videoPort);
    m_audioNet->StartRecv(m_settings.channel.audioPort);
    return 0;
}

int P2PSession::SetP2PAddress(const IpPortNotifyItem* item) {
    // A null item keeps the addresses the channels already have and still counts as success.
    if (item == nullptr) return 0;
    // Each channel takes four addresses in a fixed order: the peer's WAN and LAN, then our own WAN
    // and LAN. The IP texts are the same for both channels; just the ports differ.
    m_videoNet->SetPeerAddress(NoticeAddress(item->WANIP, item->WANVIDEOPORT),
                               NoticeAddress(item->LANIP, item->LANVIDEOPORT),
                               NoticeAddress(item->MYWANIP, item->MYWANVIDEOPORT),
                               NoticeAddress(item->MYLANIP, item->MYLANVIDEOPORT));
    m_audioNet->SetPeerAddress(NoticeAddress(item->WANIP, item->WANAUDIOPORT),
                               NoticeAddress(item->LANIP, item->LANAUDIO),
                               NoticeAddress(item->MYWANIP, item->MYWANAUDIOPORT),
                               NoticeAddress(item->MYLANIP, item->MYLANAUDIO));
    return 0;
}

// ---------------------------------------------------------------- P2P requests

int P2PSession::P2PRequest(const std::wstring& myNickName, const std::wstring& friendId,
                           const std::wstring& friendNickName, int friendNodeId, int optType) {
    // The packet is built on the caller's thread, so the request carries the identity as it was at
    // the call, even if the thread then waits many seconds for the UDP link.
    std::string packet = P2PRequestPacket(kCmdP2PRequest, m_room.Identity(), myNickName, friendId, friendNickName,
                                          friendNodeId, optType);
    return StartThread("P2Prequest Thread Open Fail,", [this, packet, friendNodeId](karvo::Event& stop) {
        P2PworkFun(kCmdP2PRequest, packet, friendNodeId, true, stop);
    });
}

int P2PSession::EchoP2PRequest(const std::wstring& myNickName, const std::wstring& friendId,
                               const std::wstring& friendNickName, int friendNodeId, int optType, int isSuccess) {
    P2PRoomIdentity id = m_room.Identity();
    // This body is not the one P2PRequestPacket builds: the sender's key is USERID instead of
    // MYID, ISSUCCESS is added and the two node ids are left out.
    std::string body = RequestBody()
                           .AddText("SESSIONID", id.sessionId)
                           .AddInt("OPTTYPE", optType)
                           .AddTextW("USERID", id.userId)
                           .AddTextW("FRIENDID", friendId)
                           .AddTextW("MYNICKNAME", myNickName)
                           .AddTextW("FNICKNAME", friendNickName)
                           .AddInt("ISSUCCESS", isSuccess)
                           .Dump();
    std::string packet = BuildPacket(kCmdEchoP2PRequest, body);
    // Only an answer with isSuccess 1 waits for the UDP link; any other value is sent without that
    // wait, since no link is about to be used.
    return StartThread("EchoP2Prequest Thread Open Fail,", [this, packet, friendNodeId, isSuccess](karvo::Event& stop) {
        P2PworkFun(kCmdEchoP2PRequest, packet, friendNodeId, isSuccess == 1, stop);
    });
}

int P2PSession::CancelP2PRequest(const std::wstring& myNickName, const std::wstring& friendId,
                                 const std::wstring& friendNickName, int friendNodeId, int optType) {
    return RouteByNode(kCmdCancelP2PRequest,
                       P2PRequestPacket(kCmdCancelP2PRequest, m_room.Identity(), myNickName, friendId,
                                        friendNickName, friendNodeId, optType),
                       friendNodeId, "P2Prequest Thread Open Fail,");
}

int P2PSession::FinishP2PNotify(const std::wstring& myNickName, const std::wstring& friendId,
                                const std::wstring& friendNickName, int friendNodeId, int optType) {
    return RouteByNode(kCmdFinishP2PNotify,
                       P2PRequestPacket(kCmdFinishP2PNotify, m_room.Identity(), myNickName, friendId,
                                        friendNickName, friendNodeId, optType),
                       friendNodeId, "P2Prequest Thread Open Fail,");
}

// Sends over the long link when both sides share a KNS node, otherwise to the friend's KNS server.
// A missing node id is reported through the callback while the call itself returns 0; -1 means
// that no thread could be started.
int P2PSession::RouteByNode(int command, std::string packet, int friendNodeId, const char* failureText) {
    const int ownNodeId = m_room.Identity().knsNodeId;
    if (ownNodeId <= 0 || friendNodeId <= 0) {
        m_room.Report(nullptr, 0, command, kResultNetworkFailed);
        return 0;
    }
    if (ownNodeId == friendNodeId) return SendOwnServerOnThread(command, std::move(packet), failureText);
    // The server is chosen on the caller's thread and its address copied into the request, so a
    // later choice for another friend does not redirect this packet.
    std::optional<SockAddr> server = m_room.ChooseFriendServer(friendNodeId);
    return StartThread(failureText, [this, command, packet = std::move(packet), server](karvo::Event& stop) {
        // A wait of 0 ms just polls the event. It is the last chance to drop a cancelled request,
        // because a send that has begun is not interrupted.
        if (stop.Wait(0)) return;
        m_room.SendToFriendServer(command, packet, server);
    });
}

int P2PSession::SendOwnServerOnThread(int command, std::string packet, const char* failureText, bool stampRequest) {
    return StartThread(failureText, [this, command, packet = std::move(packet), stampRequest](karvo::Event& stop) {
        if (stop.Wait(0)) return;
        // Stamped on the request thread right before sending, so the time needed to start the
        // thread does not count as network delay. Being after the stop check, a cancelled request
        // leaves the earlier stamp untouched.
        if (stampRequest) StampRequest();
        m_room.SendOnLongLink(command, packet);
    });
}

void P2PSession::P2PworkFun(int command, const std::string& packet, int friendNodeId, bool wait,
                            karvo::Event& stop) {
    // The flag is tested before each pause, so a link that is already up costs no wait. With the
    // defaults the limit is 20 pauses of 1000 ms, about 20 seconds. A stop during a pause drops
    // the request unsent and unreported.
    if (wait) {
        // The peer must be reachable over UDP before it is asked; after the waits the
        // request goes all the same.
        for (int round = 0; round < m_settings.udpSuccessWaits && udp_success_flag != 2; ++round)
            if (!Pause(stop, m_settings.udpSuccessPauseMs)) return;
        NetLog().Write(4, "peer p2p request or echo success\n");
    }
    if (stop.Wait(0)) return;
    // The own node is read after the wait, so the route follows the node the room is on now and
    // not the one at the time of the call.
    const int ownNodeId = m_room.Identity().knsNodeId;
    if (ownNodeId <= 0 || friendNodeId <= 0) {
        m_room.Report(nullptr, 0, command, kResultNetworkFailed);
        if (stop.Wait(0)) return;   // stopped while the caller's callback ran
    }
    if (ownNodeId == friendNodeId) {
        m_room.SendOnLongLink(command, packet);
        return;
    }
    m_room.SendToFriendServer(command, packet, m_room.ChooseFriendServer(friendNodeId));
}

// ---------------------------------------------------------------- sending on and off, song ready

int P2PSession::SetSendOrNot(int flag) {
    // The totals are cleared before sending is switched, so the average behind the sing model is
    // not mixed with levels of an earlier song.
    m_audioNet->ClearLevelTotals();
    m_audioNet->SetSendEnabled(flag);
    NetLog().Write(4, "SetSendOrNot,flag:%d", flag);
    // Any flag but 1 goes to the audio channel alone; the video channel and the ready flag stay as
    // they are, and the call returns at once.
    if (flag != 1) return flag;

    m_videoNet->ClearLevelTotals();
    m_videoNet->SetSendEnabled(1);
    // While this is 0, GetSingModel answers 2 without looking at the level, and the song-ready
    // request holds back.
    m_readyFlag = 0;
    std::shared_ptr<karvo::Event> stop;
    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        // Copied under the lock but waited on outside it: StopAllWork needs the same lock to set
        // the event, so pausing with it held would make the stop wait for the pauses.
        stop = m_stopEvent;
    }
    // The first seconds of sending fill the level totals the sing model is chosen from.
    for (int pause = 1; pause <= m_settings.sendOnPauses; ++pause) {
        NetLog().Write(4, "waiting.........................%d\n", pause);
        // The pauses run on the caller's thread, by default 4 times 1000 ms. When stopped, the
        // ready flag stays 0, since the level totals are incomplete.
        if (!Pause(*stop, m_settings.sendOnPauseMs)) return flag;
    }
    m_readyFlag = 1;
    return flag;
}

int P2PSession::SingModelFromLevel(int level) {
    // The level thresholds by example: 0 gives -1, 3 gives 1 and 4 gives 2.
    if (level <= 0) return -1;
    if (level <= 3) return 1;
    return 2;
}

int P2PSession::GetSingModel() {
    int model = 2;
    if (m_readyFlag == 1) {
        int level = m_audioNet->GetAverageLevel();
        NetLog().Write(4, "level:%d\n", level);
        // A ready session whose average level is 0 yields -1, and that value goes out as SINGMODEL
        // like any other.
        model = SingModelFromLevel(level);
    }
    NetLog().Write(4, "GetSingModel,sing_model:%d", model);
    return model;
}

int P2PSession::IntelSongReadyNotifyPeer(int songSequence) {
    return StartThread("IntelSongReadyNotifyPeer Thread Open Fail,", [this, songSequence](karvo::Event& stop) {
        IntelSongReadyNotifyPeerFun(songSequence, stop);
    });
}

void P2PSession::IntelSongReadyNotifyPeerFun(int songSequence, karvo::Event& stop) {
    // Unlike in the other requests, the identity is taken on the request thread, but still before
    // the wait, so the session and room are those at its start.
    P2PRoomIdentity id = m_room.Identity();
    RequestBody body;
    body.AddText("SESSIONID", id.sessionId).AddTextW("ROOMID", id.roomId).AddInt("ID", songSequence);
    // By default this allows 10 seconds, longer than the 4 seconds SetSendOrNot(1) holds the flag
    // down. If the flag is still 0 afterwards, the request goes out all the same, with model 2.
    for (int round = 1; round <= m_settings.readyWaits && m_readyFlag == 0; ++round) {
        NetLog().Write(4, "peer waiting_stop.........................%d\n", round);
        if (!Pause(stop, m_settings.readyPauseMs)) return;
    }
    // Added after the wait because the model depends on the ready flag and on the level totals
    // gathered meanwhile.
    body.AddInt("SINGMODEL", GetSingModel());
    NetLog().Write(4, "IntelSongReadyNotifyPeerFun,KnsSocketWorkFun\n");
    if (stop.Wait(0)) return;
    m_room.SendOnLongLink(kCmdSongReadyNotifyPeer, BuildPacket(kCmdSongReadyNotifyPeer, body.Dump()));
}

// ---------------------------------------------------------------- delay measurement

int P2PSession::PeerToPeerTimeRequest() {
    P2PRoomIdentity id = m_room.Identity();
    std::string body = RequestBody().AddText("SESSIONID", id.sessionId).AddTextW("ROOMID", id.roomId).Dump();
    // The final argument asks for the request stamp, the starting point of the round trip that
    // PeerToPeerDelayFun evaluates.
    return SendOwnServerOnThread(kCmdPeerToPeerTimeRequest, BuildPacket(kCmdPeerToPeerTimeRequest, body),
                                 "PeerToPeerTimeRequest Thread Open Fail,", true);
}

int P2PSession::EchoPeerToPeerTime(const std::wstring& roomId) {
    // The room id comes from the caller, while the session id is our own.
    std::string body = RequestBody().AddText("SESSIONID", m_room.Identity().sessionId).AddTextW("ROOMID", roomId).Dump();
    return SendOwnServerOnThread(kCmdPeerToPeerTimeEcho, BuildPacket(kCmdPeerToPeerTimeEcho, body),
                                 "EchoPeerToPeerTime Thread Open Fail,");
}

int P2PSession::IntelSongReadyNotifyPlay(int songSequence) {
    P2PRoomIdentity id = m_room.Identity();
    std::string body = RequestBody()
                           .AddText("SESSIONID", id.sessionId)
                           .AddTextW("ROOMID", id.roomId)
                           .AddInt("ID", songSequence)
                           .Dump();
    return SendOwnServerOnThread(kCmdSongReadyNotifyPlay, BuildPacket(kCmdSongReadyNotifyPlay, body),
                                 "IntelSongReadyNotifyPlay Thread Open Fail,");
}

// The seconds and milliseconds are subtracted separately and then combined, so a smaller
// millisecond part in the echo is no special case: from 10 s 900 ms to 12 s 101 ms is 2000 - 799 =
// 1201 ms, and half of it is 600. An echo stamp older than the request gives a negative half,
// which NetDelayMs has to absorb.
int P2PSession::HalfDelay(int requestSecond, int requestMsecond, int echoSecond, int echoMsecond) {
    // Wide enough for any stamps; the shift rounds down as the system's always did.
    int64_t roundTrip = (static_cast<int64_t>(echoSecond) - requestSecond) * 1000 +
                        (static_cast<int64_t>(echoMsecond) - requestMsecond);
    int64_t half = roundTrip >> 1;
    // Stamps far apart would not fit an int: 5,000,000 seconds are 5,000,000,000 ms, and half of
    // that is above INT_MAX, so the result is clamped instead of wrapping.
    if (half > INT_MAX) return INT_MAX;
    if (half < INT_MIN) return INT_MIN;
    return static_cast<int>(half);
}

int P2PSession::NetDelayMs(int halfDelay1, int halfDelay2) {
    // Added in 64 bits, as two clamped halves of INT_MAX would overflow an int. Halves of 120 and
    // 81 give 201 >> 1 = 100 ms; a mean of 999 is kept, while 1000 turns into 500.
    int64_t netDelay = (static_cast<int64_t>(halfDelay1) + halfDelay2) >> 1;
    if (netDelay >= 1000) return 500;
    if (netDelay <= 0) return 35;
    return static_cast<int>(netDelay);
}

int P2PSession::StartPeerToPeerDelay() {
    return StartThread("PeerToPeerDelayFun Thread Open Fail,",
                       [this](karvo::Event& stop) { PeerToPeerDelayFun(stop); });
}

void P2PSession::PeerToPeerDelayFun(karvo::Event& stop) {
    int halfDelay2;
    {
        std::lock_guard<std::mutex> guard(m_delayLock);
        // All four stamps are read under one lock, so a request or echo stamped at the same moment
        // cannot mix the seconds of one reading with the milliseconds of another.
        halfDelay2 = HalfDelay(request_time_second, request_time_msecond, echo_time_second, echo_time_msecond);
    }
    const int netDelay = NetDelayMs(m_halfDelay1, halfDelay2);
    NetLog().Write(4, "net and local_delay:%d\n", netDelay);
    // The wait delays the start of the song by the estimated network delay, for example 100 ms for
    // halves of 80 and 120. If stopped here, none of the three events below is reported.
    if (!Pause(stop, netDelay)) return;

    // The order matters to the callback: the sing model and the network level arrive before
    // EVENT_SING_START, so both are known when the song begins.
    m_room.Report(nullptr, 0, EVENT_SING_MODEL, sing_model);
    NetLog().Write(4, "notify sing\n");
    int level = m_audioNet->AverageLevel();
    m_room.Report(&level, 4, EVENT_P2P_NET_LEVEL, 0);
    NetLog().Write(4, "P2PNetStateLevel:%d\n", level);
    // Read after the wait, so a sequence number set in the meantime is the one announced. The
    // local copy gives the callback a plain int to point at, valid until it returns.
    int songSequence = m_songSeq;
    m_room.Report(&songSequence, 0, EVENT_SING_START, 0);
    NetLog().Write(4, "\nnotify sing,songseq:%d\n", songSequence);
}
