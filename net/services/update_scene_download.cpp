// Scene data from the update server: one request, then blocks until the last one.
#include <cstdio>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "services/song_net_work_bodies.h"
#include "services/update_net_work.h"
#include "services/update_packets.h"

// Requests a scene from the update server and passes its blocks to the callback as they arrive.
// SceneDownload builds the packet and starts a request thread, where SceneDownloadFun sends it
// once and reads header and body in a loop until a block has lastFlag 1. blockCount lives across
// the loop, so ParseSceneBlock can hold later blocks against the first. Nothing is written to disk
// here; keeping the data is left to the callback.
int UpdateNetWork::SceneDownload(int downType, int sceneId, int fileExt, int fileCount, std::wstring verNo) {
    // The scene requests are those of the song service, sent to the update server.
    std::string packet =
        BuildPacket(kCmdSceneDownload, SceneDownloadBody(m_sessionID, downType, sceneId, verNo, fileExt, fileCount));
    int started = m_workers.Start([this, packet = std::move(packet)](RequestControl& control) {
        SceneDownloadFun(packet, control);
    });
    if (started != 0) NetLog().Write(1, "SceneDownload Thread Open Fail,");
    return started;
}

// Three blocks give three calls of the callback, the last of them with lastFlag 1; no closing call
// with null data follows, as FileDownload makes.
void UpdateNetWork::SceneDownloadFun(const std::string& packet, RequestControl& control) {
    KARVO_LOG_ENTER("UpdateNetWork::SceneDownloadFun");
    if (!m_callback.load() || !m_SUSSrvAddr) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    BaseSock sock;
    control.SetActiveSocket(&sock);
    // Declared after sock and so destroyed first: the socket is withdrawn on every return before
    // it goes away.
    struct Withdraw {
        RequestControl& control;
        ~Withdraw() { control.SetActiveSocket(nullptr); }
    } withdraw{control};

    const int length = static_cast<int>(packet.size());
    if (!ConnectToServer(sock) || sock.Send(packet.data(), length) != length) {
        NetLog().Write(3, "SceneDownloadFun:NETWORK_ERROR");
        Report(control, nullptr, 0, kCmdSceneDownload, kResultNetworkFailed);
        return;
    }
    CMD_HEADER_T header;
    std::string body;
    uint32_t blockCount = 0;   // announced by the first block; every later one must agree
    for (;;) {
        std::fputs("circle\n", stdout);
        if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) {
            std::fputs("SceneDownloadFun RecvCMDHeader failed,circle out\n", stdout);
            Report(control, nullptr, 0, kCmdSceneDownload, kResultNetworkFailed);
            return;
        }
        std::printf("cmd:%d,errcode:%d\n", header.command, header.result);
        if (header.command != kCmdSceneDownload) {
            std::fputs("SceneDownloadFun RecvCMDHeader failed,circle out\n", stdout);
            Report(control, nullptr, 0, kCmdSceneDownload, kResultNetworkFailed);
            return;
        }
        // Here the server's code goes to the callback as it came, while a broken exchange gives
        // kResultNetworkFailed.
        if (header.result != 0) {
            NetLog().Write(4, "SceneDownloadFun failed");
            Report(control, nullptr, 0, kCmdSceneDownload, header.result);
            return;
        }
        // The record lives only for this pass, so the callback must copy what it wants to keep.
        SCENE_INFO_T block;
        const bool received = RecvBody(sock, header.bodyLength, body, kReplyBodyCap);
        // A block whose lengths or numbers do not fit is as broken as a failed read.
        if (!received || !ParseSceneBlock(body.data(), body.size(), blockCount, block)) {
            std::fputs("SceneDownloadFun m_socket.Recv(buf,length) failed,circle out\n", stdout);
            Report(control, nullptr, 0, kCmdSceneDownload, kResultNetworkFailed);
            return;
        }
        Report(control, &block, 0, kCmdSceneDownload, 0);
        if (block.lastFlag == 1) {
            std::fputs("SceneDownloadFun success,circle out\n", stdout);
            return;
        }
        // Report is already silent after a cancel; this stops the reading too.
        if (control.Cancelled()) return;
    }
}
