// The song service's scene requests: the scene version, and the scene file that the
// scene server sends as a series of blocks on one connection.
#include "services/scene_download.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base_sock.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/reply_pattern.h"
#include "services/song_net_work.h"
#include "services/song_net_work_bodies.h"
#include "services/song_net_work_commands.h"
#include "services/song_replies.h"

// Checks every length and number before touching the data pointer, and stores blockCount only once
// all checks pass, so a rejected block never changes the count later blocks are held to. If the
// first block announces 5 blocks, number 5 passes, number 6 fails, and a later block announcing 4
// fails too. Numbers are only range-checked: their order and repeats are not tracked here.
std::optional<SceneBlockRecord> ReadSceneBlock(const char* body, size_t length, uint32_t& blockCount) {
    if (!body || length < kSceneBlockPrefix) return std::nullopt;
    const uint32_t number = ReadLittleU32(body + 4);
    const uint32_t count = ReadLittleU32(body + 12);
    const uint32_t dataLength = ReadLittleU32(body + 20);
    // The subtraction cannot wrap, because bodies shorter than the prefix have already been turned
    // away. A 100-byte body leaves room for 76 data bytes, so a stated length of 77 is refused,
    // while a smaller one passes and the surplus bytes are ignored.
    if (dataLength > length - kSceneBlockPrefix) return std::nullopt;
    // With the count capped at INT32_MAX and the number at the count, the signed casts below keep
    // both values positive.
    if (count == 0 || count > INT32_MAX || number == 0 || number > count) return std::nullopt;
    if (blockCount != 0 && count != blockCount) return std::nullopt;
    blockCount = count;

    SceneBlockRecord block;
    block.firstValue = static_cast<int32_t>(ReadLittleU32(body));
    block.blockNumber = static_cast<int32_t>(number);
    block.lastFlag = static_cast<int32_t>(ReadLittleU32(body + 8));
    block.blockCount = static_cast<int32_t>(count);
    block.fifthValue = static_cast<int32_t>(ReadLittleU32(body + 16));
    block.dataLength = static_cast<int32_t>(dataLength);
    // Nothing is copied: the record is usable only as long as the caller keeps body alive and
    // unchanged.
    block.data = body + kSceneBlockPrefix;
    return block;
}

int SongNetWork::GetSceneVersion(int downtype, int sceneid, int fileext) {
    // The command also serves as the event, and the caller gets the request number at once, or -1
    // if no thread started. The version itself arrives later through the callback.
    return StartRequest(kCmdSceneVersion, kCmdSceneVersion, SceneVersionBody(SessionText(), downtype, sceneid, fileext),
                        &RecvSongNetWork::RecvSceneVersion);
}

int SongNetWork::SceneDownload(int downtype, int sceneid, int fileext, int filecount, const std::wstring& verno) {
    // No reply handler: the worker is the scene download, with a stop flag of its own.
    return StartRequest(kCmdSceneDownload, kCmdSceneDownload,
                        SceneDownloadBody(SessionText(), downtype, sceneid, verno, fileext, filecount), nullptr);
}

int RecvSongNetWork::RecvSceneVersion(const char* body, int length, int result, SongNetWork& service,
                                      int requestNo) {
    static constexpr const char* kName = "RecvSongNetWork::RecvSceneVersion";
    if (ReportSongRefusal(kName, service, result, 0, kCmdSceneVersion)) return -1;
    std::optional<InflatedReply> inflated = InflateReply(body, length, false);
    if (!inflated) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        SongCallBack(service, nullptr, 0, kCmdSceneVersion, kResultBadReplyBody);
        return -1;
    }
    // Rows are read from the inflated text, not from body, so inflated has to stay in scope while
    // they are used.
    const ReplyItems rows = ReadItemRows(inflated->text.data(), inflated->text.size());
    if (rows.Empty()) {
        NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
        SongCallBack(service, nullptr, 0, kCmdSceneVersion, kResultNoRows);
        return -1;
    }
    std::wstring version;
    for (const XmlNodeList& fields : rows.Rows()) version = XmlFindChildTextW(fields, "VERNO");   // the last row wins
    // Success carries the real request number, whereas the failure reports above pass 0. The
    // string is a local of this handler, so the pointer given out dies when the handler returns.
    SongCallBack(service, &version, requestNo, kCmdSceneVersion, 0);
    KARVO_LOG_LEAVE(kName);
    return 0;
}

