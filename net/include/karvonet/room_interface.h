// The exported interface of the room service and the peer-to-peer transport.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CRoomInterface {
public:
    CRoomInterface() = default;
    CRoomInterface(const CRoomInterface&) = default;
    CRoomInterface& operator=(const CRoomInterface&) { return *this; }

    static CRoomInterface* CreateInstance();
    static CRoomInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    virtual ~CRoomInterface();   // 0
};
