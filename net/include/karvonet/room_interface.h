// The exported interface of the room service and the peer-to-peer transport. One
// process-wide object behind it, made by the first CreateInstance with the main
// interface as owner and counted. The order of the virtual operations is the contract
// with the programs: never move a slot.
#pragma once

#include <cstdint>
#include <string>

#include "karvonet/export.h"
#include "karvonet/getter_interfaces.h"   // IUserID_Password: the account LogIn takes, which callers implement
#include "karvonet/net_callback.h"
#include "karvonet/p2p_records.h"

class CRoomInterface;
// The record types are named here only as pointers, so a declaration is enough. Code that fills or
// reads one needs its full definition: SongInfoRecord is in song_records.h, ICParsePacket in
// parse_packet.h and the four others in room_records.h.
class ICParsePacket;
struct EchoJoinFriendRequestItem;
struct JoinFriendRequestItem;
struct SongInfoRecord;
struct StateInfoNotifyItem;
struct TcpInfoTransitItem;
struct UnicastTextMsgItem;

// An abstract class without data. Many slots pass std::string and std::wstring by value, so a
// program must share the library's string layout and heap: the same compiler family, runtime and
// debug or release kind.
class KARVONET_API CRoomInterface {
public:
    CRoomInterface() = default;
    CRoomInterface(const CRoomInterface&) = default;
    // Copies nothing, since there is no state here. It is not virtual either, so assigning through
    // two CRoomInterface references leaves the objects behind them unchanged.
    CRoomInterface& operator=(const CRoomInterface&) { return *this; }

    static CRoomInterface* CreateInstance();
    // The owner travels as void*, so the compiler accepts a pointer to any object and cannot catch
    // a wrong one. A literal nullptr also picks this form, not the one without arguments.
    static CRoomInterface* CreateInstance(void* owner);
    // Takes no pointer because there is only one object: it gives back one counted use. Pair it
    // with each CreateInstance; a plain delete would compile but bypass the count.
    static int ReleaseInstance();

