// Records of the account messages handed to the caller's callback.
#pragma once

#include <string>

// The login result: the session and the member's user id.
struct LoginSessionInfo {
    std::string sessionId;
    std::wstring userId;
};

// The registration result: user id, password, and three texts left empty.
struct FiveWStringRecord {
    std::wstring text1;
    std::wstring text2;
    std::wstring text3;
    std::wstring text4;
    std::wstring text5;
};

// One user registered on this machine.
struct MachineUserRecord {
    int currentPage = 0;
    int pageTotal = 0;
    int listValue = 0;
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring SEX;
    std::wstring PROVINCE;
    std::wstring MOBILE;
};

// The account figures of the member, one record per reply row; every member holds the
// reply field of its own name.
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
    std::wstring EMAIL;
    std::wstring NICKNAME;
    std::wstring HEADIMGURL;
    std::wstring HEART;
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
    std::wstring STARTDATE;
};

// Four texts in order; the web address rows fill them with HTTPNO, HTTPNAME, HTTPURL and
// DEVTYPE.
struct FourWStringRecord {
    std::wstring text1;
    std::wstring text2;
    std::wstring text3;
    std::wstring text4;
};
