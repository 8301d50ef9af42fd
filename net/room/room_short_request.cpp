// The generic short request and its answer (waiting for the record sets).
#include "room/room_net_work.h"
#include "room/room_notices.h"
#include "room/room_request.h"

int RoomNetWork::KnsShortWorkFun(CParsePacket*) { return -1; }
void RoomNetWork::PublicSocketWorkFun(RoomRequestParam&, RequestControl&) {}

namespace RecvRoomNetWork {
int RecvShortPublicFun(const RoomNotice&) { return -1; }
}  // namespace RecvRoomNetWork