    // Slot numbers count from 1 here, while most of the sibling interfaces count from 0. Where the
    // destructor takes one table entry, QuitRoom, number 22, sits at index 21.
    virtual ~CRoomInterface();                                                                    // 1
    virtual P2PSendFunc GetP2PSendFunc() = 0;                                                     // 2
    // The record behind a notice depends on its number: 3510 brings a CamStateItem, 3506 and 3513
    // a SongReadyItem. The receiver must choose the type by that number.
    virtual void SetCallBackFunc(NetCallback callback) = 0;                                       // 3
    virtual int SetP2PRecvCallBack(P2PRecvCallBack callback, int type, int userData) = 0;         // 4
    virtual int CreateKnsLongLink() = 0;                                                          // 5
    virtual int CloseKnsLongLink() = 0;                                                           // 6
    virtual int StopAllWork() = 0;                                                                // 7
    virtual void SetDevType(int devType) = 0;                                                     // 8
    virtual int RsgistToKns() = 0;                                                                // 9
    virtual int M2Fsing(std::wstring friendId, int friendNodeId) = 0;                             // 10
    virtual int EchoM2Fsing(std::wstring friendId, int friendNodeId, int isSuccess, std::wstring reason) = 0;  // 11
    virtual int IntelCutOneSong(int id) = 0;                                                      // 12
    virtual int CutOneSong(std::wstring roomId, int id) = 0;                                      // 13
    // Takes a record as the song lists hand it out. SongRowRecord has the same song fields but is
    // no SongInfoRecord, so a catalogue row must be copied over field by field.
    virtual int AndOneSongInfo(const SongInfoRecord* song) = 0;                                   // 14
    virtual int IntelAndOneSong(std::wstring songId, std::wstring songName) = 0;                  // 15
    virtual int AndOneSong(std::wstring roomId, std::wstring songId, std::wstring songName) = 0;  // 16
    virtual int IntelSendGiftCate(int giftClass) = 0;                                             // 17
    virtual int SendGiftCate(std::wstring roomId, int giftClass) = 0;                             // 18
    virtual int IntelSendCamState(int camState) = 0;                                              // 19
    // In notice 3510 a CAMSTATE of 60000 or more carries a sing model, so 59999 is the highest
    // value without one.
    virtual int SendCamState(std::wstring roomId, int camState) = 0;                              // 20
    virtual int IntelQuitRoom() = 0;                                                              // 21
    virtual int QuitRoom(std::wstring roomId) = 0;                                                // 22
    virtual int QuitKns() = 0;                                                                    // 23
    virtual int StateInfoNotify(const StateInfoNotifyItem* item) = 0;                             // 24
    // Only knsPort can bring a value back; the address and session are copies.
    virtual int P2PHeartBeat(std::string knsIp, uint16_t* knsPort, std::wstring session) = 0;     // 25
    virtual int RepeatP2PHeartBeat() = 0;                                                         // 26
    virtual int LogIn(IUserID_Password* account, int actType, int unused) = 0;                    // 27
    virtual int CreateKnsLongLinkAsync(int actType, int stateType) = 0;                           // 28
    virtual int CancelLogIn() = 0;                                                                // 29
    virtual int LogOut() = 0;                                                                     // 30
    virtual int P2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                           int optType) = 0;                                                      // 31
    virtual int EchoP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                               int friendNodeId, int optType, int isSuccess) = 0;                 // 32
    virtual int CancelP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                                 int friendNodeId, int optType) = 0;                              // 33
    virtual int FinishP2PNotify(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                                int friendNodeId, int optType) = 0;                               // 34
    virtual int IntelSongReadyNotify(int id) = 0;                                                 // 35
    virtual int SongReadyNotify(std::wstring roomId, int id) = 0;                                 // 36
    virtual int IntelNotifyRoomSong(int id) = 0;                                                  // 37
    virtual int NotifyRoomSong(std::wstring roomId, int id) = 0;                                  // 38
    virtual int GetRoomSongList() = 0;                                                            // 39
    virtual int JoinBlack(std::wstring blackUserId) = 0;                                          // 40
    virtual int StartP2PAsFirst(std::string knsIp, int knsPort, const IpPortNotifyItem* item) = 0;  // 41
    virtual int IntelSongReadyNotifyPeer(int id) = 0;                                             // 42
    virtual int PeerToPeerTimeRequest() = 0;                                                      // 43
    virtual int SetSendOrNot(int flag) = 0;                                                       // 44
    // FRIENDID and FNICKNAME are the caller's own, MYID and MYNICKNAME the other member's. When A
    // asks B, FRIENDID is A and MYID is B; filling them by their names would swap the two.
    virtual int JoinFriendRequest(const JoinFriendRequestItem* item) = 0;                         // 45
    // To answer a received request, its MYID becomes USERID, while FNICKNAME and MYNICKNAME keep
    // their places, because both records read from the holder's side.
    virtual int EchoJoinFriendRequest(const EchoJoinFriendRequestItem* item) = 0;                 // 46
    virtual int UnicastTextMsg(const UnicastTextMsgItem* item) = 0;                               // 47
    virtual int DeleteSongFromSonglist(const std::wstring* id) = 0;                               // 48
    virtual int GetServerTime() = 0;                                                              // 49
    // The ports in this record are text, unlike the uint16_t that GetKnsAddr delivers, so a number
    // must be converted first.
    virtual int TcpInfoTransit(const TcpInfoTransitItem* item) = 0;                               // 50
    virtual int GetKnsAddr(std::string* ip, uint16_t* port) = 0;                                  // 51
    virtual int SetP2PAddress(const IpPortNotifyItem* item) = 0;                                  // 52
    // One record set holds the request and the rows of its reply, which count from 1. The set goes
    // back through ICParsePacket::ReleaseInstance; its protected destructor keeps callers from
    // deleting it.
    virtual int KnsShortWorkFun(ICParsePacket* records) = 0;                                      // 53
};
