// The exported interface of the update service.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CUpdateInterface {
public:
    CUpdateInterface() = default;
    CUpdateInterface(const CUpdateInterface&) = default;
    CUpdateInterface& operator=(const CUpdateInterface&) { return *this; }

    static CUpdateInterface* CreateInstance();
    static int ReleaseInstance();

    virtual ~CUpdateInterface();   // 0
};
