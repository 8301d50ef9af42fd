// Records of the profile, search and random match messages (the random match hands out
// FriendMemberRecord rows of friend_records.h).
#pragma once

#include <string>

// A member's profile: the caller's input to a profile change and one row of a profile
// read. The visibility flags IS_NICKNAME to IS_XUELI belong to the texts NICKNAME to
// XUELI in order; a flag (ISCHECK too) is sent only when it is 1, 2 or 3.
struct UserProfileRecord {
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring PINYIN;
    std::wstring QUANPIN;
    std::wstring HEADIMGURL;
    std::wstring SEX;
    std::wstring AGE;
    std::wstring BIRTHDAY;
    std::wstring PROVINCE;
    std::wstring CITY;
    std::wstring AREA;
    std::wstring CONSTELLATION;
    std::wstring TEL;
    std::wstring MOBILE;
    std::wstring EMAIL;
    std::wstring QQ;
    std::wstring MSN;
    std::wstring DESCR;
    std::wstring INDUSTRY;
    std::wstring MARRY;
    std::wstring UIDENTITY;
    std::wstring BLOOD;
    std::wstring SHENGXIAO;
    std::wstring HEIGHT;
    std::wstring XUELI;
    std::wstring spareText;   // never sent nor read: stays as the caller set it
    int IS_NICKNAME = 0;
    int IS_PINYIN = 0;
    int IS_QUANPIN = 0;
    int IS_HEADIMGURL = 0;
    int IS_SEX = 0;
    int IS_AGE = 0;
    int IS_BIRTHDAY = 0;
    int IS_PROVINCE = 0;
    int IS_CITY = 0;
    int IS_AREA = 0;
    int IS_CONSTELLATION = 0;
    int IS_TEL = 0;
    int IS_MOBILE = 0;
    int IS_EMAIL = 0;
    int IS_QQ = 0;
    int IS_MSN = 0;
    int IS_DESCR = 0;
    int IS_INDUSTRY = 0;
    int IS_MARRY = 0;
    int IS_UIDENTITY = 0;
    int IS_BLOOD = 0;
    int IS_SHENGXIAO = 0;
    int IS_HEIGHT = 0;
    int IS_XUELI = 0;
    std::wstring RANK;
    std::wstring SIGNNAME;
    std::wstring TRUENAME;
    int ISCHECK = 0;
};

// A member search; every text is sent only when it is not empty.
struct FriendSearchRequest {
    int CURRPAGE = 0;
    std::wstring PAGECOUNT;
    int FINDTYPE = 0;
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring MOBILE;
    std::wstring SEX;
    std::wstring AGE;
    std::wstring PROVINCE;
    std::wstring CITY;
    std::wstring AREA;
    std::wstring EMAIL;
};

// One member found.
struct FriendSearchRecord {
    int pageTotal = 0;     // first word of the list header
    int currentPage = 0;   // second word
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring MOBILE;
    std::wstring SEX;
    std::wstring AGE;
    std::wstring ISLEVEL;
    std::wstring PROVINCE;
    std::wstring CITY;
    std::wstring AREA;
    std::wstring EMAIL;
    int ISCHECK = 0;
    std::wstring HEADIMGURL;
    int LOGINNODEID = 0;
};
