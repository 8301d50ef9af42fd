// The generic short request: a caller's record set sent on a short connection, the
// friend's server named in its last row; and its answer pushed on the long link.
#include <memory>

#include "core/config_file.h"
#include "core/network_log.h"
#include "core/result_codes.h"
#include "main/parse_packet_impl.h"
#include "main/request_param.h"
#include "room/room_link.h"
#include "room/room_net_work.h"
#include "room/room_notice_family.h"
#include "room/room_request.h"

namespace {

// The two command codes an answer can be reported under. RecvShortPublicFun uses 3525 only for a
// refusal; rows, server error results and an unreadable body all go out as 3524, whatever command
// the request itself carried.
constexpr int kCmdShortAnswer = 3524;
constexpr int kCmdShortRefused = 3525;

// Gives an empty string both for an empty record set and for a last row without the field, so the
// caller needs just one test for emptiness.
std::string LastRowField(const XmlRowSet& rows, const char* name) {
    if (rows.empty()) return {};
    auto found = rows.back().find(name);
    return found == rows.back().end() ? std::string() : found->second;
}

bool IsUsableAddress(const SockAddr& address) {
    return address.sin_addr.s_addr != htonl(INADDR_ANY) && address.sin_addr.s_addr != htonl(INADDR_NONE);
}

}  // namespace

int RoomNetWork::KnsShortWorkFun(ICParsePacket* records) {
    NetLog().Write(4, "KnsShortWorkFun Start！！！");
    // The caller may release its record set as soon as this returns: the request keeps a copy.
    CParsePacket* source = CParsePacket::FromInterface(records);
    // Nothing has been started yet, so this failure is told by the return value alone and no
    // report follows.
    if (!source) return -1;
    auto copy = std::make_shared<CParsePacket>();
    *copy = *source;
    // The packet has to be built before the copy is moved into the request on the next line;
    // afterwards the pointer is empty.
    auto request = MakeRoomRequest(copy->Command(), copy->RowsBody());
    request->records = std::move(copy);
    // A lambda holding a unique_ptr cannot be copied. The shared_ptr around it can, and it keeps
    // the request alive until the last copy of the lambda is gone.
    auto shared = std::make_shared<std::unique_ptr<RoomRequestParam>>(std::move(request));
    if (StartRoomThread([this, shared](RequestControl& control) { PublicSocketWorkFun(**shared, control); }) != 0) {
        NetLog().Write(4, "PublicSocketWorkFun Thread Open Fail！！！");
        return -1;
    }
    NetLog().Write(4, "PublicSocketWorkFun Thread Open Success！！！");
    return 0;
}

void RoomNetWork::PublicSocketWorkFun(RoomRequestParam& request, RequestControl& control) {
    if (!Callback()) {
        NetLog().Write(1, "RoomNetWork::PublicSocketWorkFun: if (!(pthis->F_RequestReciveBack))！！！");
        return;
    }
    const XmlRowSet& rows = request.records->RowsToSend();
    const std::string friendIp = LastRowField(rows, "FRIENDKNSIP");
    SockAddr friendAddress;
    ResolveSockAddr(friendIp, &friendAddress, static_cast<uint16_t>(ConfigInt(LastRowField(rows, "FRIENDKNSPORT"))));
    // A missing name and an unusable address end alike: the caller gets a network failure under
    // the request's own command, and nothing is sent.
    if (friendIp.empty() || !IsUsableAddress(friendAddress)) {
        NetLog().Write(1, "RoomNetWork::PublicSocketWorkFun: if (!(pthis->f_KNSSrvAddr))！！！");
        ReportFromWorker(control, request.command);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_identityLock);
        f_KNSSrvAddr = friendAddress;
    }
    // The own server forwards it to the friend's server.
    const std::optional<SockAddr> own = KnsServerAddress();
    // A completed send ends the worker without a report, as the answer comes later through
    // RecvShortPublicFun. A cancelled request ends silently too. An unknown own server counts as a
    // failed send.
    if ((own && SendOnShortConnection(*own, request.Sendbuf, control)) || control.Cancelled()) return;
    LogRoomNetworkError(request.command);
    ReportFromWorker(control, request.command);
}

namespace RecvRoomNetWork {

int RecvShortPublicFun(const RoomNotice& notice) {
    // Tested before the result, so a refusal keeps its own code even when its result is 0. The
    // body is not read.
    if (notice.command == kCmdShortRefused) {
        NetLog().Write(2, "RecvShortPublicFun:  if (3525 == cmd)！！！");
        notice.Report(nullptr, 0, kCmdShortRefused, notice.result);
        return -1;
    }
    auto records = std::make_unique<CParsePacket>();
    if (notice.result != 0) {
        NetLog().Write(2, "RecvShortPublicFun:   if (MSG_SUCCESS != errcode)！！！");
        notice.Report(nullptr, 0, kCmdShortAnswer, notice.result);
        NetLog().Write(4, "CMD = %d, ERRCODE = %d", kCmdShortAnswer, notice.result);
        return -1;
    }
    // A negative length becomes 0, since the cast alone would turn -1 into a huge size.
    std::optional<PushText> text =
        InflatePush(notice.body, notice.length > 0 ? static_cast<size_t>(notice.length) : 0);
    if (!text) {
        NetLog().Write(4, "RecvShortPublicFun,DE_GZIP_FAIL");
        notice.Report(nullptr, 0, kCmdShortAnswer, kResultBadReplyBody);
        return -1;
    }
    records->SetRowsFromText(text->block.get(), text->length);
    // The record set is freed when this function returns, so the pointer holds only during the
    // report. The size passed is that of the inflated text, not of the body received.
    notice.Report(static_cast<ICParsePacket*>(records.get()), static_cast<int>(text->length), kCmdShortAnswer, 0);
    return 0;
}

}  // namespace RecvRoomNetWork
