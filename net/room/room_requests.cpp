// The room, song-list, friend, message and server-time requests: each builds its body
// from the client's identity and its arguments and hands it to the worker of its route.
#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "karvonet/room_records.h"
#include "karvonet/song_records.h"
#include "main/main_net_work.h"
#include "room/room_net_work.h"
#include "room/room_request.h"

namespace {

// What a slot logs when its thread does not start; null: it fails silently.
constexpr const char* kM2FsingFail = "M2Fsing Thread Open Fail,";
constexpr const char* kCutOneSongFail = "CutOneSong Thread Open Fail,";
constexpr const char* kSendGiftCateFail = "SendGiftCate Thread Open Fail,";
constexpr const char* kSendCamStateFail = "SendCamState Thread Open Fail,";
constexpr const char* kIntelQuitRoomFail = " IntelQuitRoom Thread Open Fail,";
constexpr const char* kQuitRoomFail = "QuitRoom Thread Open Fail,";
constexpr const char* kQuitKnsFail = "KnsSocketWorkFun Thread Open Fail,";
constexpr const char* kStateInfoFail = "STATE_INFO_NOTIFY Thread Open Fail,";
// Passed as the log text by slots whose callers learn of a failed start from the return value
// alone.
constexpr const char* kSilent = nullptr;

// Friend-server address lines: the first slot writes its own spelling.
constexpr const char* kFirstFriendLog = "p_KnSSrvAddr=%s\n";
constexpr const char* kFriendLog = "P_KnSSrvAddr=%s\n";

// The bodies several room slots share: the session and a room, and with a song's place.
std::string RoomBody(const std::string& sessionId, const std::wstring& roomId) {
    // The session id is narrow text and the room id wide, hence the two different Add calls. Dump
    // runs before the temporary RequestBody is destroyed at the end of the statement, and the
    // returned string is independent of it.
    return RequestBody().AddText("SESSIONID", sessionId).AddTextW("ROOMID", roomId).Dump();
}

// Used for cutting a song, song-ready and room-song notices; those packets have the same body and
// are told apart only by their command, 1031, 3506 or 3507. ID is written as a number.
std::string RoomSongBody(const std::string& sessionId, const std::wstring& roomId, int id) {
    return RequestBody().AddText("SESSIONID", sessionId).AddTextW("ROOMID", roomId).AddInt("ID", id).Dump();
}

}  // namespace

// Reads m_stopEpoch at the moment of the call, so the registration carries the epoch the caller
// started in; RegisterAt lets a caller supply an epoch it took earlier.
int RoomNetWork::RsgistToKns() { return RegisterAt(m_stopEpoch); }

int RoomNetWork::RegisterAt(uint64_t epoch) {
    std::string body = RequestBody().AddText("SESSIONID", SessionId()).AddInt("DEVTYPE", m_devType).Dump();
    // Registration bypasses StartOwnRoute: KnsReg gets the finished packet, the command again as a
    // separate argument, and the epoch.
    const int sent = KnsReg(BuildPacket(kCmdRegistToKns, body), kCmdRegistToKns, epoch);
    // Any nonzero result counts as a failed start; it is logged and still returned unchanged to
    // the caller.
    if (sent != 0) NetLog().Write(2, "REGIST_TO_KNS Thread Open Fail,");
    return sent;
}

// friendNodeId is used twice: it goes into the body as FRIENDNODEID and it selects the friend
// route the packet takes.
int RoomNetWork::M2Fsing(std::wstring friendId, int friendNodeId) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("MYID", UserId())
                           .AddTextW("MYNICKNAME", NickName())
                           .AddTextW("FRIENDID", friendId)
                           .AddInt("MYNODEID", m_knsNodeId)
                           .AddInt("FRIENDNODEID", friendNodeId)
                           .Dump();
    return StartFriendNodeRoute(MakeRoomRequest(kCmdM2Fsing, body), friendNodeId, kFirstFriendLog, kM2FsingFail);
}

// Here friendNodeId only selects the route and isn't part of the body. The sender's id goes under
// USERID, where M2Fsing uses MYID, so the two bodies can't be built by one shared helper without
// changing their keys.
int RoomNetWork::EchoM2Fsing(std::wstring friendId, int friendNodeId, int isSuccess, std::wstring reason) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("USERID", UserId())
                           .AddTextW("FRIENDID", friendId)
                           .AddInt("ISSUCCESS", isSuccess)
                           .AddTextW("REASON", reason)
                           .Dump();
    return StartFriendNodeRoute(MakeRoomRequest(kCmdEchoM2Fsing, body), friendNodeId, kFriendLog, kM2FsingFail);
}

