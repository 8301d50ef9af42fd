// The video transfer service: each link connects to the video server before its first
// request; requests are sent whole and never answered here.
#include "services/tcp_net_work.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>

#include "core/config_file.h"
#include "core/local_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"

namespace {

constexpr int kVideoLinkSendTimeOutSeconds = 20;
// The test picture is read whole into one packet.
constexpr size_t kTestPictureCap = 16 * 1024 * 1024;

// The link's own address and port as text, which the server is told to reach us at.
void LocalEndpoint(BaseSock& link, std::wstring& ip, std::wstring& port) {
    SockAddr local{};
    socklen_t length = sizeof local;
    const HeldDescriptor held = link.Hold();
    // On failure both texts stay as the caller passed them, which for the download request means
    // empty. The held descriptor is kept in a local so that it lasts through the getsockname call.
    if (!held || ::getsockname(held->Handle(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
    const std::string text = SockAddrIPText(local);
    // Widening character by character is enough because a numeric address is plain ASCII.
    ip.assign(text.begin(), text.end());
    port = std::to_wstring(ntohs(local.sin_port));
}

}  // namespace

TcpNetWork::TcpNetWork() {
    NetLog().Write(1, "TcpNetWork:V0.1.0.0");
    InitWinsock();
    ConfigFile config;
    // Without a configuration or a KVS entry the address stays empty. Construction still succeeds,
    // and Connect then returns false for each request.
    if (LoadServiceConfig(config)) m_KVSSrvAddr = ReadServerAddress(config, "KVS", false);
    if (m_KVSSrvAddr)
        NetLog().Write(4, "IP=%s, Port=%d", SockAddrIPText(*m_KVSSrvAddr).c_str(), ntohs(m_KVSSrvAddr->sin_port));
}

TcpNetWork::~TcpNetWork() {
    CloseUploadLink();
    CloseDownloadLink();
}

void TcpNetWork::SetCallBackFunc(NetCallback callback) { m_callback = callback; }

// Reuses a link that is already connected, so a run of requests shares one connection. After a
// failed attempt the link is not connected, and the next request starts again with a new stream.
bool TcpNetWork::Connect(Link& link) {
    if (link.socket.IsConnected()) return true;
    if (!m_KVSSrvAddr || !link.socket.CreateStream()) return false;
    // Set before Connect, on the new stream, so that it is in force for the first send.
    link.socket.SetSendTimeOut(kVideoLinkSendTimeOutSeconds);
    return link.socket.Connect(&*m_KVSSrvAddr);
}

void TcpNetWork::Close(Link& link) {
    link.closing = 1;
    // The requests hold the same lock while they connect and send, so closing waits for a running
    // request and never takes the socket away in the middle of a packet.
    std::lock_guard<std::mutex> guard(link.lock);
    if (link.socket.IsConnected()) link.socket.Close();
    if (link.thread) {
        link.thread->Stop();
        link.thread.reset();
    }
    link.closing = 0;
}

void TcpNetWork::CloseUploadLink() { Close(m_uploadLink); }
void TcpNetWork::CloseDownloadLink() { Close(m_downloadLink); }

// The packet needs nothing from the link, so it is built before the lock is taken and the lock
// covers just connecting and sending.
int TcpNetWork::UploadVedioReq(const std::wstring& userId, int dataType) {
    const std::string packet =
        BuildPacket(kCmdUploadVideo, RequestBody().AddTextW("USERID", userId).AddInt("DATATYPE", dataType).Dump());
    {
        std::lock_guard<std::mutex> guard(m_uploadLink.lock);
        if (Connect(m_uploadLink)) m_uploadLink.socket.Send(packet.data(), static_cast<int>(packet.size()));
    }
    NetLog().Write(4, "UploadVedioReq Successful!!!!!,");
    return -1;
}

int TcpNetWork::DownLoadVedioReq(const std::wstring& userId, int dataType) {
    // Taken earlier than in UploadVedioReq, because the body contains the link's own endpoint.
    // That is known once the link is connected, and it must still belong to the same connection
    // when the packet goes out.
    std::lock_guard<std::mutex> guard(m_downloadLink.lock);
    if (Connect(m_downloadLink)) {
        std::wstring ip, port;
        // The one local endpoint fills both the WAN and the LAN fields, so the server sees
        // identical pairs.
        LocalEndpoint(m_downloadLink.socket, ip, port);
        const std::string packet = BuildPacket(kCmdDownloadVideo, RequestBody()
                                                                      .AddTextW("USERID", userId)
                                                                      .AddInt("DATATYPE", dataType)
                                                                      .AddTextW("WANIP", ip)
                                                                      .AddTextW("WANPORT", port)
                                                                      .AddTextW("LANIP", ip)
                                                                      .AddTextW("LANPORT", port)
                                                                      .Dump());
        m_downloadLink.socket.Send(packet.data(), static_cast<int>(packet.size()));
    }
    NetLog().Write(4, "DownLoadVedioReq Successful!!!!!!");
    return -1;
}

// The picture is read before the link is touched, so an unreadable file opens no connection. Its
// bytes are the packet's body as they are, without the named fields of the other two requests.
int TcpNetWork::UploadFile() {
    std::optional<std::string> bytes = ReadWholeFile(kTestPicturePath, kTestPictureCap);
    if (!bytes) {
        std::fputs("文件打开失败，没有找到要读的文件！", stdout);
        return -1;
    }
    const std::string packet = BuildPacket(kCmdUploadTestPicture, *bytes);
    {
        // The inner block releases the lock before the copy is written, so slow disk work does not
        // hold up other users of the upload link.
        std::lock_guard<std::mutex> guard(m_uploadLink.lock);
        if (Connect(m_uploadLink)) m_uploadLink.socket.Send(packet.data(), static_cast<int>(packet.size()));
    }
    // The copy is made from the bytes in memory, not from anything the server returned.
    WriteWholeFile(kTestPictureCopyPath, *bytes);
    NetLog().Write(4, "UploadFile Successful!!!!!!!!!!,");
    return -1;
}
