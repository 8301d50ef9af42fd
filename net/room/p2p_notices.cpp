// The handlers of the P2P notices the KNS server pushes on the long link: compressed XML
// whose ITEM rows become records for the room callback, plus the few notices that move
// the session along (addresses, UDP link, delay measurement).
#include <optional>
#include <vector>

#include "core/network_log.h"
#include "core/reply_items.h"
#include "room/p2p_session.h"
#include "room/room_notice_family.h"

namespace {

// The room's notice family, reported to the room: a result code, a body that does not
// inflate and a body without rows end the handler (empty result).
std::optional<PushRows> ReadNotice(P2PRoomLink& room, const char* name, int command, int result, const char* body,
                                   size_t length) {
    // The reporter keeps the argument order of the room callback (data, size, event, code) and
    // captures room by reference, so failures found while opening the notice go out through the
    // same Report call as the records do.
    const NoticeReport report = [&room](void* data, int size, int event, int code) {
        room.Report(data, size, event, code);
    };
    return OpenPush(report, command, result, body, length, NoticeSpec{name});
}

// One record per row, all handed over at once as a std::vector.
template <typename Record, typename Fill>
void ReportRecords(P2PRoomLink& room, const char* name, int command, int result, const char* body, size_t length,
                   Fill fill) {
    // ReadNotice was handed the room's reporter, so when it comes back empty there is nothing left
    // to report here. A handler past this point has at least one row.
    std::optional<PushRows> rows = ReadNotice(room, name, command, result, body, length);
    if (!rows) return;
    std::vector<Record> records;
    records.reserve(rows->items.Rows().size());
    for (const XmlNodeList& row : rows->items.Rows()) records.push_back(fill(row));
    // The callback gets an untyped pointer and a size of 0, so the receiver must know from the
    // command which Record the vector holds. The vector is a local: the pointer is good only until
    // this function returns.
    room.Report(&records, 0, command, 0);
    KARVO_LOG_LEAVE(name);
}

// Serves both the audio and the video request; the record holds nothing that tells them apart,
// only the command passed to Report does.
P2PMediaRequestItem ReadMediaRequest(const XmlNodeList& row) {
    P2PMediaRequestItem item;
    item.MYID = XmlFindChildTextW(row, "MYID");
    item.MYNODEID = XmlFindChildInt(row, "MYNODEID");
    return item;
}

// Shared by the P2P request, its cancellation and the finish notice, so a field added here is
// looked up in all three.
P2PRequestItem ReadP2PRequest(const XmlNodeList& row) {
    P2PRequestItem item;
    item.OPTTYPE = XmlFindChildInt(row, "OPTTYPE");
    item.MYID = XmlFindChildTextW(row, "MYID");
    item.MYNICKNAME = XmlFindChildTextW(row, "MYNICKNAME");
    item.MYNODEID = XmlFindChildInt(row, "MYNODEID");
    return item;
}

// The echo notices read different subsets of the same record.
struct EchoFields {
    // Callers fill these flags by position, as in {false, false, true}, which asks for MYNODEID
    // alone. Reordering the members would change what each notice reads without a compile error.
    bool optType;
    bool nickName;
    bool nodeId;
};

// USERID and ISSUCCESS are read for each echo notice; the other three only when their flag is set.
// A field left out keeps what EchoP2PItem's own definition gives it, so the receiver cannot tell
// from the record that it was not read.
EchoP2PItem ReadEcho(const XmlNodeList& row, EchoFields fields) {
    EchoP2PItem item;
    if (fields.optType) item.OPTTYPE = XmlFindChildInt(row, "OPTTYPE");
    item.USERID = XmlFindChildTextW(row, "USERID");
    if (fields.nickName) item.MYNICKNAME = XmlFindChildTextW(row, "MYNICKNAME");
    if (fields.nodeId) item.MYNODEID = XmlFindChildInt(row, "MYNODEID");
    item.ISSUCCESS = XmlFindChildInt(row, "ISSUCCESS");
    return item;
}

EchoP2PAudioNotifyItem ReadAudioNotify(const XmlNodeList& row) {
    EchoP2PAudioNotifyItem item;
    item.USERID = XmlFindChildTextW(row, "USERID");
    item.WANIP = XmlFindChildText(row, "WANIP");
    item.WANAUDIOPORT = XmlFindChildInt(row, "WANAUDIOPORT");
    item.LANIP = XmlFindChildText(row, "LANIP");
    // The element name has no PORT at its end, unlike WANAUDIOPORT. It is the name looked up in
    // the row, so it cannot be evened out on this side alone.
    item.LANAUDIO = XmlFindChildInt(row, "LANAUDIO");
    return item;
}

EchoP2PVideoNotifyItem ReadVideoNotify(const XmlNodeList& row) {
    EchoP2PVideoNotifyItem item;
    item.USERID = XmlFindChildTextW(row, "USERID");
    item.WANIP = XmlFindChildText(row, "WANIP");
    item.WANAUDIOPORT = XmlFindChildInt(row, "WANAUDIOPORT");
    item.WANVIDEOPORT = XmlFindChildInt(row, "WANVIDEOPORT");
    item.LANIP = XmlFindChildText(row, "LANIP");
    item.LANAUDIO = XmlFindChildInt(row, "LANAUDIO");
    item.LANVIDEOPORT = XmlFindChildInt(row, "LANVIDEOPORT");
    return item;
}

// The row carries two address sets, one with plain names and one with the MY prefix. Each has a
// WAN and a LAN address with an audio and a video port, and both sets are copied as they come,
// without checks.
IpPortNotifyItem ReadIpPort(const XmlNodeList& row) {
    IpPortNotifyItem item;
    item.OPTTYPE = XmlFindChildInt(row, "OPTTYPE");
    item.USERID = XmlFindChildTextW(row, "USERID");
    item.FNICKNAME = XmlFindChildTextW(row, "FNICKNAME");
    item.WANIP = XmlFindChildText(row, "WANIP");
    item.LANIP = XmlFindChildText(row, "LANIP");
    item.WANAUDIOPORT = XmlFindChildInt(row, "WANAUDIOPORT");
    item.WANVIDEOPORT = XmlFindChildInt(row, "WANVIDEOPORT");
    item.LANVIDEOPORT = XmlFindChildInt(row, "LANVIDEOPORT");
    item.LANAUDIO = XmlFindChildInt(row, "LANAUDIO");
    item.MYWANIP = XmlFindChildText(row, "MYWANIP");
    item.MYLANIP = XmlFindChildText(row, "MYLANIP");
    item.MYWANAUDIOPORT = XmlFindChildInt(row, "MYWANAUDIOPORT");
    item.MYWANVIDEOPORT = XmlFindChildInt(row, "MYWANVIDEOPORT");
    item.MYLANAUDIO = XmlFindChildInt(row, "MYLANAUDIO");
    item.MYLANVIDEOPORT = XmlFindChildInt(row, "MYLANVIDEOPORT");
    return item;
}

// The ROOMID of the last row.
std::wstring LastRoomId(const PushRows& rows) { return XmlFindChildTextW(rows.items.Rows().back(), "ROOMID"); }

}  // namespace

