/*
 * Finds the addresses of the services and stores them in the owner. FetchServerList asks KMS for
 * the whole server list and applies it row by row. The node lookup takes two steps instead:
 * GetKISSrvList asks KMS for a KIS node, then GetKNSSrvList asks that KIS for the KNS nodes, which
 * RecvKNSSrvList stores and reports. Each step reads the address that the step before it stored,
 * so KMS must be set first. The workers make up to three passes, stop when their control is
 * cancelled, and ask BeginDelivery before they report.
 */
#include "main/server_discovery.h"

#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "core/text_convert.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"
#include "main/request_worker.h"

namespace {

constexpr int kCmdKisNodes = 1;
constexpr int kCmdKnsNodes = 2;
// Event under which the node lookup reports its success or a failed exchange. A KNS reply that
// cannot be inflated or has no rows is reported under the reply's command instead.
constexpr int kEventNodeLookup = 1;

enum ServerType { kTypeKis = 2, kTypeKns = 3, kTypeKds = 4, kTypeKus = 6, kTypeKps = 8, kTypeSceneKds = 9 };

std::optional<ServerKind> ServerOfType(int type) {
    switch (type) {
        case kTypeKis: return ServerKind::KIS;
        case kTypeKns: return ServerKind::KNS;
        case kTypeKds: return ServerKind::KDS;
        case kTypeKus: return ServerKind::KUS;
        case kTypeKps: return ServerKind::KPS;
        case kTypeSceneKds: return ServerKind::SCENEKDS;
        // Other types, such as 5 or 7, have no slot here, and ApplyServerListRow skips their rows.
        default: return std::nullopt;
    }
}

// Makes no check for a closing owner and none for delivery; callers that need these test them
// first.
void Notify(MainNetWork& owner, int event, int result) {
    if (NetCallback callback = owner.Callback()) callback(nullptr, 0, event, result);
}

// Serves both steps of the node lookup, as the KIS and KNS rows are read by the same field names.
KnsNodeRecord ReadNode(const XmlNodeList& fields) {
    KnsNodeRecord node;
    node.NODEID = XmlFindChildInt(fields, "NODEID");
    node.WANIP = XmlFindChildText(fields, "WANIP");
    node.LISTENERPORT = XmlFindChildInt(fields, "LISTENERPORT");
    node.ONLINECOUNT = XmlFindChildInt(fields, "ONLINECOUNT");
    node.MAXCOUNT = XmlFindChildInt(fields, "MAXCOUNT");
    return node;
}

SockAddr NodeAddress(const KnsNodeRecord& node) {
    SockAddr address;
    ResolveSockAddr(node.WANIP, &address, static_cast<uint16_t>(node.LISTENERPORT));
    return address;
}

// One pass of a node or list exchange: connect (attempts), send, read the reply whole.
ExchangeResult OnePass(const SockAddr& address, const std::string& packet, RequestControl& control, int attempts) {
    ExchangeSettings settings;
    // One pass only, because the callers loop themselves and read the KMS address again each time,
    // so an address set in the meantime is used.
    settings.passes = 1;
    settings.connectAttempts = attempts;
    return RunExchange(address, packet, control, settings);
}

// The KIS step of the node lookup, on its own thread.
void GetKISSrvListFun(std::unique_ptr<RequestThreadParam> request) {
    MainNetWork& owner = *request->owner;
    RequestControl& control = *request->control;
    const char* name = "MainNetWork::GetKISSrvListFun";
    if (!owner.Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    // Failures of this step go through RecvKNSSrvList with a null body, so dropping the KIS
    // address and reporting happen in one place.
    auto handle = [&](int result) {
        if (control.BeginDelivery()) RecvMainNetWork::RecvKNSSrvList(nullptr, 0, result, *request, request->command);
    };
    int lastError = 0;
    for (int pass = 0; pass < 3 && !control.Cancelled(); ++pass) {
        std::optional<SockAddr> kms = owner.GetServerAddress(ServerKind::KMS);
        if (!kms) {
            NetLog().Write(1, "m_KMSSrvAddr=NULL");
            // A missing address uses up a pass without waiting. After three such passes the lookup
            // ends as a network failure with lastError still 0.
            continue;
        }
        NetLog().Write(1, "m_KMSSrvAddr=%s", SockAddrToString(&*kms).c_str());
        ExchangeResult reply = OnePass(*kms, request->packet, control, 1);
        if (!reply.ok) {
            lastError = reply.lastError;
            continue;
        }
        if (reply.header.result != 0) {
            NetLog().Write(4, "1_GetKISSrvLis  failed");
            return;
        }
        std::optional<InflatedReply> inflated = InflateReply(reply.body.data(), static_cast<int>(reply.body.size()), false);
        if (!inflated) {
            NetLog().Write(4, "1_GetKISSrvList:DE_GZIP_FAIL");
            // An answer that cannot be used is not asked for again; only a failed exchange or a
            // missing address leads to another pass.
            return handle(kResultBadReplyBody);
        }
        ReplyItems items = ReadItemRows(inflated->text.data(), inflated->text.size());
        if (items.Empty()) {
            NetLog().Write(4, "1_GetKISSrvList:NO_KIS OR Data Overflow");
            return handle(kResultNoRows);
        }
        // The first row is taken here, while the KNS step takes the last.
        SockAddr kis = NodeAddress(ReadNode(items.Rows().front()));
        // Has to be stored before GetKNSSrvList starts, because that worker reads the KIS address
        // from the owner.
        owner.SetServerAddress(ServerKind::KIS, kis);
        NetLog().Write(1, "m_KISSrvAddr=%s", SockAddrToString(&kis).c_str());
        NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", __FILE__, __LINE__, name);
        NetLog().Write(4, "1_GetKISSrvLis  successful");
        NetLog().Write(4, "start GetKNSSrvLis");
        // The second step has its own request, control and thread. This worker ends without a
        // callback, and the report comes from the KNS step.
        owner.GetKNSSrvList();
        return;
    }
    // A cancelled lookup ends without a log line or a report.
    if (control.Cancelled()) return;
    NetLog().Write(4, "1_GetKISSrvList:NETWORK_ERROR");
    LogExchangeFailure(request->command, lastError);
    handle(kResultNetworkFailed);
}

// The KNS step of the node lookup, on its own thread, against the KIS server.
void GetKNSSocketFun(std::unique_ptr<RequestThreadParam> request) {
    MainNetWork& owner = *request->owner;
    RequestControl& control = *request->control;
    if (!owner.Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return;
    }
    auto handle = [&](const char* body, int length, int result, int command) {
        if (control.BeginDelivery()) RecvMainNetWork::RecvKNSSrvList(body, length, result, *request, command);
    };
    std::optional<SockAddr> kis = owner.GetServerAddress(ServerKind::KIS);
    if (!kis) {
        NetLog().Write(1, "m_KISSrvAddr=NULL");
        return handle(nullptr, 0, kResultNoServerAddress, request->command);
    }
    ExchangeSettings settings;
    // One attempt in each of the default 3 passes gives up to 3 connects, all to the KIS address
    // read above.
    settings.connectAttempts = 1;
    ExchangeResult reply = RunExchange(*kis, request->packet, control, settings);
    // Tested before the reply is looked at, so even a complete reply is dropped once the request
    // is cancelled.
    if (control.Cancelled()) return;
    if (!reply.ok) {
        LogExchangeFailure(request->command, reply.lastError);
        NetLog().Write(5, "%s(Line:%d)-In the:%s", __FILE__, __LINE__, "MainNetWork::GetKNSSocketFun");
        return handle(nullptr, 0, kResultNetworkFailed, request->command);
    }
    NetLog().Write(4, "start F_RecvProccess");
    // An empty body is passed as null, which InflateReply rejects, so a reply with result 0 and no
    // body is reported as kResultBadReplyBody.
    handle(reply.body.empty() ? nullptr : reply.body.data(), static_cast<int>(reply.body.size()), reply.header.result,
           reply.header.command);
    NetLog().Write(4, "over F_RecvProccess");
}

// Works as MainNetWork::StartRequest does, with the same holder for the record, but lets the
// caller choose the worker function.
int StartOnThread(MainNetWork& owner, std::unique_ptr<RequestThreadParam> request,
                  void (*body)(std::unique_ptr<RequestThreadParam>)) {
    std::shared_ptr<RequestControl> control = request->control;
    auto shared = std::make_shared<std::unique_ptr<RequestThreadParam>>(std::move(request));
    return owner.StartWorker(control, [shared, body] { body(std::move(*shared)); });
}

}  // namespace

void ApplyServerListRow(MainNetWork& owner, const XmlNodeList& fields, bool withKnsId) {
    ServerListRow row;
    row.ID = XmlFindChildInt(fields, "ID");
    row.SERVTYPE = XmlFindChildInt(fields, "SERVTYPE");
    row.IP = XmlFindChildText(fields, "IP");
    row.PORT = static_cast<uint16_t>(XmlFindChildInt(fields, "PORT"));
    std::optional<ServerKind> server = ServerOfType(row.SERVTYPE);
    if (!server) return;
    SockAddr address;
    ResolveSockAddr(row.IP, &address, row.PORT);
    // A later row of the same type replaces this address, while each KNS row is also kept in the
    // list below. Two rows of type 3 give two list entries and the address of the second.
    owner.SetServerAddress(*server, address);
    if (row.SERVTYPE == kTypeKns) {
        XmlRow knsRow;
        knsRow["IP"] = row.IP;
        // Kept as the reply's text, not as the 16-bit number used for the address.
        knsRow["PORT"] = XmlFindChildText(fields, "PORT");
        if (withKnsId) knsRow["KNSID"] = IntToDecString(row.ID);
        owner.AppendKnsRow(knsRow);
    }
}

// Both paths share this loop. The caller's thread adds KNSID to the KNS rows and logs more; the
// worker thread reports success only if a KNS address is known at the end.
int FetchServerList(MainNetWork& owner, RequestControl& control, bool onCallerThread) {
    const char* name = onCallerThread ? "MainNetWork::GetServerList2" : "MainNetWork::GetServerListFun";
    NetLog().Write(5, "%s(Line:%d)-ENTER:%s", __FILE__, __LINE__, name);
    if (!owner.Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL/n");
        return -1;
    }
    const int devTypeNo = owner.GetDevTypeNo();
    // Type 5 reports its failures under 2576, other types under kCmdServerList. Types 5 and 6 get
    // no callback for a success.
    const int event = devTypeNo == 5 ? 2576 : kCmdServerList;
    const bool quietSuccess = devTypeNo == 5 || devTypeNo == 6;
    const std::string packet = BuildPacket(kCmdServerList);
    int lastError = 0;

    for (int pass = 0; pass < 3 && !control.Cancelled(); ++pass) {
        // Read in each pass, so an address set after the first pass is still found.
        std::optional<SockAddr> kms = owner.GetServerAddress(ServerKind::KMS);
        if (!kms) {
            NetLog().Write(1, "m_KMSSrvAddr=NULL");
            continue;
        }
        if (onCallerThread) NetLog().Write(1, "m_KMSSrvAddr=%s", SockAddrToString(&*kms).c_str());
        ExchangeResult reply = OnePass(*kms, packet, control, 3);
        if (!reply.ok) {
            lastError = reply.lastError;
            continue;
        }
        if (reply.header.result != 0) {
            NetLog().Write(4, "1_GetKISSrvLis  failed");
            if (control.BeginDelivery()) Notify(owner, event, reply.header.result);
            // A refusal ends the loop, as the server did answer. On the caller's thread it gives
            // 0, so 0 there does not prove that the list was applied; the callback's result tells.
            return onCallerThread ? 0 : -1;
        }
        std::optional<InflatedReply> inflated = InflateReply(reply.body.data(), static_cast<int>(reply.body.size()), false);
        if (!inflated) {
            NetLog().Write(4, "1_GetKISSrvList:DE_GZIP_FAIL");
            // The closing test comes first, so a closing owner gets no report and BeginDelivery is
            // not called.
            if (!owner.IsClosing() && control.BeginDelivery()) Notify(owner, event, kResultBadReplyBody);
            return -1;
        }
        ReplyItems items = ReadItemRows(inflated->text.data(), inflated->text.size());
        if (items.Empty()) {
            NetLog().Write(4, "1_GetKISSrvList:NO_KIS OR Data Overflow");
            if (!owner.IsClosing() && control.BeginDelivery()) Notify(owner, event, kResultNoRows);
            return -1;
        }
        bool closedMidway = false;
        for (const XmlNodeList& fields : items.Rows()) {
            // Tested before each row, as closing may begin between two of them; rows applied so
            // far stay in the owner.
            if (owner.IsClosing()) {
                closedMidway = true;
                break;
            }
            ApplyServerListRow(owner, fields, onCallerThread);
        }
        if (closedMidway) {
            if (onCallerThread) return -1;
            continue;
        }
        // Reached only after the last row, so a list cut short by closing is never marked as
        // applied.
        owner.MarkServerListApplied();
        if (onCallerThread) {
            if (owner.IsClosing()) return -1;
            if (!quietSuccess && control.BeginDelivery()) Notify(owner, kCmdServerList, 0);
            NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", __FILE__, __LINE__, name);
            NetLog().Write(4, "1_GetKISSrvLis  successful");
            return 0;
        }
        if (owner.IsClosing()) continue;
        // Looks at the stored address, not at this reply's rows, so a KNS address set earlier also
        // counts.
        if (owner.GetServerAddress(ServerKind::KNS)) {
            if (!quietSuccess && control.BeginDelivery()) Notify(owner, kCmdServerList, 0);
        } else if (control.BeginDelivery()) {
            // Device types 5 and 6 get this report too; quietSuccess holds back only the success.
            Notify(owner, event, kResultNetworkFailed);
        }
        return 0;
    }
    // Reached when no pass led to a return: by cancelling, which stays silent, or after the last
    // pass.
    if (control.Cancelled()) return -1;
    LogExchangeFailure(kCmdServerList, lastError);
    NetLog().Write(5, "%s(Line:%d)-In the:%s", __FILE__, __LINE__, name);
    if (control.BeginDelivery()) Notify(owner, event, kResultNetworkFailed);
    return -1;
}

int MainNetWork::GetServerList() {
    auto control = std::make_shared<RequestControl>();
    // The lambda shares the control but holds the owner as a plain pointer, so the owner must
    // outlive the worker.
    return StartWorker(control, [this, control] { FetchServerList(*this, *control, false); });
}

int MainNetWork::GetServerList2() {
    // This control is a local that nobody else holds, so the call cannot be cancelled from
    // outside; a caller that needs that passes its own to the overload below.
    RequestControl control;
    return GetServerList2(control);
}

int MainNetWork::GetServerList2(RequestControl& control) { return FetchServerList(*this, control, true); }

int MainNetWork::GetKISSrvList(std::wstring areaId) {
    // A known KIS address ends the call with 0, no request and no callback. RecvKNSSrvList drops
    // that address after a failed exchange, which lets a later call start again.
    if (GetServerAddress(ServerKind::KIS)) {
        NetLog().Write(4, "GetKISSrvList,KIS LIST EXIST");
        return 0;
    }
    std::string body = RequestBody().AddTextW("AREAID", areaId).Dump();
    auto request = MakeRequest(*this, kCmdKisNodes, body, &RecvMainNetWork::RecvKNSSrvList);
    return StartOnThread(*this, std::move(request), &GetKISSrvListFun);
}

int MainNetWork::GetKNSSrvList() {
    // The log text says that the KNS list is being fetched.
    NetLog().Write(1, "正在获取KNS列表");
    auto request = MakeRequest(*this, kCmdKnsNodes, std::string(), &RecvMainNetWork::RecvKNSSrvList);
    int started = StartOnThread(*this, std::move(request), &GetKNSSocketFun);
    if (started != 0) NetLog().Write(4, "GetKNSSrvList Thread Open Fail,");
    return started;
}

int RecvMainNetWork::RecvKNSSrvList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                    int command) {
    MainNetWork& owner = *request.owner;
    NetLog().Write(5, "%s(Line:%d)-ENTER:%s", __FILE__, __LINE__, "RecvMainNetWork::RecvKNSSrvList");
    // All non-zero results are reported as kResultNetworkFailed, including the bad-body and
    // no-rows codes that the KIS step passes in.
    if (result != 0) {
        // Dropped before the report, so a caller that asks again at once starts afresh.
        owner.SetServerAddress(ServerKind::KIS, std::nullopt);
        Notify(owner, kEventNodeLookup, kResultNetworkFailed);
        NetLog().Write(4, "CMD = %d, ERRCODE = %d", kCmdKisNodes, kResultNetworkFailed);
        return -1;
    }
    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, false);
    if (!inflated) {
        NetLog().Write(4, "RecvKNSSrvList,DE_GZIP_FAIL");
        Notify(owner, command, kResultBadReplyBody);
        return -1;
    }
    ReplyItems items = ReadItemRows(inflated->text.data(), inflated->text.size());
    if (items.Empty()) {
        NetLog().Write(4, "RecvKNSSrvList,NO_KNSSrv OR Data Overflow");
        Notify(owner, command, kResultNoKnsNode);
        return -1;
    }
    std::vector<KnsNodeRecord> nodes;
    for (const XmlNodeList& fields : items.Rows()) nodes.push_back(ReadNode(fields));
    owner.AppendKnsNodes(nodes);
    // All nodes were appended, but the last one becomes the KNS address: of three rows, the third.
    // The check for no rows above makes back() valid.
    SockAddr kns = NodeAddress(nodes.back());
    owner.SetServerAddress(ServerKind::KNS, kns);
    owner.MarkServerListApplied();
    NetLog().Write(4, "RecvKNSSrvList,CMD = %d, ERRCODE = %d", command, 0);
    NetLog().Write(4, "m_KnSSrvAddr=%s\n", SockAddrToString(&kns).c_str());
    NetLog().Write(4, "uLognode=%d\n", nodes.back().NODEID);
    // The result comes from reading the stored address back, so 0 is reported only if the owner
    // holds a KNS address at this moment.
    Notify(owner, kEventNodeLookup, owner.GetServerAddress(ServerKind::KNS) ? 0 : kResultNetworkFailed);
    NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", __FILE__, __LINE__, "RecvMainNetWork::RecvKNSSrvList");
    return 0;
}