void SongNetWork::SceneDownloadFun(std::unique_ptr<SongThreadParam> param) {
    static constexpr const char* kName = "SongNetWork::SceneDownloadFun";
    // The plain reference holds because the service's destructor cancels its workers and waits for
    // them before its members go.
    SongNetWork& service = *param->service;
    // This download's own stop flag: the service's end sets it; nothing else reaches
    // another download, so one download's failure never silences the others.
    RequestControl& control = *param->control;
    NetCallback callback = service.Callback();
    if (!callback) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    std::optional<SockAddr> address = service.SceneServer();
    if (!address) {
        NetLog().Write(1, "Server Addr=NULL");
        return;
    }
    // Every report passes through this check, so a cancelled download falls silent whatever step
    // it fails in. The second argument is a constant 0, which means the receiver cannot match a
    // block to the request number that StartRequest returned.
    auto report = [&](void* data, int result) {
        if (!control.Cancelled()) callback(data, 0, kCmdSceneDownload, result);
    };

    BaseSock sock;
    // Registered before connecting, so that a cancel can already wake the thread while it blocks
    // in the connect, the send or a receive.
    control.SetActiveSocket(&sock);
    if (!service.ConnectAndSend(sock, *address, param->packet)) {
        // This code feeds the log and the console only; the callback gets kResultNetworkFailed
        // whatever the socket error was. When no socket error is recorded, the same constant
        // stands in for it.
        const int code = karvo::LastSocketError() != 0 ? karvo::LastSocketError() : kResultNetworkFailed;
        const std::string text = karvo::SystemErrorText(code);
        NetLog().Write(4, "SceneDownloadFun:NETWORK_ERROR");
        NetLog().Write(3, "NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", kCmdSceneDownload, code,
                       text.c_str());
        std::printf("NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", kCmdSceneDownload, code, text.c_str());
        KARVO_LOG_IN_THE(kName);
        report(nullptr, kResultNetworkFailed);
    } else {
        uint32_t blockCount = 0;   // announced by the first block; every later one must agree
        std::string body;
        // Each pass takes one header and one body from the same connection. A cancel ends the loop
        // without a report; every other way out reports first, either a failure or the last block.
        while (!control.Cancelled()) {
            std::printf("circle\n");
            CMD_HEADER_T header;
            if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) {
                report(nullptr, kResultNetworkFailed);
                std::printf("SceneDownloadFun RecvCMDHeader failed,circle out\n");
                break;
            }
            std::printf("cmd:%d,errcode:%d\n", header.command, header.result);
            // Tested before the result, so the result code of an answer to some other command is
            // never passed on as this download's.
            if (header.command != kCmdSceneDownload) {
                report(nullptr, kResultNetworkFailed);
                std::printf("SceneDownloadFun RecvCMDHeader failed,circle out\n");
                break;
            }
            // The server's own code reaches the receiver unchanged. The body is left unread, which
            // does no harm because the connection is closed right after the loop.
            if (header.result != 0) {
                NetLog().Write(4, "SceneDownloadFun failed");
                report(nullptr, header.result);
                break;
            }
            // The whole body has to be consumed here, since the next header follows it directly in
            // the stream.
            if (!RecvBody(sock, header.bodyLength, body, kReplyBodyCap)) {
                report(nullptr, kResultNetworkFailed);
                std::printf("SceneDownloadFun m_socket.Recv(buf,length) failed,circle out\n");
                break;
            }
            // The receiver writes the data by block number and length: both are checked
            // against the body and the block count before it sees them.
            std::optional<SceneBlockRecord> block = ReadSceneBlock(body.data(), body.size(), blockCount);
            if (!block) {
                NetLog().Write(4, "SceneDownloadFun failed");
                report(nullptr, kResultBadReplyBody);
                break;
            }
            // The callback runs on this thread, so the next block is not read until it returns.
            // The record points into body, which the next pass refills: a receiver must copy what
            // it wants to keep.
            report(&*block, 0);
            // Only the flag value 1 ends the download normally. Reaching the block number equal to
            // the block count does not, so without the flag the loop waits for another header.
            if (block->lastFlag == 1) {
                std::printf("SceneDownloadFun success,circle out\n");
                break;
            }
        }
    }
    // Deregistered before the socket is closed and destroyed, so a late cancel cannot reach a
    // socket that is gone.
    control.SetActiveSocket(nullptr);
    sock.Close();
}
