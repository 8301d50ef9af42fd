// The long link's dispatcher: one handler per pushed command (the P2P set-up notices go to
// the P2P session); and the registration answer.
#include "core/network_log.h"
#include "karvo/event.h"
#include "karvonet/room_records.h"
#include "room/room_link.h"
#include "room/room_net_work.h"
#include "room/room_notices.h"

// Routes a packet pushed on the long link to its handler and carries reports back to the client.
// DispatchRoomCmd offers the command to the P2P session first, then bundles client, result, body
// and link into a notice and picks a handler by number. A report made through the notice is
// dropped once its link is closed, while a notice without a link still reports.
void RoomNotice::Report(void* data, int size, int event, int code) const {
    if (link && link->closed) return;   // the link was closed since: its notices are over
    client.Report(data, size, event, code);
}

// With a link the wait ends early, with false, when the link closes. Without one the local event
// is never set, so the full time passes and the answer is true.
bool RoomNotice::Pause(int ms) const {
    if (link) return link->Pause(ms);
    karvo::Event never{karvo::Event::Reset::Manual};
    never.Wait(ms);
    return true;
}

void DispatchRoomCmd(int bodyLength, RoomNetWork& client, int command, const char* body, int result,
                     LinkSession* link) {
    // A true answer ends the dispatch, so a command taken there does not reach the switch as well.
    if (client.DispatchP2PNotice(command, result, body, bodyLength, link)) return;
    const RoomNotice notice{client, command, result, body, bodyLength, link};
    using namespace RecvRoomNetWork;
    switch (command) {
        case 3: RecvRegistToKns(notice); break;
        case 5: RecvStateInfoNotify(notice); break;
        case 9: RecvQuitRoom(notice); break;
        case 10: RecvQuitKns(notice); break;
        case 1005: RecvJoinFriendRequest(notice); break;
        case 1006: RecvUnicastTextMsg(notice); break;
        case 1018: RecvKeepAlive(notice); break;
        case 1027: RecvAndOneSong(notice); break;
        case 1029: RecvDeleteSongFromSonglist(notice); break;
        case 1030: RecvNotifySing(notice); break;
        case 1031: RecvCutOneSong(notice); break;
        case 1034: RecvM2Fsing(notice); break;
        case 1035: RecvEchoJoinFriendRequest(notice); break;
        case 1040: RecvEchoM2Fsing(notice); break;
        case 1041: RecvNotifyRoomID(notice); break;
        case 2533: RecvUpdateHeadImgNotify(notice); break;
        case 2534: RecvAddFNotify(notice); break;
        case 3504: RecvRoomDestroyNotify(notice); break;
        case 3505: RecvUserQuitRoom(notice); break;
        case 3506: RecvSongReadyNotify(notice); break;
        case 3508: RecvJoinBlackNotify(notice); break;
        case 3509: RecvRoomSongList(notice); break;
        case 3510: RecvCamState(notice); break;
        case 3513: RecvSongReadyNotifyPeer(notice); break;
        case 3514: RecvSongReadyNotifyPlay(notice); break;
        case 3518: RecvUserStateNotify(notice); break;
        case 3519: RecvSystemInfoPlay(notice); break;
        case 3520: RecvLoginAgainNotify(notice); break;
        case 3522: RecvTcpInfoTransit(notice); break;
        case 3523: RecvOpenKtvInfoNotify(notice); break;
        case 3524:
        case 3525: RecvShortPublicFun(notice); break;
        case 3526: RecvSingleFeeNotify(notice); break;
        case 3527: RecvSuccessDeleteFee(notice); break;
        case 3528: RecvMessagePause(notice); break;
        case 4501: RecvServerTime(notice); break;
        // Logging is enough here: the long link's reader has already taken the whole body off the
        // stream, so the next read starts at a header.
        default: NetLog().Write(4, "未知指令= %d", command); break;
    }
}

namespace RecvRoomNetWork {

int RecvRegistToKns(const RoomNotice& notice) {
    RoomNetWork& client = notice.client;
    // On a refusal the stored state type is not cleared, so a later successful registration still
    // sends it.
    if (notice.result != 0) {
        notice.Report(nullptr, 0, 3, notice.result);
        return -1;
    }
    notice.Report(nullptr, 0, 3, 0);
    // The report above may have led to the link being closed; the state is then neither sent nor
    // cleared.
    if (notice.link && notice.link->closed) return -1;
    StateInfoNotifyItem state;
    state.USERID = client.UserId();
    state.ACTTYPE = client.ActType();
    // Has to be read before SetStateType(0) below, or the notice would carry 0.
    state.STATETYPE = client.StateType();
    // The stored state is sent once: it is cleared before the notice leaves, so nobody
    // sees the notice while the old state still stands.
    client.SetStateType(0);
    client.StateInfoNotify(&state);
    return 0;
}

}  // namespace RecvRoomNetWork
