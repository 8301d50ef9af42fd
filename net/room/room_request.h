// The record a room request slot hands to its worker thread, and the room commands.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/sock_addr.h"

class CParsePacket;
class RequestControl;
class RoomNetWork;

// Commands of the room requests.
constexpr int kCmdRegistToKns = 3;
constexpr int kCmdStateInfoNotify = 5;
constexpr int kCmdQuitRoom = 9;
constexpr int kCmdQuitKns = 10;
constexpr int kCmdJoinFriendRequest = 1005;
constexpr int kCmdUnicastTextMsg = 1006;
constexpr int kCmdP2PAudioNotify = 1009;
constexpr int kCmdSendGiftCate = 1016;
constexpr int kCmdRoomKeepAlive = 1018;
constexpr int kCmdAndOneSong = 1027;
constexpr int kCmdDeleteSong = 1029;
constexpr int kCmdCutOneSong = 1031;
constexpr int kCmdM2Fsing = 1034;
constexpr int kCmdEchoJoinFriendRequest = 1035;
constexpr int kCmdEchoM2Fsing = 1040;
constexpr int kCmdSongReadyNotify = 3506;
constexpr int kCmdNotifyRoomSong = 3507;
constexpr int kCmdJoinBlack = 3508;
constexpr int kCmdRoomSongList = 3509;
constexpr int kCmdCamState = 3510;
constexpr int kCmdTcpInfoTransit = 3522;
constexpr int kCmdServerTime = 4501;

// Owned by the worker that sends it.
struct RoomRequestParam {
    std::string Sendbuf;                     // header and body, as sent
    int command = 0;                         // the event of failure reports
    RoomNetWork* client = nullptr;
    std::optional<SockAddr> friendAddr;      // a copy of the friend address chosen for this request
    std::shared_ptr<CParsePacket> records;   // the caller's record set, for the generic short request

    int Sendlen() const { return static_cast<int>(Sendbuf.size()); }
};

// The log line of a failed exchange, with the socket error of the calling thread.
void LogRoomNetworkError(int command);

// One packet on a connection of its own (send time-out 20 s), closed afterwards; false
// when a step failed, with errno as that step left it. A cancel through control wakes it.
bool SendOnShortConnection(const SockAddr& address, const std::string& packet, RequestControl& control);

