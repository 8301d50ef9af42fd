// The upload service's long link: one connection to the upload server, read by a loop
// thread that hands pushed grants and file replies to the callback.
#include <cerrno>
#include <cstdio>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "services/upload_block.h"
#include "services/upload_net_work.h"
#include "services/upload_replies.h"

namespace {

constexpr int kLongLinkTimeOutSeconds = 20;

}  // namespace

std::shared_ptr<BaseSock> UploadNetWork::LinkSocket() {
    std::lock_guard<std::mutex> guard(m_socketLock);
    return m_kusUploadsocket;
}

int UploadNetWork::CreateUpLoadLongLink() {
    KARVO_LOG_ENTER("UploadNetWork::CreateUpLoadLongLink");
    if (!m_callback.load()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return -1;
    }
    std::optional<SockAddr> address = UploadServer();
    if (!address) {
        NetLog().Write(1, "ServerAddr=NULL");
        CallBack(nullptr, 0, kEventLongLinkFailed, kResultNetworkFailed);
        return -1;
    }
    std::lock_guard<std::mutex> guard(m_linkLock);
    // A link that runs and has not failed is the link asked for.
    if (m_kusUploadsocketthread && m_linkError == 0) return 0;
    EndLinkThread();
    std::shared_ptr<BaseSock> sock = LinkSocket();
    if (!sock->IsConnected()) {
        // A new socket object, never the old one reconnected: a round let go by the stop
        // above may still hold the old one, and must not find itself on the new link.
        sock = std::make_shared<BaseSock>();
        {
            std::lock_guard<std::mutex> socketGuard(m_socketLock);
            m_kusUploadsocket = sock;
        }
        bool connected = sock->CreateStream();
        if (connected) {
            sock->SetSendTimeOut(kLongLinkTimeOutSeconds);
            sock->SetRecvTimeOut(kLongLinkTimeOutSeconds);
            connected = sock->Connect(&*address);
        }
        if (!connected) {
            CallBack(nullptr, 0, kEventLongLinkFailed, kResultNetworkFailed);
            return -1;
        }
    }
    m_linkRelease.ResetSignal();
    m_linkError = 0;
    m_kusUploadsocketthread = WindowsThread::Create();
    m_kusUploadsocketthread->Init(&UploadNetWork::CreateUploadLongLinkFun, this, 0);
    if (m_kusUploadsocketthread->Start() == 0) {
        m_kusUploadsocketthread.reset();
        sock->Close();
        return -1;
    }
    return 0;
}

void UploadNetWork::CloseUpLoadLongLink() {
    std::lock_guard<std::mutex> guard(m_linkLock);
    m_linkError = 1;
    std::shared_ptr<BaseSock> sock = LinkSocket();
    sock->Interrupt();   // wakes a round blocked on the socket
    EndLinkThread();
    sock->Close();
    {
        // An interrupted socket stays interrupted, so the next link gets a fresh one.
        std::lock_guard<std::mutex> socketGuard(m_socketLock);
        m_kusUploadsocket = std::make_shared<BaseSock>();
    }
    m_linkError = 0;
}

void UploadNetWork::EndLinkThread() {
    if (!m_kusUploadsocketthread) return;
    m_linkRelease.Set();
    m_kusUploadsocketthread->Stop();
    m_kusUploadsocketthread.reset();
}

void UploadNetWork::CreateUploadLongLinkFun(void* service) { static_cast<UploadNetWork*>(service)->LongLinkRound(); }

void UploadNetWork::LongLinkRound() {
    {
        std::lock_guard<std::mutex> guard(m_roundLock);
        ++m_roundsRunning;
    }
    struct CountRound {
        UploadNetWork& service;
        ~CountRound() {
            std::lock_guard<std::mutex> guard(service.m_roundLock);
            --service.m_roundsRunning;
            service.m_roundEnded.notify_all();
        }
    } countRound{*this};

    // Nothing below touches the socket once a callback has been made: the callback may
    // close or reopen the link.
    std::shared_ptr<BaseSock> link = LinkSocket();
    BaseSock& sock = *link;
    if (m_linkError == 1 || !sock.IsConnected()) {
        // Failed, or being closed: rest until slot 3 or 4 ends this thread.
        m_linkRelease.Wait(-1);
        return;
    }
    CMD_HEADER_T header;
    errno = 0;
    if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) {
        const int error = karvo::LastSocketError();
        std::printf("cmd1: %d  cmd2 : %d  \n", static_cast<int>(header.command), error);
        if (m_linkError == 1) return;   // our own close woke the read
        switch (error) {
            case karvo::kWsaEConnReset:
            case karvo::kWsaETimedOut:
                CallBack(nullptr, 0, 0, error);
                return;
            case karvo::kWsaEConnAborted:
                return;
            default:
                // An orderly close (no error) is a lost link too: reading on would only
                // see the same end again and again.
                LongLinkFailed(sock, header.command, error);
                return;
        }
    }
    if (header.bodyLength == 0) {
        int blockseq = CurrentBreakInfo().blockseq;
        CallBack(&blockseq, 0, header.command, header.result);
        return;
    }
    std::string body;
    errno = 0;
    if (RecvBody(sock, header.bodyLength, body, kReplyBodyCap)) {
        if (header.command == kCmdUploadID) {
            RecvUploadNetWork::RecvUploadID(*this, body.data(), static_cast<int>(body.size()));
        } else if (header.command == kCmdUploadBlock) {
            RecvUploadNetWork::RecvSongFileUpload(*this, body.data(), static_cast<int>(body.size()));
        }
        return;
    }
    if (m_linkError == 1) return;
    LongLinkFailed(sock, header.command, karvo::LastSocketError());
}

void UploadNetWork::LongLinkFailed(BaseSock& sock, int command, int error) {
    NetLog().Write(3, "KUS_LINK,NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", command, error,
                   karvo::SystemErrorText(error).c_str());
    sock.Close();
    int expected = 0;
    if (!m_linkError.compare_exchange_strong(expected, 1)) return;
    std::fputs("KUS_LINK  error\n", stdout);
    CallBack(nullptr, 0, kEventLongLinkLost, kResultNetworkFailed);
}
