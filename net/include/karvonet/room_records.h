// Records of the room service: what its notices hand to the room callback and what
// its request slots read. A record always reads from its holder's point of view.
#pragma once

#include <string>

// A song of a room's song list (notices 1027, 1029, 1031, 3509).
struct RoomSongItem {
    int ID = 0;   // the song's place in the room's list
    std::wstring SONGID;
    std::wstring SONGNAME;
    std::wstring SONGPY;
    std::wstring LANGUAGECODE;
    std::wstring SONGNUM;
    std::wstring SONGADDRESS;
    std::wstring SONGTYPE;
    std::wstring SONGBH;   // strokes of the song name
    std::wstring SONGERYG;
    std::wstring SINGERNAME;
    std::wstring SINGERPY;
    std::wstring FLASH1;
    std::wstring FLASH2;
    std::wstring FLASH3;
    std::wstring FLASH4;
    std::wstring FLASH5;
    std::wstring SINGERNO;
    std::wstring SINGERBH;   // strokes of the singer name
    std::wstring USERID;     // the member who added it
};

// A member's state: the argument of StateInfoNotify and the record of notices 5 and 3518.
struct StateInfoNotifyItem {
    std::wstring USERID;
    int ACTTYPE = 0;
    int STATETYPE = 0;
};

// A song that is ready in a room (notices 3506, 3513).
struct SongReadyItem {
    std::wstring ROOMID;
    int ID = 0;   // the song sequence
};

// A member's camera state in a room (notice 3510); 60000 and above carries a sing model.
struct CamStateItem {
    std::wstring ROOMID;
    int CAMSTATE = 0;
};

// A friend request (argument of JoinFriendRequest, record of notices 1005 and 1034).
struct JoinFriendRequestItem {
    std::wstring FRIENDID;     // own id
    std::wstring FNICKNAME;    // own nickname
    std::wstring MYID;         // the other member's id
    std::wstring MYNICKNAME;   // the other member's nickname
    std::wstring REQCONTEXT;
    int FRIENDNODEID = 0;      // own node id
    int MYNODEID = 0;          // the other member's node id
    std::string SENDTIME;
    int FRGPTYPE = 0;          // friend group type
};

// The answer to a friend request (argument of EchoJoinFriendRequest, record of 1035 and 1040).
struct EchoJoinFriendRequestItem {
    std::wstring FNICKNAME;    // own nickname
    std::wstring MYNICKNAME;   // the other member's nickname
    std::wstring USERID;       // the other member's id
    int ISSUCCESS = 0;
    std::wstring REASON;
    std::string reserved;      // filled by neither side
};

// A text message to one member (argument of UnicastTextMsg, record of notice 1006). The
// fields after SENDTIME are filled only by the main service's chat history.
struct UnicastTextMsgItem {
    std::wstring FNICKNAME;   // own nickname
    std::wstring USERID;      // the other member's id
    std::wstring UNICKNAME;   // the other member's nickname
    std::wstring FONT;
    std::wstring FONTSIZE;
    std::wstring FONTCOLOR;
    std::wstring FONTSTYLE;
    std::wstring TEXT;
    std::wstring SENDTIME;
    std::wstring ID;
    std::wstring FRIENDID;
    int pageTotal = 0;
    int listValue = 0;
    int currentPage = 0;
};

// TCP address information passed to a member (argument of TcpInfoTransit, record of 3522).
struct TcpInfoTransitItem {
    std::wstring FRIENDID;   // own id
    std::wstring USERID;     // the other member's id
    int DATATYPE = 0;
    std::wstring WANIP;
    std::wstring WANPORT;
    std::wstring LANIP;
    std::wstring LANPORT;
};

// A friend's new head image (notice 2533).
struct UpdateHeadImgItem {
    std::wstring FUID;
    std::wstring USERID;
    int TYPE = 0;
    std::wstring VALUES;
};

// A member who added the holder as a friend (notice 2534).
struct AddFNotifyItem {
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring SEX;
    std::wstring PROVINCE;
    std::wstring TYPEID;
    std::wstring STATETYPE;
    int LOGINNODE = 0;
    std::wstring FUNOTENAME;
    std::wstring HEADIMG;
};

// A member put on the black list (notice 3508).
struct JoinBlackItem {
    std::string SESSIONID;
    std::string BLACKUSERID;
};