// Carries the fields of M2Fsing except the nickname. A failed start logs the same M2Fsing text, so
// that log line alone doesn't tell which request failed.
int RoomNetWork::P2PAudioNotifyRequest(const std::wstring& friendId, int friendNodeId) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("MYID", UserId())
                           .AddTextW("FRIENDID", friendId)
                           .AddInt("MYNODEID", m_knsNodeId)
                           .AddInt("FRIENDNODEID", friendNodeId)
                           .Dump();
    return StartFriendNodeRoute(MakeRoomRequest(kCmdP2PAudioNotify, body), friendNodeId, kFriendLog, kM2FsingFail);
}

// Returns the optional address type that SendToFriendServer accepts, so a caller can choose once
// and pass the result on, empty or not.
std::optional<SockAddr> RoomNetWork::ChooseFriendServer(int friendNodeId) {
    return PickFriendServer(friendNodeId, kFriendLog);
}

// ---------------------------------------------------------------- song list

int RoomNetWork::IntelCutOneSong(int id) { return CutOneSong(RoomId(), id); }

// The room comes from the caller; IntelCutOneSong is the variant that fills in the client's
// current room. The same pairing holds for the gift, camera-state, song-ready and room-song slots.
int RoomNetWork::CutOneSong(std::wstring roomId, int id) {
    const std::string body = RoomSongBody(SessionId(), roomId, id);
    return StartOwnRoute(MakeRoomRequest(kCmdCutOneSong, body), kCutOneSongFail);
}

// Sends the whole song record under the same command, 1027, as AndOneSong, which sends only the id
// and name. A null record gives -1 before anything is built.
int RoomNetWork::AndOneSongInfo(const SongInfoRecord* song) {
    if (!song) return -1;
    // A named body is filled over several statements because the record has many fields; Dump must
    // come after the last Add, since it yields the text that is sent.
    RequestBody body;
    body.AddText("SESSIONID", SessionId()).AddTextW("ROOMID", RoomId());
    body.AddTextW("SONGID", song->SONGID).AddTextW("SONGNAME", song->SONGNAME).AddTextW("SONGPY", song->SONGPY);
    body.AddTextW("LANGUAGECODE", song->LANGUAGECODE).AddTextW("SONGNUM", song->SONGNUM);
    body.AddTextW("SONGADDRESS", song->SONGADDRESS).AddTextW("SONGTYPE", song->SONGTYPE);
    body.AddTextW("SONGBH", song->SONGBH).AddTextW("SONGERYG", song->SONGERYG);
    body.AddTextW("SINGERNAME", song->SINGERNAME).AddTextW("SINGERPY", song->SINGERPY);
    body.AddTextW("FLASH1", song->FLASH1).AddTextW("FLASH2", song->FLASH2).AddTextW("FLASH3", song->FLASH3);
    body.AddTextW("FLASH4", song->FLASH4).AddTextW("FLASH5", song->FLASH5);
    body.AddTextW("SINGERNO", song->SINGERNO).AddTextW("SINGERBH", song->SINGERBH);
    return StartOwnRoute(MakeRoomRequest(kCmdAndOneSong, body.Dump()), kM2FsingFail);
}

int RoomNetWork::IntelAndOneSong(std::wstring songId, std::wstring songName) {
    // Both strings were taken by value, so they are moved on instead of being copied a second
    // time.
    return AndOneSong(RoomId(), std::move(songId), std::move(songName));
}

// The short form of AndOneSongInfo: same command and own route, but just the song's id and name,
// for callers that have no full record.
int RoomNetWork::AndOneSong(std::wstring roomId, std::wstring songId, std::wstring songName) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("ROOMID", roomId)
                           .AddTextW("SONGID", songId)
                           .AddTextW("SONGNAME", songName)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdAndOneSong, body), kM2FsingFail);
}

// ID goes out as text here, taken from the caller's string, whereas CutOneSong writes its ID as a
// number; keep the two apart when changing either body.
int RoomNetWork::DeleteSongFromSonglist(const std::wstring* id) {
    if (!id) return -1;
    std::string body =
        RequestBody().AddText("SESSIONID", SessionId()).AddTextW("ROOMID", RoomId()).AddTextW("ID", *id).Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdDeleteSong, body), kSilent);
}

