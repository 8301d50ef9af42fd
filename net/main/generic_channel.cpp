// The generic request channel (slots 91 and 94): a caller's record set becomes one
// request to the KIS, KMS or KPS server, and the reply comes back as a record set.
#include <memory>
#include <string>

#include "core/config_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "core/text_convert.h"
#include "main/main_net_work.h"
#include "main/parse_packet_impl.h"
#include "main/reply_pattern.h"
#include "main/request_worker.h"
#include "main/server_discovery.h"

namespace RecvMainNetWork {
// Sends a caller's record set to one server and turns the reply back into records.
// StartPublicRequest copies the set, builds the packet and starts a thread; PublicWorker picks the
// server, runs the exchange and passes the outcome, good or bad, to RecvPublicFun, which calls the
// member's callback. A return of 0 from KisPublicFun or KpsPublicFun therefore says only that the
// worker started, and later failures arrive through the callback. The main object is shared with
// other requests: login rows, server addresses and server rows are stored there.
int RecvPublicFun(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}

namespace {

// Commands the channel itself looks at.
constexpr int kCmdLoginCheck = 1001;
constexpr int kCmdLoginCheckDevice5 = 2576;
constexpr int kCmdKmsLast = 2011;          // 2009 to 2011 go to the KMS server
constexpr int kCmdAlbumList = 2549;        // list replies: a 12-byte list header, then rows
constexpr int kCmdPagedList = 2578;

// Server types of a generic server-list row.
constexpr int kServTypeKis = 2;
constexpr int kServTypeKns = 3;
constexpr int kServTypeKps = 8;

constexpr const char* kKnsRowsFile = "zt71_kns.xml";

// Picks the server group: Kps goes to the KPS server whatever the command, while Kis still chooses
// between KMS and KIS by command.
enum class Channel { Kis, Kps };

// The server list as the generic channel applies it; the KNS rows go to a file.
void ApplyServerList(MainNetWork& owner, const XmlRowSet& rows) {
    // Rows of one type share a single address slot, so the last one wins, while the KIS and KNS
    // row lists grow with each row. With two KNS rows, both are appended and the second gives the
    // KNS address.
    for (const XmlRow& row : rows) {
        const std::string ip = XmlRowValue(row, "IP");
        const std::string port = XmlRowValue(row, "PORT");
        SockAddr address;
        ResolveSockAddr(ip, &address, static_cast<uint16_t>(ConfigInt(port)));
        const XmlRow serverRow{{"IP", ip}, {"PORT", port}};
        switch (ConfigInt(XmlRowValue(row, "SERVTYPE"))) {
            case kServTypeKis:
                owner.SetServerAddress(ServerKind::KIS, address);
                owner.AppendKisRow(serverRow);
                break;
            case kServTypeKns:
                owner.SetServerAddress(ServerKind::KNS, address);
                owner.AppendKnsRow(serverRow);
                break;
            case kServTypeKps:
                owner.SetServerAddress(ServerKind::KPS, address);
                break;
            default:
                break;
        }
    }
    // The rows are read back from the owner rather than taken from the reply, so the file also
    // holds KNS rows that were there before, such as the own-address row set by GetClientIP222.
    const XmlRowSet knsRows = owner.GetKnsRows();
    XmlRowsToFile(kKnsRowsFile, static_cast<int>(knsRows.size()), knsRows);
}

void ReportWithoutData(RequestThreadParam& request, int event, int result) {
    CallBack(request, nullptr, 0, event, result);
}

// The worker of both slots, on the request's own thread.
void PublicWorker(std::unique_ptr<RequestThreadParam> request, Channel channel) {
    const char* name = channel == Channel::Kis ? "MainNetWork::PublicSocketWorkFun" : "MainNetWork::KpsSocketWorkFun";
    MainNetWork& owner = *request->owner;
    RequestControl& control = *request->control;
    KARVO_LOG_ENTER(name);
    // Without a callback there is nobody to tell, so the worker ends before anything is sent.
    if (!owner.Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    // Every outcome passes through here, so BeginDelivery can stop the callback in one place. The
    // records carry the reply body only while RecvPublicFun runs; the body belongs to a local of
    // the worker, and the shared records could outlive it.
    auto handle = [&](const char* body, int length, int result, int command) {
        if (!control.BeginDelivery()) return;
        request->records->SetReplyBody(body);
        RecvMainNetWork::RecvPublicFun(body, length, result, *request, command);
        request->records->SetReplyBody(nullptr);
    };

    ServerKind server = ServerKind::KPS;
    if (channel == Channel::Kis) {
        // On the KIS channel, command 2010 falls inside the range and goes to KMS, while 2549 lies
        // above it and goes to KIS.
        const bool toKms = request->command >= kCmdServerList && request->command <= kCmdKmsLast;
        server = toKms ? ServerKind::KMS : ServerKind::KIS;
    }
    std::optional<SockAddr> address = owner.GetServerAddress(server);
    if (!address) {
        NetLog().Write(1, "%s", MissingAddressLine(server));
        return handle(nullptr, 0, kResultNoServerAddress, request->command);
    }

    ExchangeSettings settings;
    settings.connectAttempts = 1;
    settings.setUpSendTimeOutSeconds = 5;
    settings.sendTimeOutSeconds = 5;
    settings.recvTimeOutSeconds = 10;
    ExchangeResult reply = RunExchange(*address, request->packet, control, settings);
    // A cancelled request ends silently: this test comes before the failure test so that an
    // exchange broken off by the cancel is not reported as a network failure.
    if (control.Cancelled()) return;
    if (!reply.ok) {
        LogExchangeFailure(request->command, reply.lastError);
        KARVO_LOG_IN_THE(name);
        return handle(nullptr, 0, kResultNetworkFailed, request->command);
    }
    NetLog().Write(4, "start F_RecvProccess");
    // From here on the command in the reply header, not the one that was sent, decides how the
    // body is read. An empty body is passed as null with length 0.
    handle(reply.body.empty() ? nullptr : reply.body.data(), static_cast<int>(reply.body.size()), reply.header.result,
           reply.header.command);
    NetLog().Write(4, "over F_RecvProccess");
    KARVO_LOG_LEAVE(name);
}

int StartPublicRequest(MainNetWork& owner, ICParsePacket* records, Channel channel) {
    KARVO_LOG_ENTER(channel == Channel::Kis ? "MainNetWork::KisPublicFun" : "MainNetWork::KpsPublicFun");
    // Only a record set of this library says what to send; the caller may release it
    // as soon as this returns, so the request works on a copy.
    CParsePacket* source = CParsePacket::FromInterface(records);
    // A null return means the caller's set cannot be used; -1 then says that no worker was
    // started.
    if (source == nullptr) return -1;
    auto copy = std::make_shared<CParsePacket>();
    *copy = *source;

    // This runs on the caller's thread and finishes before the worker starts, so its own-address
    // rows are in place before ApplyServerList appends the server rows. The caller waits for it,
    // through up to three tries.
    if (channel == Channel::Kis && copy->Command() == kCmdServerList) owner.GetClientIP222();

    auto request = std::make_unique<RequestThreadParam>();
    request->packet = BuildPacket(static_cast<uint16_t>(copy->Command()), copy->RowsBody());
    request->command = copy->Command();
    request->owner = &owner;
    request->handler = &RecvMainNetWork::RecvPublicFun;
    request->records = std::move(copy);
    NetLog().Write(1, "KisPublicFun inter success");

    // The control is taken out first because the next line moves the request away. The unique_ptr
    // sits inside a shared_ptr so that the lambda stays copyable; the worker moves the request
    // out, so the lambda can be run only once.
    std::shared_ptr<RequestControl> control = request->control;
    auto shared = std::make_shared<std::unique_ptr<RequestThreadParam>>(std::move(request));
    if (owner.StartWorker(control, [shared, channel] { PublicWorker(std::move(*shared), channel); }) != 0) return -1;
    NetLog().Write(1, "KisPublicFun MThread Open Success");
    return 0;
}

}  // namespace

int MainNetWork::KisPublicFun(ICParsePacket* records) { return StartPublicRequest(*this, records, Channel::Kis); }

int MainNetWork::KpsPublicFun(ICParsePacket* records) { return StartPublicRequest(*this, records, Channel::Kps); }

int RecvMainNetWork::RecvPublicFun(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                   int command) {
    const char* name = "RecvMainNetWork::RecvPublicFun";
    KARVO_LOG_ENTER(name);
    CParsePacket& copy = *request.records;
    ICParsePacket* handedOut = &copy;
    if (result != 0) {
        ReportWithoutData(request, command, result);
        NetLog().Write(4, "CMD = %d, ERRCODE = %d", command, result);
        return -1;
    }
    // A login check needs a body, so an empty one is an error even with result 0. For other
    // commands, except the list replies, an empty body is a success with size 0.
    if (command == kCmdLoginCheck && bodyLength == 0) {
        ReportWithoutData(request, kCmdLoginCheck, kResultNoLoginBody);
        return -1;
    }
    const bool listReply = command == kCmdAlbumList || command == kCmdPagedList;
    if (!listReply && bodyLength == 0) {
        CallBack(request, handedOut, 0, command, 0);
        KARVO_LOG_LEAVE(name);
        return 0;
    }

    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, listReply);
    if (!inflated) {
        NetLog().Write(4, "PublicRecvFun,DE_GZIP_FAIL");
        ReportWithoutData(request, command, kResultBadReplyBody);
        return -1;
    }
    const int rows = copy.SetRowsFromText(inflated->text.data(), inflated->text.size());
    if (listReply) {
        // The size given to the callback differs by kind: for 3 rows in 400 bytes of text, a list
        // reply reports 3 and an ordinary reply reports 400.
        copy.SetListHeaderWords(inflated->header.pageTotal, inflated->header.currentPage, inflated->header.listValue);
        CallBack(request, handedOut, rows, command, 0);
        KARVO_LOG_LEAVE(name);
        return 0;
    }

    MainNetWork& owner = *request.owner;
    // The test for rows guards back(), which must not be called on an empty set. When several rows
    // came, the last is kept as the login row.
    if ((command == kCmdLoginCheck || command == kCmdLoginCheckDevice5) && rows > 0) {
        owner.StoreLoginRow(copy.ReceivedRows().back());
    }
    if (command == kCmdServerList) {
        ApplyServerList(owner, copy.ReceivedRows());
        // The receiver of a server list gets no records, only a result, and that depends on
        // whether the owner now has a KNS address.
        const bool knsSet = owner.GetServerAddress(ServerKind::KNS).has_value();
        ReportWithoutData(request, kCmdServerList, knsSet ? kResultOk : kResultNetworkFailed);
        KARVO_LOG_LEAVE(name);
        return knsSet ? 0 : -1;
    }
    CallBack(request, handedOut, static_cast<int>(inflated->text.size()), command, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}
