// Records the programs hand to the user-data service; each is read during the call only.
#pragma once

#include <cstdint>

#include "karvonet/account_records.h"
#include "karvonet/charge_records.h"
#include "karvonet/chat_records.h"

// The member's local figures that SetLocalSpecialCounts writes into the cache.
class LocalSpecialCounts {
public:
    virtual int GetVoteCount() = 0;
    virtual int GetUploadVideoCount() = 0;
    virtual const wchar_t* GetIsCurrency() = 0;

protected:
    ~LocalSpecialCounts() = default;
};

// The signature and nickname that SetLocalHeartNickName writes into the cache.
class LocalHeartNickName {
public:
    virtual const wchar_t* GetHeart() = 0;
    virtual const wchar_t* GetNickName() = 0;

protected:
    ~LocalHeartNickName() = default;
};

// A friends page request: its four texts are CURRPAGE, GETTYPE, TYPEID and PAGECOUNT.
using FriendPageRequest = FourWStringRecord;

// An image file to upload as head image. Code1 and Code2 travel unchanged (the lobby
// passes 2 and 3).
struct UploadImageRecord {
    uint16_t Code1 = 0;
    uint16_t Code2 = 0;
    const wchar_t* path = nullptr;
};