// The return value tells only whether the command belongs to this family: true also covers a
// notice whose result code or body was refused, since the handlers report that themselves. An
// unknown command returns false with nothing reported, leaving it to the caller.
bool P2PSession::DispatchNotice(int command, int result, const char* body, size_t length) {
    switch (command) {
        case kCmdP2PAudioRequest:
            ReportRecords<P2PMediaRequestItem>(m_room, "RecvRoomNetWork::RecvP2PAudioRequest", command, result, body,
                                               length, ReadMediaRequest);
            return true;
        case kCmdP2PVideoRequest:
            ReportRecords<P2PMediaRequestItem>(m_room, "RecvRoomNetWork::RecvP2PVideoRequest", command, result, body,
                                               length, ReadMediaRequest);
            return true;
        case kCmdEchoP2PAudioRequest:
            RecvEchoP2PAudioRequest(result, body, length);
            return true;
        case kCmdEchoP2PAudioNotify:
            ReportRecords<EchoP2PAudioNotifyItem>(m_room, "RecvRoomNetWork::RecvEchoP2PAudioNotifyRequest", command,
                                                  result, body, length, ReadAudioNotify);
            return true;
        case kCmdEchoP2PVideoRequest:
            ReportRecords<EchoP2PItem>(m_room, "RecvRoomNetWork::RecvEchoP2PVideoRequest", command, result, body,
                                       length, [](const XmlNodeList& row) { return ReadEcho(row, {false, false, true}); });
            return true;
        case kCmdEchoP2PVideoNotify:
            ReportRecords<EchoP2PVideoNotifyItem>(m_room, "RecvRoomNetWork::RecvEchoP2PVideoNotifyRequest", command,
                                                  result, body, length, ReadVideoNotify);
            return true;
        case kCmdP2PRequest:
            ReportRecords<P2PRequestItem>(m_room, "RecvRoomNetWork::RecvP2PRequest", command, result, body, length,
                                          ReadP2PRequest);
            return true;
        case kCmdEchoP2PRequest:
            ReportRecords<EchoP2PItem>(m_room, "RecvRoomNetWork::RecvEchoP2PRequest", command, result, body, length,
                                       [](const XmlNodeList& row) { return ReadEcho(row, {true, true, true}); });
            return true;
        case kCmdIpPortNotify:
            RecvIpPortNotify(result, body, length);
            return true;
        case kCmdCancelP2PRequest:
            ReportRecords<P2PRequestItem>(m_room, "RecvRoomNetWork::RecvCancelP2PRequest", command, result, body,
                                          length, ReadP2PRequest);
            return true;
        case kCmdFinishP2PNotify:
            ReportRecords<P2PRequestItem>(m_room, "RecvRoomNetWork::RecvFinishP2PNotify", command, result, body,
                                          length, ReadP2PRequest);
            return true;
        case kCmdPeerToPeerTimeRequest:
            RecvPeerToPeerTimeRequest(result, body, length);
            return true;
        case kCmdPeerToPeerTimeEcho:
            RecvPeerToPeerTimeEcho(result, body, length);
            return true;
        case kCmdNotifyUdpSuccess:
            // This notice is judged by its result code alone, so the body is not passed on.
            RecvNotifyUDPSuccess(result);
            return true;
        default:
            return false;
    }
}

