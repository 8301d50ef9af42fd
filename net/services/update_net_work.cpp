// Construction, the exchange helpers and the version requests of the update service.
#include "services/update_net_work.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>

#include "core/config_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/request_worker.h"
#include "services/song_net_work_bodies.h"
#include "services/update_packets.h"
#include "services/update_version_replies.h"

namespace {

// Connects to the update server and runs exchanges of one request and one reply, here for the
// version requests. An asynchronous call builds its packet on the caller's thread; SocketWorkFun
// then connects, sends and receives on a request thread and gives the reply to a handler, which
// ends in the callback. The synchronous way goes through SynSocketWorkFun and returns its result
// instead. Both depend on the address and time-outs read at construction. The callback must be set
// before SocketWorkFun runs, or the request ends with a log line.
constexpr int kSetUpSendTimeOutSeconds = 20;

std::string SoftVersionBody(int devType, const std::wstring& ver) {
    return RequestBody().AddInt("DEVTYPE", devType).AddTextW("VER", ver).Dump();
}

}  // namespace

UpdateNetWork::UpdateNetWork() {
    InitWinsock();
    ConfigFile config;
    // Without a configuration the address stays empty and the time-outs 0; requests then end
    // before a socket is opened.
    if (LoadServiceConfig(config)) {
        m_SUSSrvAddr = ReadServerAddress(config, "SUS", false);
        m_recvTimeOut = ReadTimeOutSeconds(config, "s_recv_time_out");
        m_connectTimeOut = ReadTimeOutSeconds(config, "s_connect_time_out");
    }
    if (m_SUSSrvAddr)
        std::printf("m_SUSSrvAddr:IP=%s, Port=%d\n", SockAddrIPText(*m_SUSSrvAddr).c_str(), ntohs(m_SUSSrvAddr->sin_port));
    std::printf("S_connect_time_out:%ds\n", m_connectTimeOut);
    std::printf("S_recv_time_out:%ds\n", m_recvTimeOut);
}

UpdateNetWork::~UpdateNetWork() {
    // The request threads use this object and its m_socket, so they have to end before anything is
    // torn down.
    m_workers.CancelAndJoin();
    std::lock_guard<std::mutex> guard(m_fileDownloadLock);
    m_socket.Close();
}

void UpdateNetWork::SetCallBackFunc(NetCallback callback) { m_callback = callback; }

void UpdateNetWork::CallBack(void* data, int count, int event, int result) const {
    // Loaded once, so that a SetCallBackFunc(nullptr) on another thread cannot fall between the
    // test and the call.
    if (NetCallback callback = m_callback.load()) callback(data, count, event, result);
}

// The download loops report through here, so a cancelled request falls silent without a test of
// its own at every exit.
void UpdateNetWork::Report(RequestControl& control, void* data, int count, int event, int result) const {
    if (!control.Cancelled()) CallBack(data, count, event, result);
}

bool UpdateNetWork::ConnectToServer(BaseSock& sock) const {
    // A configuration without "SUSSrv_ip" gives address 0, which Linux would take for
    // this host; it names no server.
    if (!m_SUSSrvAddr || m_SUSSrvAddr->sin_addr.s_addr == htonl(INADDR_ANY) || !sock.CreateStream()) return false;
    sock.SetSendTimeOut(kSetUpSendTimeOutSeconds);
    // The connect time-out bounds the connect as the socket's send time-out.
    sock.SetSendTimeOut(m_connectTimeOut);
    // The connect time-out stays on the socket as the limit for the sends that follow.
    if (!sock.Connect(&*m_SUSSrvAddr)) return false;
    sock.SetRecvTimeOut(m_recvTimeOut);
    return true;
}

// ---------------------------------------------------------------- version requests

int UpdateNetWork::GetSceneVersion(int downType, int sceneId, int fileExt) {
    std::string packet = BuildPacket(kCmdSceneVersion, SceneVersionBody(m_sessionID, downType, sceneId, fileExt));
    int started = m_workers.Start([this, packet = std::move(packet)](RequestControl& control) {
        SocketWorkFun(packet, kCmdSceneVersion, &RecvUpdateNetWork::RecvSceneVersion, control);
    });
    if (started != 0) NetLog().Write(1, "GetSceneVersion Thread Open Fail,");
    return started;
}

int UpdateNetWork::GetSoftVersion(int devType, std::wstring ver) {
    std::string packet = BuildPacket(kCmdSoftVersion, SoftVersionBody(devType, ver));
    int started = m_workers.Start([this, packet = std::move(packet)](RequestControl& control) {
        // The request goes out as 5607, but the callback sees event 5608.
        SocketWorkFun(packet, kEventSoftVersion, &RecvUpdateNetWork::RecvSoftVersion, control);
    });
    if (started != 0) NetLog().Write(1, "GetSoftVersion Thread Open Fail,");
    return started;
}

void UpdateNetWork::SocketWorkFun(const std::string& packet, int event, UpdateReplyHandler handler,
                                  RequestControl& control) {
    KARVO_LOG_ENTER("UpdateNetWork::SocketWorkFun");
    if (!m_callback.load() || !m_SUSSrvAddr) {
        NetLog().Write(1, "F_CallBackFunc=NULL");
        return;
    }
    BaseSock sock;
    control.SetActiveSocket(&sock);
    CMD_HEADER_T header;
    std::string body;
    errno = 0;
    const int length = static_cast<int>(packet.size());
    const bool exchanged = ConnectToServer(sock) && sock.Send(packet.data(), length) == length &&
                           RecvReply(sock, header, body, kReplyBodyCap);
    // Read before Close, which may overwrite it.
    const int error = karvo::LastSocketError();
    // Withdrawn before the socket closes, so a cancel cannot reach one that is already gone.
    control.SetActiveSocket(nullptr);
    sock.Close();
    // The handlers call CallBack and not Report, so this is the last test for a cancel.
    if (control.Cancelled()) return;
    if (!exchanged) {
        LogExchangeFailure(event, error);
        CallBack(nullptr, 0, event, kResultNetworkFailed);
        return;
    }
    // An empty body is passed as null with length 0, and a nonzero server result is left to the
    // handler.
    handler(*this, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()), header.result);
}

int UpdateNetWork::SynSocketWorkFun(const std::string& packet, std::string& body) {
    body.clear();
    if (!m_SUSSrvAddr) return -1;
    BaseSock sock;
    CMD_HEADER_T header;
    const int length = static_cast<int>(packet.size());
    if (!ConnectToServer(sock) || sock.Send(packet.data(), length) != length ||
        !RecvReply(sock, header, body, kReplyBodyCap))
        return kResultNetworkFailed;
    return header.result;
}

int UpdateNetWork::SynGetSoftVersion(int devType, std::wstring ver, std::wstring* version) {
    std::string body;
    const int exchanged = SynSocketWorkFun(BuildPacket(kCmdSoftVersion, SoftVersionBody(devType, ver)), body);
    if (exchanged != 0) {
        if (version) version->clear();
        return exchanged;
    }
    std::wstring found;
    // Parsed into a local string, so from here on *version changes only on success; both reading
    // errors come back as -1.
    if (ReadVersionReply(body.data(), static_cast<int>(body.size()), "VER", found) != 0) return -1;
    if (version) *version = found;
    return 0;
}
