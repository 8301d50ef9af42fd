// The exported interface of the upload service: recordings sent in resumable blocks.
// The order of the virtual operations is the contract with the programs.
#pragma once

#include <string>

#include "karvonet/export.h"
#include "karvonet/net_callback.h"

class KARVONET_API CUploadInterface {
public:
    CUploadInterface() = default;
    CUploadInterface(const CUploadInterface&) = default;
    CUploadInterface& operator=(const CUploadInterface&) { return *this; }

    // The shared object, made with the main interface as its owner.
    static CUploadInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    virtual ~CUploadInterface();                                                                 // 0
    virtual void SetCallBackFunc(NetCallback callback) = 0;                                      // 1
    virtual void SetSessionID(const std::string& session) = 0;                                   // 2
    virtual int CreateUpLoadLongLink() = 0;                                                      // 3
    virtual void CloseUpLoadLongLink() = 0;                                                      // 4
    virtual int RequestUploadID(const wchar_t* fileType, const wchar_t* filePath, const wchar_t* key) = 0;  // 5
    virtual int SongFileUpload(int uploadId, const std::string& path) = 0;                       // 6
    virtual int SaveBreakInfo() = 0;                                                             // 7
    virtual int SetBreakInfoFile(const std::string& path) = 0;                                   // 8
    virtual void DeleteBreakInfo(int uploadId) = 0;                                              // 9
    virtual int PauseUpload() = 0;                                                               // 10
    virtual int CancelUpload() = 0;                                                              // 11
};
