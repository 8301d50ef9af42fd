// The exported interface of the user-data service with its local cache. Every read
// request answers twice through the callback: at once from the cache, on the caller's
// thread, and later with the server's reply. The order of the virtual operations is the
// contract with the programs: never move a slot.
#pragma once

#include <string>

#include "karvonet/export.h"
#include "karvonet/net_callback.h"
#include "karvonet/user_data_records.h"

class KARVONET_API CUserDataInterface {
public:
    CUserDataInterface() = default;
    CUserDataInterface(const CUserDataInterface&) = default;
    CUserDataInterface& operator=(const CUserDataInterface&) { return *this; }

    // The shared object; the first call with an owner (the CMainInterface object) makes
    // it and loads the cache. Every call adds one use.
    static CUserDataInterface* CreateInstance();
    static CUserDataInterface* CreateInstance(void* owner);
    // Removes one use; the last one saves the cache and deletes the object.
    static int ReleaseInstance();

    virtual ~CUserDataInterface();                                              // 0
    virtual void SetCallBackFunc(NetCallback callback) = 0;                     // 1
    virtual int SetLocalSpecialCounts(LocalSpecialCounts* counts) = 0;          // 2
    virtual int SetLocalHeartNickName(LocalHeartNickName* texts) = 0;           // 3
    virtual int UploadHeadImg(const UploadImageRecord* image) = 0;              // 4
    virtual int ChangeHeadImg(const std::string& url) = 0;                      // 5
    virtual int GetHeadImg(std::wstring userId) = 0;                            // 6
    virtual int GetUserSpecialInfo() = 0;                                       // 7
    virtual int GetKoipInfo() = 0;                                              // 8
    virtual int GetEnternetLinkAdrr(int devType) = 0;                           // 9
    virtual int GetFrendsTeams() = 0;                                           // 10
    virtual int GetFrendsInfos(const FriendPageRequest* request) = 0;           // 11
    virtual int GetIsGoldMic() = 0;                                             // 12
    virtual int GetUserInfo() = 0;                                              // 13
    virtual int StubReturnZero() = 0;                                           // 14
    virtual int GetCurrentFrends() = 0;                                         // 15
    virtual int GetUserCounts() = 0;                                            // 16
};
