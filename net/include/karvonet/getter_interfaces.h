// Records that cross between the library and the programs as small getter interfaces,
// so that neither side depends on the other's class layout. The slot order of each
// interface is part of the contract with the programs.
#pragma once

#include <string>

#include "karvonet/export.h"

// The account handed in for a login: login name, password, a third text (kept, not
// sent), device type ("6" from the lobby), user type ("0"), a sixth text (not read).
class IUserID_Password {
public:
    virtual const wchar_t* GetUserID() = 0;
    virtual const wchar_t* GetPassword() = 0;
    virtual const wchar_t* GetThirdText() = 0;
    virtual const wchar_t* GetDevType() = 0;
    virtual const wchar_t* GetUserType() = 0;
    virtual const wchar_t* GetSixthText() = 0;

protected:
    ~IUserID_Password() = default;
};

// A charge request handed in by the lobby.
class IChargeFeeinParam {
public:
    virtual int GetOptType() = 0;
    virtual const wchar_t* GetSongID() = 0;
    virtual const wchar_t* GetSongName() = 0;
    virtual const wchar_t* GetOrderNo() = 0;

protected:
    ~IChargeFeeinParam() = default;
};

// The result of a charge, handed out through the callback.
class IChargeFeeBack {
public:
    virtual const wchar_t* GetUserID() = 0;
    virtual const wchar_t* GetNoticeCode() = 0;
    virtual int GetOptType() = 0;

protected:
    ~IChargeFeeBack() = default;
};

// The member's song rights, handed out through the callback: 1 or 0 each.
class IUserRightList {
public:
    virtual int GetVod() = 0;
    virtual int GetUpload() = 0;
    virtual int GetVodCoins() = 0;
    virtual int GetUploadCoins() = 0;

protected:
    ~IUserRightList() = default;
};

// The base through which a request owns the copy of its caller's input.
class KARVONET_API MainThreadInfoExData {
public:
    virtual ~MainThreadInfoExData();
};

// The library's copy of a charge request, kept by the request until its reply.
class KARVONET_API ChargeFeeinParam : public IChargeFeeinParam, public MainThreadInfoExData {
public:
    ChargeFeeinParam() = default;
    // Copies the caller's record through its getters; a null text stays empty.
    explicit ChargeFeeinParam(IChargeFeeinParam& source);
    ~ChargeFeeinParam() override;

    int GetOptType() override { return m_optType; }
    const wchar_t* GetSongID() override { return m_songId.c_str(); }
    const wchar_t* GetSongName() override { return m_songName.c_str(); }
    const wchar_t* GetOrderNo() override { return m_orderNo.c_str(); }

    int m_optType = 0;
    std::wstring m_songId;
    std::wstring m_songName;
    std::wstring m_orderNo;
};

class KARVONET_API ChargeFeeBack : public IChargeFeeBack {
public:
    ChargeFeeBack() = default;
    ~ChargeFeeBack();

    const wchar_t* GetUserID() override { return m_userId.c_str(); }
    const wchar_t* GetNoticeCode() override { return m_noticeCode.c_str(); }
    int GetOptType() override { return m_optType; }

    std::wstring m_userId;
    std::wstring m_noticeCode;
    int m_optType = 0;
};

class KARVONET_API CUserRightList : public IUserRightList {
public:
    CUserRightList() = default;
    ~CUserRightList() = default;

    int GetVod() override { return m_vod; }
    int GetUpload() override { return m_upload; }
    int GetVodCoins() override { return m_vodCoins; }
    int GetUploadCoins() override { return m_uploadCoins; }

    int m_vod = 0;
    int m_upload = 0;
    int m_vodCoins = 0;
    int m_uploadCoins = 0;
};