// The return value concerns the request only. The list itself isn't returned here, so callers
// can't use this as a synchronous query.
int RoomNetWork::GetRoomSongList() {
    const std::string body = RoomBody(SessionId(), RoomId());
    return StartOwnRoute(MakeRoomRequest(kCmdRoomSongList, body), kSilent);
}

// ---------------------------------------------------------------- room

int RoomNetWork::IntelSendGiftCate(int giftClass) { return SendGiftCate(RoomId(), giftClass); }

// giftClass is written as given, with no range check, so callers must pass a value the server
// knows.
int RoomNetWork::SendGiftCate(std::wstring roomId, int giftClass) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("ROOMID", roomId)
                           .AddInt("GIFTCLASS", giftClass)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdSendGiftCate, body), kSendGiftCateFail);
}

int RoomNetWork::IntelSendCamState(int camState) { return SendCamState(RoomId(), camState); }

// camState is also sent unchecked, and the new state isn't stored in the client here.
int RoomNetWork::SendCamState(std::wstring roomId, int camState) {
    std::string body =
        RequestBody().AddText("SESSIONID", SessionId()).AddTextW("ROOMID", roomId).AddInt("CAMSTATE", camState).Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdCamState, body), kSendCamStateFail);
}

// Builds its request itself instead of calling QuitRoom, which keeps its own failure text; command
// and body match QuitRoom called with the current room.
int RoomNetWork::IntelQuitRoom() {
    const std::string body = RoomBody(SessionId(), RoomId());
    return StartOwnRoute(MakeRoomRequest(kCmdQuitRoom, body), kIntelQuitRoomFail);
}

// Only sends the request: the stored room id isn't cleared here, so RoomId() still gives the same
// room after this returns.
int RoomNetWork::QuitRoom(std::wstring roomId) {
    const std::string body = RoomBody(SessionId(), roomId);
    return StartOwnRoute(MakeRoomRequest(kCmdQuitRoom, body), kQuitRoomFail);
}

// The body has the session id and no room, so the request doesn't depend on a room being set.
int RoomNetWork::QuitKns() {
    std::string body = RequestBody().AddText("SESSIONID", SessionId()).Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdQuitKns, body), kQuitKnsFail);
}

// USERID is taken from the item and not from the client's identity, so the caller must fill it in.
int RoomNetWork::StateInfoNotify(const StateInfoNotifyItem* item) {
    if (!item) return -1;
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("USERID", item->USERID)
                           .AddInt("ACTTYPE", item->ACTTYPE)
                           .AddInt("STATETYPE", item->STATETYPE)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdStateInfoNotify, body), kStateInfoFail);
}

int RoomNetWork::IntelSongReadyNotify(int id) { return SongReadyNotify(RoomId(), id); }

// Shares its body layout with NotifyRoomSong; a swapped command constant would therefore still
// build a well-formed packet with the wrong meaning.
int RoomNetWork::SongReadyNotify(std::wstring roomId, int id) {
    const std::string body = RoomSongBody(SessionId(), roomId, id);
    return StartOwnRoute(MakeRoomRequest(kCmdSongReadyNotify, body), kSilent);
}

int RoomNetWork::IntelNotifyRoomSong(int id) { return NotifyRoomSong(RoomId(), id); }

int RoomNetWork::NotifyRoomSong(std::wstring roomId, int id) {
    const std::string body = RoomSongBody(SessionId(), roomId, id);
    return StartOwnRoute(MakeRoomRequest(kCmdNotifyRoomSong, body), kSilent);
}

// Only the other user's id is named; the sender is identified by the session id alone.
int RoomNetWork::JoinBlack(std::wstring blackUserId) {
    std::string body = RequestBody().AddText("SESSIONID", SessionId()).AddTextW("BLACKUSERID", blackUserId).Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdJoinBlack, body), kSilent);
}

// Sends just the session id. The time isn't in the return value, which only reports on the
// request.
int RoomNetWork::GetServerTime() {
    std::string body = RequestBody().AddText("SESSIONID", SessionId()).Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdServerTime, body), kSilent);
}

// ---------------------------------------------------------------- friends and messages

