// The exported interface of the user-data service with its local cache.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CUserDataInterface {
public:
    CUserDataInterface() = default;
    CUserDataInterface(const CUserDataInterface&) = default;
    CUserDataInterface& operator=(const CUserDataInterface&) { return *this; }

    static CUserDataInterface* CreateInstance();
    static CUserDataInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    virtual ~CUserDataInterface();   // 0
};
