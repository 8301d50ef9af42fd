// Records of the friend and group messages: the friend a caller adds, and the group and
// member rows handed to the callback (the random match hands member rows too).
#pragma once

#include <string>

// A friend to add, with the group and the remark name the member sees.
struct FriendNoteRecord {
    std::wstring FRIENDID;
    int TYPEID = 0;
    std::wstring FRMARKNAME;
};

// One group row (group list, group added) or one moved friend.
struct FriendGroupRecord {
    int TYPEID = 0;
    int NEWTYPEID = 0;      // the moved friend's new group; 0 in the other replies
    std::wstring TYPENAME;  // empty in the move reply
    std::wstring UID;       // the moved friend in the move reply
};

// One friend of a group page (or one random match partner).
struct FriendMemberRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word, carried without reading
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring SEX;
    std::wstring PROVINCE;
    int TYPEID = 0;
    int STATETYPE = 0;
    int LOGINNODEID = 0;
    std::wstring FUNOTENAME;
    std::wstring HEADIMG;
    std::wstring SIGNNAME;
};
