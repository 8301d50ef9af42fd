// Records of the account figures, area, permission and charge replies. The charge
// request and result travel through the getter interfaces of getter_interfaces.h.
#pragma once

#include <string>

// The member's account figures and profile texts, one row of the figures reply.
struct UserSpecialInfo {
    int GOLDMIC = 0;
    std::wstring ISCURRENCY;
    std::wstring LEVEL;
    std::wstring EXPER;
    int IPERCENT = 0;
    int SINGC = 0;
    int ALBUMC = 0;
    int UPLOADC = 0;
    int LEFTSINGC = 0;
    int LEFTALBUMC = 0;
    int LEFTUPLOADC = 0;
    int REVIEWSC = 0;
    std::wstring PAYTYPE;
    std::wstring DUEDATE;
    int VOTECOUNT = 0;
    int UPLOADVIDEOCOUNT = 0;
    std::wstring SECRETKEY;
    std::wstring EMAIL;        // the account text
    std::wstring NICKNAME;
    std::wstring HEADIMGURL;
    std::wstring HEART;        // the signature
    int SEX = 0;
    std::wstring BIRTHDAY;
    int MARRIAGE = 0;
    std::wstring ADDRESS;
    std::wstring CONSTELLATION;
    std::wstring BLOOD;
    std::wstring JOBPROVINCE;
    std::wstring JOBCITY;
    std::wstring JOBAREA;
    std::wstring TONENAME;
    std::wstring STARTDATE;    // filled by the user-data service only
};

// Two texts; the area reply gives "ID" and "NAME".
struct TwoWStringRecord {
    std::wstring text1;
    std::wstring text2;
};

// Whether an operation is allowed now, one row of the permission reply.
struct OperatePermissionInfo {
    std::wstring FAILDES;      // why not
    int CURRMSC = 0;
    int CURRMUC = 0;
    std::wstring ISCURRENCY;
};

// A charge order number as the order number reply hands it over.
using ChargeOrderNo = std::wstring;