// Kept apart from ReportRecords because it acts on the answer before handing it over. Only the
// first row decides whether the addresses are sent, while all rows are reported.
void P2PSession::RecvEchoP2PAudioRequest(int result, const char* body, size_t length) {
    const char* name = "RecvRoomNetWork::RecvEchoP2PAudioRequest";
    std::optional<PushRows> rows = ReadNotice(m_room, name, kCmdEchoP2PAudioRequest, result, body, length);
    if (!rows) return;
    std::vector<EchoP2PItem> records;
    // With all three flags off, just USERID and ISSUCCESS are read. ReadNotice has ruled out an
    // empty row list, which the front() call below depends on.
    for (const XmlNodeList& row : rows->items.Rows()) records.push_back(ReadEcho(row, {false, false, false}));
    // The peer took the audio request: ask its server to pass on our audio addresses.
    if (records.front().ISSUCCESS == 1) m_room.P2PAudioNotifyRequest(records.front().USERID, 0);
    m_room.Report(&records, 0, kCmdEchoP2PAudioRequest, 0);
    KARVO_LOG_LEAVE(name);
}

void P2PSession::RecvIpPortNotify(int result, const char* body, size_t length) {
    // A new session with the peer: both channels start over, whatever the notice says.
    m_audioNet->SetSendCount(P2PNetWork::kFirstSendCount);
    // 5 is the best level. Once the totals are cleared, GetAverageLevel falls back to the last
    // level, so the audio channel shows 5 until a ping answer is measured.
    m_audioNet->SetLastLevel(5);
    for (P2PNetWork* channel : {m_audioNet.get(), m_videoNet.get()}) {
        channel->ClearLevelTotals();
        // Sending may have been switched off earlier, and SendDataCallBac drops frames while it is
        // off.
        channel->SetSendEnabled(1);
        NetLog().Write(4, "SetSendOrNot,flag:%d", 1);
    }
    const char* name = "RecvRoomNetWork::RecvIpPortNotify";
    std::optional<PushRows> rows = ReadNotice(m_room, name, kCmdIpPortNotify, result, body, length);
    if (!rows) return;
    std::vector<IpPortNotifyItem> records;
    // Space for all rows is taken up front, so push_back never moves the records and a pointer to
    // the first stays valid until the handler returns. Unlike in ReportRecords, the callback's
    // data is an IpPortNotifyItem, not a vector.
    records.reserve(rows->items.Rows().size());
    for (const XmlNodeList& row : rows->items.Rows()) {
        records.push_back(ReadIpPort(row));
        m_room.Report(&records.front(), static_cast<int>(rows->textLength), kCmdIpPortNotify, 0);
    }
    // 2 is the "link is up" state of RecvNotifyUDPSuccess: a confirmation arriving after this is
    // reported at once instead of being held back as the first of two.
    udp_success_flag = 2;
    KARVO_LOG_LEAVE(name);
}

