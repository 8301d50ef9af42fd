// The exported interface of the video transfer service.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CTcpInterface {
public:
    CTcpInterface() = default;
    CTcpInterface(const CTcpInterface&) = default;
    CTcpInterface& operator=(const CTcpInterface&) { return *this; }

    static CTcpInterface* CreateInstance();
    static int ReleaseInstance();

    virtual ~CTcpInterface();   // 0
};
