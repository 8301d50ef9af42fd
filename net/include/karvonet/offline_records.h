// Records of the offline and pending messages: the page a caller asks for, the stored
// rows, and the messages their embedded bodies hold (which the room link delivers too).
#pragma once

#include <string>

#include "karvonet/p2p_records.h"    // EchoP2PItem
#include "karvonet/room_records.h"   // JoinFriendRequestItem

// A page of pending messages; the first two values are not sent.
struct UndoMsgPageRequest {
    int spareFirst = 0;
    int spareSecond = 0;
    int CURRPAGE = 0;
    int PAGECOUNT = 0;
};

// One stored offline message: its command (CMD1), result (CMD2) and decoded XML body.
struct OfflineMsgRecord {
    int pageTotal = 0;     // first word of the list header
    int currentPage = 0;   // second word
    int listValue = 0;     // third word
    int CMD1 = 0;
    int CMD2 = 0;
    std::string body;
    std::wstring USERID;
    std::wstring FRIENDID;
    std::wstring FNICKNAME;
    std::string CREATETIME;
};

// One pending message.
struct UndoMsgRecord {
    int pageTotal = 0;
    int listValue = 0;
    int currentPage = 0;
    int spareValue = 0;   // no reply fills it
    int ID = 0;
    int CMD1 = 0;
    int CMD2 = 0;
    std::string body;
    std::wstring USERID;
    std::wstring FRIENDID;
    std::wstring FNICKNAME;
    std::string CREATETIME;
};

// A friend request (command 1005): the room link's record of that event.
using JoinFriendRequestRecord = JoinFriendRequestItem;

// The answer to a friend request (command 1035).
struct EchoJoinFriendRequestRecord {
    std::wstring FNICKNAME;
    std::wstring MYNICKNAME;
    std::wstring USERID;
    int ISSUCCESS = 0;
    std::wstring REASON;
    std::string CREATETIME;
};

// A P2P request (command 1042).
struct P2PRequestRecord {
    std::wstring MYID;
    std::wstring MYNICKNAME;
    int MYNODEID = 0;
    int OPTTYPE = 0;
    std::string CREATETIME;
};

// The answer to a P2P request (command 1043): the room link's record of that event.
using EchoP2PRequestRecord = EchoP2PItem;
