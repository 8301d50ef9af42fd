// The peer-to-peer side of the room client: the P2P slots, the channels the room
// notices touch, and the handlers of the P2P set-up notices. The transport is not
// wired in yet: every slot here gives its failure value, the channel parts answer as
// idle channels do, and the P2P notices are logged and dropped.
#include "core/network_log.h"
#include "room/room_net_work.h"
#include "room/room_notices.h"

struct RoomP2PChannels {};

RoomP2PChannels* MakeRoomP2PChannels(RoomNetWork&) { return new RoomP2PChannels(); }

void RoomP2PChannelsDeleter::operator()(RoomP2PChannels* channels) const { delete channels; }

namespace {

void P2PSendFrame(const void*, int, int, int, int, CRoomInterface*) {}

int DropP2PNotice(const RoomNotice& notice) {
    NetLog().Write(4, "P2P notice not handled, CMD = %d", notice.command);
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- slots

P2PSendFunc RoomNetWork::GetP2PSendFunc() { return &P2PSendFrame; }
int RoomNetWork::SetP2PRecvCallBack(P2PRecvCallBack, int type, int) { return type; }
int RoomNetWork::P2PHeartBeat(std::string, uint16_t*, std::wstring) { return -1; }
int RoomNetWork::RepeatP2PHeartBeat() { return -1; }
int RoomNetWork::P2PRequest(std::wstring, std::wstring, std::wstring, int, int) { return -1; }
int RoomNetWork::EchoP2PRequest(std::wstring, std::wstring, std::wstring, int, int, int) { return -1; }
int RoomNetWork::CancelP2PRequest(std::wstring, std::wstring, std::wstring, int, int) { return -1; }
int RoomNetWork::FinishP2PNotify(std::wstring, std::wstring, std::wstring, int, int) { return -1; }
int RoomNetWork::StartP2PAsFirst(std::string, int, const IpPortNotifyItem*) { return -1; }
int RoomNetWork::IntelSongReadyNotifyPeer(int) { return -1; }
int RoomNetWork::PeerToPeerTimeRequest() { return -1; }
int RoomNetWork::SetSendOrNot(int flag) { return flag; }
int RoomNetWork::SetP2PAddress(const IpPortNotifyItem*) { return -1; }

// ---------------------------------------------------------------- channel parts

void RoomNetWork::ResetP2PChannels() {}
void RoomNetWork::ResetP2POnRoomDestroy() {}
// A channel that has measured nothing reports its start level 5 and an average of 0.
int RoomNetWork::AudioAverageLevel() { return 5; }
int RoomNetWork::AudioLastAverageLevel() { return 0; }

int TimeTextToSeconds(const char*, int*, int*) { return -1; }

// ---------------------------------------------------------------- notices

namespace RecvRoomNetWork {

int RecvP2PAudioRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvP2PVideoRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvEchoP2PAudioRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvEchoP2PAudioNotifyRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvEchoP2PVideoRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvEchoP2PVideoNotifyRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvP2PRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvEchoP2PRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvIpPortNotify(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvCancelP2PRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvFinishP2PNotify(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvPeerToPeerTimeRequest(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvPeerToPeerTimeEcho(const RoomNotice& notice) { return DropP2PNotice(notice); }
int RecvNotifyUDPSuccess(const RoomNotice& notice) { return DropP2PNotice(notice); }

}  // namespace RecvRoomNetWork
