// Records of the chat record messages: the chat search a caller hands in and the rows
// handed to the callback (the login and logout times come as TwoWStringRecord:
// logout time in text1, login time in text2).
#pragma once

#include <string>

#include "karvonet/charge_records.h"   // TwoWStringRecord
#include "karvonet/room_records.h"     // UnicastTextMsgItem

// A search of stored chat records of one message type on one day.
struct ChatSearchRequest {
    int CURRPAGE = 0;
    int spareValue = 0;   // not sent
    int PAGECOUNT = 0;
    std::wstring MESSAGETYPE;
    std::wstring DAY;
};

// One stored chat record.
struct ChatInfoRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word
    std::wstring MESSAGETYPE;
    std::wstring spareText;   // no reply fills it
    std::wstring MYUID;
    std::wstring FROMUID;
    std::wstring ROOMID;
    std::wstring MYNICKNAME;
    std::wstring FRONICKNAME;
    std::wstring MSGCONTENT;
    std::wstring CREATETIME;
    std::wstring ENDTIME;
};

// One stored conversation; body is its embedded message body, an XML text.
struct HistoryChatRecord {
    int pageTotal = 0;
    int currentPage = 0;
    int listValue = 0;
    std::wstring spareText1;   // no reply fills these two
    std::wstring spareText2;
    std::wstring ID;
    std::string body;
    std::wstring USERID;
    std::wstring FRIENDID;
    std::wstring FNICKNAME;
    std::string CREATETIEM;
};

// One text message of a stored conversation; ID and FRIENDID name its conversation. It
// reaches the callback under event 1006, as the room service's text messages do, so it
// is their record.
using UnicastTextMsgRecord = UnicastTextMsgItem;

// Four texts; a chat partner: user id, nickname, head image address, remark name.
struct FourWStringRecord {
    std::wstring text1;
    std::wstring text2;
    std::wstring text3;
    std::wstring text4;
};

// A friend with offline chat messages and their number.
struct OfflineChatFriendRecord {
    std::wstring FRIENDID;
    int MCOUNT = 0;
    std::wstring NICKNAME;
};
