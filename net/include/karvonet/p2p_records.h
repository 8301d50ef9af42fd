// Records of the peer-to-peer set-up notices and requests of the room service, and the
// frame functions through which a caller sends and receives peer-to-peer frames.
#pragma once

#include <string>

class CRoomInterface;

// The frame receive callback of a P2P channel: (frame, length, frame kind, always 0, the
// user data given with it). The frame is valid only during the call.
typedef int (*P2PRecvCallBack)(void* frame, int length, int kind, int reserved, int userData);

// The frame send function handed out by the room interface: (frame, length, frame kind,
// not read, channel type 1 video or 2 audio, the room interface it came from).
typedef void (*P2PSendFunc)(const void* data, int length, int kind, int unused, int type, CRoomInterface* client);

// The peer's and the member's own addresses of a P2P session (notice 1044); the argument
// of SetP2PAddress and StartP2PAsFirst.
struct IpPortNotifyItem {
    int OPTTYPE = 0;
    std::wstring USERID;
    std::wstring FNICKNAME;
    std::string WANIP;       // the peer's public IPv4 address, dotted
    std::string LANIP;       // the peer's local IPv4 address, dotted
    int WANAUDIOPORT = 0;
    int WANVIDEOPORT = 0;
    int LANVIDEOPORT = 0;
    int LANAUDIO = 0;
    std::string MYWANIP;     // the member's own addresses as the server sees them
    std::string MYLANIP;
    int MYWANAUDIOPORT = 0;
    int MYWANVIDEOPORT = 0;
    int MYLANAUDIO = 0;
    int MYLANVIDEOPORT = 0;
};

// A P2P request, its withdrawal or its end (notices 1042, 3501, 3502).
struct P2PRequestItem {
    std::wstring MYID;
    std::wstring MYNICKNAME;
    int MYNODEID = 0;
    int OPTTYPE = 0;
    std::string reserved;    // never filled
};

// An answer to a P2P request (notices 1036, 1038, 1043).
struct EchoP2PItem {
    int OPTTYPE = 0;
    std::wstring USERID;
    std::wstring MYNICKNAME;
    int MYNODEID = 0;
    int ISSUCCESS = 0;
};

// A peer's audio or video request (notices 1008, 1010).
struct P2PMediaRequestItem {
    std::wstring MYID;
    int MYNODEID = 0;
};

// The peer's audio addresses (notice 1037).
struct EchoP2PAudioNotifyItem {
    std::wstring USERID;
    std::string WANIP;
    int WANAUDIOPORT = 0;
    std::string LANIP;
    int LANAUDIO = 0;
};

// The peer's audio and video addresses (notice 1039).
struct EchoP2PVideoNotifyItem {
    std::wstring USERID;
    std::string WANIP;
    int WANAUDIOPORT = 0;
    int WANVIDEOPORT = 0;
    std::string LANIP;
    int LANAUDIO = 0;
    int LANVIDEOPORT = 0;
};