void P2PSession::RecvPeerToPeerTimeRequest(int result, const char* body, size_t length) {
    const char* name = "RecvRoomNetWork::RecvPeerToPeerTimeRequest";
    std::optional<PushRows> rows = ReadNotice(m_room, name, kCmdPeerToPeerTimeRequest, result, body, length);
    if (!rows) return;
    // Taking the last row needs a non-empty list, which the check above guarantees.
    std::wstring roomId = LastRoomId(*rows);
    // The answer goes out before the room callback runs, so time spent in the callback does not
    // delay it.
    EchoPeerToPeerTime(roomId);
    m_room.Report(&roomId, 0, kCmdPeerToPeerTimeRequest, 0);
    KARVO_LOG_LEAVE(name);
}

void P2PSession::RecvPeerToPeerTimeEcho(int result, const char* body, size_t length) {
    const char* name = "RecvRoomNetWork::RecvPeerToPeerTimeEcho";
    if (result != 0) {
        // Called only for its reporting of the failed result. Returning here leaves the echo time
        // and the step untouched, so a failed echo does not count as a measurement.
        ReadNotice(m_room, name, kCmdPeerToPeerTimeEcho, result, body, length);
        return;
    }
    // The arrival is stamped before the body is inflated and parsed, which keeps that work out of
    // the measured round trip.
    StampEcho();
    // The step alternates: 1 becomes 2, anything else becomes 1. From 0, successive echoes give 1,
    // 2, 1, 2, so each pair makes one full measurement.
    const int step = m_delayStep == 1 ? 2 : 1;
    m_delayStep = step;
    std::optional<PushRows> rows = ReadNotice(m_room, name, kCmdPeerToPeerTimeEcho, result, body, length);
    if (!rows) return;
    std::wstring roomId = LastRoomId(*rows);

    if (step == 1) {
        // First round trip measured; a second one follows before the song starts.
        {
            // m_delayLock covers only the stored half delay; the block ends before the log write
            // and the next request so that neither runs under the lock.
            std::lock_guard<std::mutex> guard(m_delayLock);
            m_halfDelay1 =
                HalfDelay(request_time_second, request_time_msecond, echo_time_second, echo_time_msecond);
        }
        NetLog().Write(4, "delaydif:\n");
        PeerToPeerTimeRequest();
        return;
    }
    // Reached on the second echo only. Step 1 returned above without a report, so the room hears
    // of this notice once per pair.
    IntelSongReadyNotifyPlay(m_songSeq);
    StartPeerToPeerDelay();
    m_room.Report(&roomId, 0, kCmdPeerToPeerTimeEcho, 0);
    KARVO_LOG_LEAVE(name);
}

// A failed registration is reported with its code and leaves udp_success_flag alone, so it does
// not use up one of the two confirmations.
void P2PSession::RecvNotifyUDPSuccess(int result) {
    if (result != 0) {
        m_room.Report(nullptr, 0, kCmdNotifyUdpSuccess, result);
        return;
    }
    // The server confirms each channel's registration; the second confirmation means the
    // UDP link is up.
    int expected = 0;
    // The exchange tests and sets in one step, so of two confirmations handled at the same time
    // only one can move the flag from 0 to 1. That first one is logged but not reported to the
    // room.
    if (udp_success_flag.compare_exchange_strong(expected, 1)) {
        NetLog().Write(4, "UDP  success1!\n");
        return;
    }
    // A failed exchange writes the flag's current value into expected, so it must be set again
    // before the next try.
    expected = 1;
    if (udp_success_flag.compare_exchange_strong(expected, 2)) NetLog().Write(4, "UDP  success2!\n");
    // With the flag at 1 the second confirmation moves it to 2 and is logged; with the flag
    // already at 2 both exchanges fail and nothing is logged. Either way the room gets the
    // success.
    m_room.Report(nullptr, 0, kCmdNotifyUdpSuccess, 0);
}
