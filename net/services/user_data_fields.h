// The element names of the user-data cache sections and of the replies that fill them.
#pragma once

#include <span>

using FieldNames = std::span<const char* const>;

// SPECIALINFO in file order.
inline constexpr const char* kSpecialInfoFields[] = {
    "GOLDMIC", "LEVEL", "EXPER", "IPERCENT", "SINGC", "ALBUMC", "UPLOADC", "LEFTSINGC",
    "LEFTALBUMC", "LEFTUPLOADC", "REVIEWSC", "ISCURRENCY", "PAYTYPE", "DUEDATE", "VOTECOUNT",
    "UPLOADVIDEOCOUNT", "SECRETKEY", "EMAIL", "NICKNAME", "HEADIMGURL", "HEART", "SEX", "BIRTHDAY",
    "MARRIAGE", "ADDRESS", "CONSTELLATION", "BLOOD", "JOBPROVINCE", "JOBCITY", "JOBAREA", "TONENAME",
    "STARTDATE",
};

// KOIPINFO in file order; IS_HEIGHT stands twice and only its first element is ever used.
inline constexpr const char* kKoipInfoFields[] = {
    "IS_NICKNAME", "IS_PINYIN", "IS_QUANPIN", "IS_HEADIMGURL", "IS_SEX", "IS_AGE", "IS_BIRTHDAY",
    "IS_PROVINCE", "IS_CITY", "IS_AREA", "IS_HEIGHT", "IS_CONSTELLATION", "IS_TEL", "IS_MOBILE",
    "IS_EMAIL", "IS_QQ", "IS_MSN", "IS_DESCR", "IS_INDUSTRY", "IS_MARRY", "IS_UIDENTITY", "IS_BLOOD",
    "IS_SHENGXIAO", "IS_HEIGHT", "IS_XUELI", "IS_RANK", "IS_SIGNNAME", "IS_TRUENAME", "IS_ISCHECK",
};

// The sections of an entry that stay empty until a reply fills them, in file order
// after HEADIMG, SPECIALINFO and KOIPINFO.
inline constexpr const char* kEmptySections[] = {
    "FRENDSTEAMS", "FRENDSINFOS", "ISGOLDMIC", "USERINFO", "CURRENTFRENDS", "NOTDEALMSG",
};

// Entries of the list sections.
inline constexpr const char* kFriendTeamFields[] = {"TYPEID", "TYPENAME", "UID"};
inline constexpr const char* kFriendPageFields[] = {"FRACC", "TYPEID", "HEADIMG", "NICKNAME",
                                                    "STATETYPE", "SIGNNAME", "KNSIP", "KNSPORT"};
inline constexpr const char* kCurrentFriendFields[] = {"FRACC", "FRID", "TYPEID", "HEADIMG", "NICKNAME",
                                                       "STATETYPE", "SIGNNAME", "KNSIP", "KNSPORT"};
inline constexpr const char* kWebAddressFields[] = {"HTTPNO", "HTTPNAME", "HTTPURL", "DEVTYPE"};

// Flat sections whose field sets replies append.
inline constexpr const char* kUserInfoFields[] = {"NICKNAME", "SIGNNAME"};
inline constexpr const char* kMessageCountFields[] = {"SPACEC", "MSGC", "MISSCALLC", "SYSMSGC"};

inline constexpr const char* kSecretKeyField = "SECRETKEY";