std::wstring RoomNetWork::RefreshNickName() {
    // The name is fetched before the lock is taken, so the owner's code never runs under
    // m_identityLock. A std::mutex can't be locked twice by one thread, so a getter that takes
    // this lock would hang if called below it. Without an owner the stored name is kept.
    const std::wstring nickName = m_owner ? m_owner->GetNickName() : NickName();
    std::lock_guard<std::mutex> guard(m_identityLock);
    m_nickName = nickName;
    // Returns the local copy, so the caller sends exactly the name stored here even if another
    // thread changes m_nickName right afterwards.
    return nickName;
}

// The item is seen from the other side: its MYID and MYNODEID name the friend. With own id B and
// an item whose MYID is A, the body has MYID=B and FRIENDID=A; the node ids are crossed in the
// same way. Filling the item with the client's own id would address the request to itself.
int RoomNetWork::JoinFriendRequest(const JoinFriendRequestItem* item) {
    if (!item) return -1;
    // Refreshed first, so the request shows the owner's current name and the stored one is brought
    // up to date too.
    const std::wstring nickName = RefreshNickName();
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("MYID", UserId())
                           .AddTextW("MYNICKNAME", nickName)
                           .AddTextW("FRIENDID", item->MYID)
                           .AddTextW("REQCONTEXT", item->REQCONTEXT)
                           .AddInt("MYNODEID", m_knsNodeId)
                           .AddInt("FRIENDNODEID", item->MYNODEID)
                           .AddText("SENDTIME", item->SENDTIME)
                           .AddInt("FRGPTYPE", item->FRGPTYPE)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdJoinFriendRequest, body), kM2FsingFail);
}

// Crossed like JoinFriendRequest: the item's USERID and MYNICKNAME describe the friend being
// answered and go out as FRIENDID and FNICKNAME, while USERID and MYNICKNAME in the body are the
// client's own. An item taken from a request thus needs no swapping by the caller.
int RoomNetWork::EchoJoinFriendRequest(const EchoJoinFriendRequestItem* item) {
    if (!item) return -1;
    const std::wstring nickName = RefreshNickName();
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("USERID", UserId())
                           .AddTextW("MYNICKNAME", nickName)
                           .AddTextW("FRIENDID", item->USERID)
                           .AddTextW("FNICKNAME", item->MYNICKNAME)
                           .AddInt("ISSUCCESS", item->ISSUCCESS)
                           .AddTextW("REASON", item->REASON)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdEchoJoinFriendRequest, body), kM2FsingFail);
}

int RoomNetWork::UnicastTextMsg(const UnicastTextMsgItem* item) {
    if (!item) return -1;
    RequestBody body;
    body.AddText("SESSIONID", SessionId()).AddTextW("USERID", UserId());
    // The names are swapped on purpose of the same crossing: an item with USERID=A, UNICKNAME=a
    // and FNICKNAME=b goes out with FRIENDID=A, FNICKNAME=a and UNICKNAME=b. The sender's nickname
    // therefore comes from the item, though its id comes from the client.
    body.AddTextW("UNICKNAME", item->FNICKNAME).AddTextW("FRIENDID", item->USERID).AddTextW("FNICKNAME", item->UNICKNAME);
    body.AddTextW("FONT", item->FONT).AddTextW("FONTSIZE", item->FONTSIZE).AddTextW("FONTCOLOR", item->FONTCOLOR);
    body.AddTextW("FONTSTYLE", item->FONTSTYLE).AddTextW("TEXT", item->TEXT).AddTextW("SENDTIME", item->SENDTIME);
    return StartOwnRoute(MakeRoomRequest(kCmdUnicastTextMsg, body.Dump()), kSilent);
}

// Both ids come from the item and change places: USERID=A and FRIENDID=B go out as USERID=B and
// FRIENDID=A. The client's own id isn't consulted, so an item with the wrong pair is sent as it
// stands. Addresses and ports are passed on as text, without parsing.
int RoomNetWork::TcpInfoTransit(const TcpInfoTransitItem* item) {
    if (!item) return -1;
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionId())
                           .AddTextW("USERID", item->FRIENDID)
                           .AddTextW("FRIENDID", item->USERID)
                           .AddInt("DATATYPE", item->DATATYPE)
                           .AddTextW("WANIP", item->WANIP)
                           .AddTextW("WANPORT", item->WANPORT)
                           .AddTextW("LANIP", item->LANIP)
                           .AddTextW("LANPORT", item->LANPORT)
                           .Dump();
    return StartOwnRoute(MakeRoomRequest(kCmdTcpInfoTransit, body), kSilent);
}
