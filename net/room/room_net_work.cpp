#include "room/room_net_work.h"

#include "core/network_log.h"
#include "core/sock_addr.h"

RoomNetWork::RoomNetWork() {
    NetLog().Write(1, "RoomNetWork:V0.1.1.3");
    InitWinsock();
}

RoomNetWork::~RoomNetWork() = default;

void RoomNetWork::SetOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }
