// The exported interface of the video transfer service: announcements of video uploads
// and downloads to the video server. The order of the virtual operations is the
// contract with the programs.
#pragma once

#include <string>

#include "karvonet/export.h"
#include "karvonet/net_callback.h"

class KARVONET_API CTcpInterface {
public:
    CTcpInterface() = default;
    CTcpInterface(const CTcpInterface&) = default;
    CTcpInterface& operator=(const CTcpInterface&) { return *this; }

    static CTcpInterface* CreateInstance();
    static int ReleaseInstance();

    virtual ~CTcpInterface();                                                     // 0
    virtual void SetCallBackFunc(NetCallback callback) = 0;                       // 1
    virtual int UploadVedioReq(const std::wstring& userId, int dataType) = 0;     // 2
    virtual int UploadFile() = 0;                                                 // 3
    virtual int DownLoadVedioReq(const std::wstring& userId, int dataType) = 0;   // 4
    virtual void CloseUploadLink() = 0;                                           // 5
    virtual void CloseDownloadLink() = 0;                                         // 6
};
