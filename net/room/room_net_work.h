// The room service client behind CRoomInterface.
#pragma once

#include "karvonet/room_interface.h"

class MainNetWork;

class RoomNetWork : public CRoomInterface {
public:
    RoomNetWork();
    ~RoomNetWork() override;

    // The main service object whose login check and servers the room service uses.
    void SetOwner(void* owner);

private:
    MainNetWork* m_owner = nullptr;
};
