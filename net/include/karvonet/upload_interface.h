// The exported interface of the upload service: recordings sent in resumable blocks.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CUploadInterface {
public:
    CUploadInterface() = default;
    CUploadInterface(const CUploadInterface&) = default;
    CUploadInterface& operator=(const CUploadInterface&) { return *this; }

    // The shared object, made with the main interface as its owner.
    static CUploadInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    virtual ~CUploadInterface();   // 0
};
