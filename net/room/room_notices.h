// The dispatcher of the long link and the handlers of the pushed packets, one per
// command (the P2P set-up notices are the P2P session's). Every handler runs on the
// link's reader, one packet at a time.
#pragma once

struct LinkSession;
class RoomNetWork;

// One pushed packet as its handler gets it.
struct RoomNotice {
    RoomNetWork& client;
    int command;
    int result;                  // the header's result, or 0 when a body came
    const char* body;            // null when none came
    int length;
    LinkSession* link;           // the link it came on; null for none

    // Calls the room callback, unless the link has been closed since the packet came.
    void Report(void* data, int size, int event, int result) const;
    // Waits up to ms unless the link closes meanwhile; false when it closed.
    bool Pause(int ms) const;
};

void DispatchRoomCmd(int bodyLength, RoomNetWork& client, int command, const char* body, int result,
                     LinkSession* link);

namespace RecvRoomNetWork {

int RecvRegistToKns(const RoomNotice& notice);
// Room and song notices.
int RecvStateInfoNotify(const RoomNotice& notice);
int RecvQuitRoom(const RoomNotice& notice);
int RecvQuitKns(const RoomNotice& notice);
int RecvKeepAlive(const RoomNotice& notice);
int RecvAndOneSong(const RoomNotice& notice);
int RecvDeleteSongFromSonglist(const RoomNotice& notice);
int RecvNotifySing(const RoomNotice& notice);
int RecvCutOneSong(const RoomNotice& notice);
int RecvNotifyRoomID(const RoomNotice& notice);
int RecvRoomDestroyNotify(const RoomNotice& notice);
int RecvUserQuitRoom(const RoomNotice& notice);
int RecvSongReadyNotify(const RoomNotice& notice);
int RecvRoomSongList(const RoomNotice& notice);
int RecvCamState(const RoomNotice& notice);
int RecvSongReadyNotifyPeer(const RoomNotice& notice);
int RecvSongReadyNotifyPlay(const RoomNotice& notice);
int RecvServerTime(const RoomNotice& notice);
// Friend, message and account notices.
int RecvJoinFriendRequest(const RoomNotice& notice);
int RecvUnicastTextMsg(const RoomNotice& notice);
int RecvM2Fsing(const RoomNotice& notice);
int RecvEchoJoinFriendRequest(const RoomNotice& notice);
int RecvEchoM2Fsing(const RoomNotice& notice);
int RecvUpdateHeadImgNotify(const RoomNotice& notice);
int RecvAddFNotify(const RoomNotice& notice);
int RecvJoinBlackNotify(const RoomNotice& notice);
int RecvUserStateNotify(const RoomNotice& notice);
int RecvSystemInfoPlay(const RoomNotice& notice);
int RecvLoginAgainNotify(const RoomNotice& notice);
int RecvTcpInfoTransit(const RoomNotice& notice);
int RecvOpenKtvInfoNotify(const RoomNotice& notice);
int RecvShortPublicFun(const RoomNotice& notice);
int RecvSingleFeeNotify(const RoomNotice& notice);
int RecvSuccessDeleteFee(const RoomNotice& notice);
int RecvMessagePause(const RoomNotice& notice);

}  // namespace RecvRoomNetWork

// Both members' sing models combined into the model the song is sung with (0 to 4).
int CombineSingModels(int own, int pushed);
// The play time less the local time in ms; a play time so far off that the product
// would overflow counts as 2^40 seconds away.
long long PlayTimeDifferenceMs(long long playSeconds, int playMs, long long localSeconds, int localMs);
// How long the sing notice waits for a play time: the time left, at most capMs.
int PlayTimeWaitMs(long long playSeconds, int playMs, long long localSeconds, int localMs, int capMs);
