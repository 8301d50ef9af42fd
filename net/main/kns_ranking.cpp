// Ranks the KNS servers of the last server list by how fast they answer from here,
// remembers the ranking per own address in "Data/KNSServerSort.xml", and asks the KMS
// server for the client's own address.
#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "core/base_sock.h"
#include "core/config_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "karvo/tick_count.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_worker.h"

namespace {

constexpr uint16_t kCmdSpeedProbe = 1000;
constexpr uint16_t kCmdClientAddress = 2010;

constexpr int kTries = 3;
constexpr int kProbeTimeOutSeconds = 5;        // send and receive of the speed probe
constexpr int kAddressSendTimeOutSeconds = 5;
constexpr int kAddressRecvTimeOutSeconds = 10;

// The ranking file keeps the servers of at most this many own addresses; ranking for a
// new address drops the entries of the oldest one. Ranking again for a known address
// replaces its entries, so the file stays small however often a member logs in.
constexpr size_t kKnsSortAddressCap = 32;

// Reads and discards a reply body of the announced length, without allocating for it.
bool DrainBody(BaseSock& sock, uint32_t length) {
    if (length > kReplyBodyCap) return false;
    char chunk[4096];
    while (length > 0) {
        const int part = static_cast<int>(std::min<uint32_t>(length, sizeof chunk));
        if (sock.Recv(chunk, part) != part) return false;
        length -= static_cast<uint32_t>(part);
    }
    return true;
}

// The LOCALIP children of the ranking root, in document order, with their "IP" text.
std::vector<std::pair<xmlNode*, std::string>> LocalEntries(xmlNode* root) {
    std::vector<std::pair<xmlNode*, std::string>> entries;
    for (xmlNode* child : XmlChildElements(root)) {
        if (XmlNodeName(child) == "LOCALIP") entries.emplace_back(child, XmlFindChildText(XmlChildElements(child), "IP"));
    }
    return entries;
}

// Makes room for the ranking of ownAddress: its earlier entries go, and so do the
// entries of the oldest addresses while the cap would be exceeded.
void ForgetOldEntries(xmlNode* root, const std::string& ownAddress) {
    auto entries = LocalEntries(root);
    std::vector<std::string> addresses;   // distinct, oldest first
    for (const auto& [node, address] : entries) {
        if (address != ownAddress && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    std::set<std::string> dropped{ownAddress};
    for (size_t i = 0; i + kKnsSortAddressCap <= addresses.size(); ++i) dropped.insert(addresses[i]);
    for (const auto& [node, address] : entries) {
        if (dropped.count(address) != 0) XmlRemoveNode(node);
    }
}

void AddTextChild(xmlNode* parent, const char* name, const std::string& text) {
    XmlAddChild(XmlNewTextNode(name, text), parent);
}

}  // namespace

int MainNetWork::TestKisNet(const std::string& ip, const std::string& port) {
    RequestControl control;
    return TestKisNet(ip, port, control);
}

int MainNetWork::TestKisNet(const std::string& ip, const std::string& port, RequestControl& control) {
    const char* name = "MainNetWork::TestKisNet";
    KARVO_LOG_ENTER(name);
    if (ip.empty()) return -1;
    SockAddr address;
    ResolveSockAddr(ip, &address, static_cast<uint16_t>(ConfigInt(port)));
    const std::string probe = BuildPacket(kCmdSpeedProbe);

    int lastError = 0;
    for (int attempt = 0; attempt < kTries && !control.Cancelled(); ++attempt) {
        BaseSock sock;
        const RequestControl::ActiveSocket active(control, sock);   // a cancel wakes the probe wherever it waits
        if (!sock.CreateStream()) {
            lastError = karvo::LastSocketError();
            continue;
        }
        NetLog().Write(1, "m_KNSSrvAddr=%s", SockAddrToString(&address).c_str());
        sock.SetSendTimeOut(kProbeTimeOutSeconds);
        if (!sock.Connect(&address)) {
            lastError = karvo::LastSocketError();
            continue;
        }
        NetLog().Write(3, "m_socket2.Connect\n");
        const uint32_t start = karvo::GetTickCount();
        if (sock.Send(probe.data(), static_cast<int>(probe.size())) != static_cast<int>(probe.size())) {
            lastError = karvo::LastSocketError();
            continue;
        }
        sock.SetRecvTimeOut(kProbeTimeOutSeconds);
        CMD_HEADER_T header;
        if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) {
            lastError = karvo::LastSocketError();
            continue;
        }
        if (header.result != 0) {
            NetLog().Write(4, "Test Speed failed!!!");
            return -1;
        }
        if (!DrainBody(sock, header.bodyLength)) {
            lastError = karvo::LastSocketError();
            continue;
        }
        // Unsigned difference: a wrap of the tick counter between the two reads does no harm.
        const uint32_t elapsed = karvo::GetTickCount() - start;
        sock.Close();
        KARVO_LOG_LEAVE(name);
        return static_cast<int>(std::min<uint32_t>(elapsed, INT_MAX));
    }
    NetLog().Write(3, "111111\n");
    NetLog().Write(3, "22222222\n");
    NetLog().Write(3, "3333333\n");
    NetLog().Write(3, "4444444\n");
    LogExchangeFailure(kCmdSpeedProbe, lastError);
    KARVO_LOG_IN_THE(name);
    return -1;
}

int MainNetWork::SortKnsSrvList() {
    RequestControl control;
    return SortKnsSrvList(control);
}

int MainNetWork::SortKnsSrvList(RequestControl& control) {
    const XmlRowSet servers = GetKnsRows();
    NetLog().Write(1, "kns_index = %d", static_cast<int>(servers.size()));

    struct Entry {
        int time;
        XmlRow row;
    };
    std::vector<Entry> ranking;   // ascending time; equal times in the order tested
    for (const XmlRow& server : servers) {
        if (IsClosing() || control.Cancelled()) return -1;
        const int time = TestKisNet(XmlRowValue(server, "IP"), XmlRowValue(server, "PORT"), control);
        if (time < 0) continue;
        Entry entry{time,
                    {{"KNSIP", XmlRowValue(server, "IP")},
                     {"KNSPORT", XmlRowValue(server, "PORT")},
                     {"KNSID", XmlRowValue(server, "KNSID")},
                     {"TIME", std::to_string(time)}}};
        auto slower = std::upper_bound(ranking.begin(), ranking.end(), time,
                                       [](int t, const Entry& e) { return t < e.time; });
        ranking.insert(slower, std::move(entry));
    }
    if (ranking.empty()) return -1;

    const XmlRow& fastest = ranking.front().row;
    SockAddr address;
    ResolveSockAddr(XmlRowValue(fastest, "KNSIP"), &address, static_cast<uint16_t>(ConfigInt(XmlRowValue(fastest, "KNSPORT"))));
    SetServerAddress(ServerKind::KNS, address);
    if (IsClosing() || control.Cancelled()) return -1;

    const std::string ownAddress = GetWanIP();
    std::lock_guard<std::mutex> guard(m_knsSortLock);
    XmlNodeList roots = m_KnsSortDoc.SelectNodes("//ROOT");
    xmlNode* root = roots.empty() ? nullptr : roots.front();
    if (root == nullptr) {
        // Not a ranking document (or none could be made at start): begin a new one.
        m_KnsSortDoc = XmlDoc::Create();
        root = m_KnsSortDoc.CreateRoot("ROOT");
    }
    ForgetOldEntries(root, ownAddress);
    for (const Entry& entry : ranking) {
        xmlNode* local = XmlNewNode("LOCALIP");
        if (!XmlAddChild(local, root)) break;
        AddTextChild(local, "IP", ownAddress);
        AddTextChild(local, "PORT", "0");
        AddTextChild(local, "KNSID", XmlRowValue(entry.row, "KNSID"));
        AddTextChild(local, "KNSIP", XmlRowValue(entry.row, "KNSIP"));
        AddTextChild(local, "KNSPORT", XmlRowValue(entry.row, "KNSPORT"));
    }
    m_KnsSortDoc.SaveFile(m_KnsSortPath);
    return 0;
}

void MainNetWork::GetClientIP222() {
    const char* name = "MainNetWork::GetClientIP222";
    NetLog().Write(4, "GetClientIP222:NETWORK_ERROR");
    KARVO_LOG_ENTER(name);
    auto notify = [this](int event, int result) {
        if (NetCallback callback = Callback()) callback(nullptr, 0, event, result);
    };
    const std::string packet = BuildPacket(kCmdClientAddress);
    RequestControl control;
    ExchangeSettings settings;
    settings.passes = 1;
    settings.connectAttempts = 1;
    settings.setUpSendTimeOutSeconds = kAddressSendTimeOutSeconds;
    settings.sendTimeOutSeconds = kAddressSendTimeOutSeconds;
    settings.recvTimeOutSeconds = kAddressRecvTimeOutSeconds;

    int lastError = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::optional<SockAddr> kms = GetServerAddress(ServerKind::KMS);
        if (!kms) {
            NetLog().Write(1, "GetClientIP222:m_KMSSrvAddr=NULL");
            continue;
        }
        NetLog().Write(1, "GetClientIP222:m_KMSSrvAddr=%s", SockAddrToString(&*kms).c_str());
        ExchangeResult reply = RunExchange(*kms, packet, control, settings);
        if (!reply.ok) {
            lastError = reply.lastError;
            continue;
        }
        if (reply.header.result != 0) return;
        std::optional<InflatedReply> inflated =
            InflateReply(reply.body.data(), static_cast<int>(reply.body.size()), false);
        if (!inflated) {
            NetLog().Write(4, "GetClientIP222:DE_GZIP_FAIL");
            notify(reply.header.command, kResultBadReplyBody);
            return;
        }
        const XmlRowSet rows = XmlTextToRows(inflated->text.data(), inflated->text.size());
        if (!rows.empty()) {
            const std::string clientIp = XmlRowValue(rows.front(), "IP");
            SetClientIP(clientIp);
            const XmlRow ownRow{{"CIP", clientIp}, {"PORT", ""}};
            SetKnsRows({ownRow});
            AppendKisRow(ownRow);
        }
        KARVO_LOG_LEAVE(name);
        return;
    }
    LogExchangeFailure(kCmdClientAddress, lastError);
    KARVO_LOG_IN_THE(name);
    notify(kCmdClientAddress, kResultNetworkFailed);
}
