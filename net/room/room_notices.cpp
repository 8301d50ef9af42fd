// The room and song notices: room ids, song lists, song readiness, camera states that
// carry a sing model, the play notices and the server time.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "karvonet/charge_records.h"
#include "karvonet/room_records.h"
#include "room/p2p_time_text.h"
#include "room/room_net_work.h"
#include "room/room_notice_family.h"

namespace {

// A camera state from this value on carries the peer's sing model.
constexpr int kCamStateSingModelBase = 60000;

// The row reader SongList hands to ListNotice, which calls it once per ITEM. Fields are looked up
// by child name, so their order within the row does not matter; ID alone is read as a number.
RoomSongItem ReadRoomSong(const XmlNodeList& fields) {
    RoomSongItem song;
    song.ID = XmlFindChildInt(fields, "ID");
    song.SONGID = XmlFindChildTextW(fields, "SONGID");
    song.SONGNAME = XmlFindChildTextW(fields, "SONGNAME");
    song.SONGPY = XmlFindChildTextW(fields, "SONGPY");
    song.LANGUAGECODE = XmlFindChildTextW(fields, "LANGUAGECODE");
    song.SONGNUM = XmlFindChildTextW(fields, "SONGNUM");
    song.SONGADDRESS = XmlFindChildTextW(fields, "SONGADDRESS");
    song.SONGTYPE = XmlFindChildTextW(fields, "SONGTYPE");
    song.SONGBH = XmlFindChildTextW(fields, "SONGBH");
    song.SONGERYG = XmlFindChildTextW(fields, "SONGERYG");
    song.SINGERNAME = XmlFindChildTextW(fields, "SINGERNAME");
    song.SINGERPY = XmlFindChildTextW(fields, "SINGERPY");
    song.FLASH1 = XmlFindChildTextW(fields, "FLASH1");
    song.FLASH2 = XmlFindChildTextW(fields, "FLASH2");
    song.FLASH3 = XmlFindChildTextW(fields, "FLASH3");
    song.FLASH4 = XmlFindChildTextW(fields, "FLASH4");
    song.FLASH5 = XmlFindChildTextW(fields, "FLASH5");
    song.SINGERNO = XmlFindChildTextW(fields, "SINGERNO");
    song.SINGERBH = XmlFindChildTextW(fields, "SINGERBH");
    song.USERID = XmlFindChildTextW(fields, "USERID");
    return song;
}

// The braces fill SongReadyItem by position, room id first and then the song's row id, so a change
// to the order of its fields must be followed here.
SongReadyItem ReadSongReady(const XmlNodeList& fields) {
    return SongReadyItem{XmlFindChildTextW(fields, "ROOMID"), XmlFindChildInt(fields, "ID")};
}

// The song list handlers differ only in their log name and in what a reply without ITEM means.
// They return -1 when OpenNotice has already reported the failure, otherwise 0 after one vector
// with all songs was reported.
int SongList(const RoomNotice& notice, const char* name, NoItem noItem) {
    return ListNotice<RoomSongItem>(notice, NoticeSpec{name, noItem}, ReadRoomSong);
}

// The local clock as the play time is read: seconds since 1970 and milliseconds.
void LocalNow(long long* seconds, int* milliseconds) {
    // The wall clock is needed because the result is compared with a calendar time sent by the
    // server; a monotonic clock has no relation to it. The division below cuts nanoseconds down to
    // 0 to 999 ms.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *seconds = static_cast<long long>(now.tv_sec);
    *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
}

}  // namespace

// The order of the tests matters, and so does the order of the arguments: own 1 with pushed 2
// gives 2, while own 2 with pushed 1 gives 3. The two members therefore reach mirrored values for
// the same pair, which RecvCamState undoes when it receives the other side's result.
int CombineSingModels(int own, int pushed) {
    if (own == 2 && pushed == 2) return 0;
    if (own == 1 && pushed == 1) return 1;
    // The pair 1 and 1 has already returned, so this covers own 1 against any other pushed value,
    // -1 included.
    if (own == 1) return 2;
    if (own == -1 && pushed == -1) return 4;
    return 3;
}

// Positive when the play time is still ahead of the local clock. Play time 100 s 200 ms against
// local 98 s 900 ms gives 2 * 1000 + 200 - 900 = 1300.
long long PlayTimeDifferenceMs(long long playSeconds, int playMs, long long localSeconds, int localMs) {
    // The server's time text may name a year in the hundreds of millions.
    constexpr long long kSecondsBound = 1LL << 40;
    // Bounding the seconds keeps the multiplication by 1000 in range: 2^40 * 1000 is about 1.1e15,
    // far below the limit of a 64-bit integer.
    const long long seconds = std::clamp(playSeconds - localSeconds, -kSecondsBound, kSecondsBound);
    return seconds * 1000 + playMs - localMs;
}

// A play time already reached gives 0, and the rest is cut to capMs. With a cap of 10000, a
// difference of 1300 waits 1300, 25000 waits 10000 and -500 does not wait. The comparison is made
// in 64 bits, so the cast to int only sees values below the cap.
int PlayTimeWaitMs(long long playSeconds, int playMs, long long localSeconds, int localMs, int capMs) {
    const long long difference = PlayTimeDifferenceMs(playSeconds, playMs, localSeconds, localMs);
    if (difference <= 0) return 0;
    return difference < capMs ? static_cast<int>(difference) : capMs;
}

namespace RecvRoomNetWork {

int RecvStateInfoNotify(const RoomNotice& notice) {
    return ListNotice<StateInfoNotifyItem>(notice, NoticeSpec{"RecvRoomNetWork::RecvStateInfoNotify"},
                                           [](const XmlNodeList& fields) {
                                               return StateInfoNotifyItem{XmlFindChildTextW(fields, "USERID"),
                                                                          XmlFindChildInt(fields, "ACTTYPE"),
                                                                          XmlFindChildInt(fields, "STATETYPE")};
                                           });
}

// Works from the result code alone and reads no body. On success the stored room id is emptied
// before the report, so a callback that asks for RoomId already gets the empty one; a refused quit
// keeps the id. The return value is 0 in both cases.
int RecvQuitRoom(const RoomNotice& notice) {
    KARVO_LOG_ENTER("RecvRoomNetWork::RecvQuitRoom");
    if (notice.result == 0) notice.client.SetRoomId(L"");
    NetLog().Write(4, "CMD = %d, ERRCODE = %d", notice.command, notice.result);
    notice.Report(nullptr, 0, notice.command, notice.result);
    if (notice.result == 0) KARVO_LOG_LEAVE("RecvRoomNetWork::RecvQuitRoom");
    return 0;
}

int RecvQuitKns(const RoomNotice& notice) {
    KARVO_LOG_ENTER("RecvRoomNetWork::RecvQuitKns");
    NetLog().Write(4, "CMD = %d, ERRCODE = %d", notice.command, notice.result);
    notice.Report(nullptr, 0, notice.command, notice.result);
    if (notice.result == 0) KARVO_LOG_LEAVE("RecvRoomNetWork::RecvQuitKns");
    return 0;
}

int RecvKeepAlive(const RoomNotice& notice) {
    notice.Report(nullptr, 0, notice.command, notice.result);
    return 0;
}

// With NoRows a reply without ITEM is an error: the callback gets null data with kResultNoRows and
// no vector.
int RecvAndOneSong(const RoomNotice& notice) {
    return SongList(notice, "RecvRoomNetWork::RecvAndOneSong", NoItem::NoRows);
}

// With Empty a reply without ITEM is a success: the callback gets an empty vector and result 0,
// unlike RecvAndOneSong.
int RecvDeleteSongFromSonglist(const RoomNotice& notice) {
    return SongList(notice, "RecvRoomNetWork::RecvDeleteSongFromSonglist", NoItem::Empty);
}

int RecvCutOneSong(const RoomNotice& notice) {
    return SongList(notice, "RecvRoomNetWork::RecvCutOneSong", NoItem::Empty);
}

int RecvRoomSongList(const RoomNotice& notice) {
    return SongList(notice, "RecvRoomNetWork::RecvRoomSongList", NoItem::Empty);
}

// Delays the report until the server's play time, so the callback itself is the signal to start
// the song. The wait runs inside the handler, before the report, and is bounded by singWaitCapMs.
int RecvNotifySing(const RoomNotice& notice) {
    const NoticeSpec spec{"RecvRoomNetWork::RecvNotifySing"};
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    int id = 0;
    std::string playTime;
    // Each row overwrites the one before, so the last ITEM decides both values. There is at least
    // one row, because OpenNotice has ended the notice otherwise.
    for (const XmlNodeList& fields : items->Rows()) {
        id = XmlFindChildInt(fields, "ID");
        playTime = XmlFindChildText(fields, "PLAYTIME");
    }
    std::printf("server notify play time:%s\n", playTime.c_str());
    std::printf("waiting for time to notify UI\n");
    int64_t playSeconds = 0;
    int playMs = 0;
    // A play time that cannot be read skips the wait, and the song is reported at once.
    if (TimeTextToSeconds(playTime, &playSeconds, &playMs) == 0) {
        std::printf("server play time:%s\n", playTime.c_str());
        long long localSeconds = 0;
        int localMs = 0;
        LocalNow(&localSeconds, &localMs);
        std::printf("play_second:%lld,play_msecond:%d\n", static_cast<long long>(playSeconds), playMs);
        std::printf("local_second:%lld,local_msecond:%d\n", localSeconds, localMs);
        std::printf("dif:%lld\n", PlayTimeDifferenceMs(playSeconds, playMs, localSeconds, localMs));
        // Holds every later notice while it waits: never longer than the cap.
        const int waitMs =
            PlayTimeWaitMs(playSeconds, playMs, localSeconds, localMs, notice.client.Timings().singWaitCapMs);
        // A wait that Pause breaks off ends the notice unreported, so no song is started after an
        // interrupted wait. A time already past gives 0 and never calls Pause.
        if (waitMs > 0 && !notice.Pause(waitMs)) return -1;
    }
    std::printf("notify UI to play the song\n");
    // The callback gets the address of a local with size 0, so it must know the type from the
    // command and copy the value before it returns.
    notice.Report(&id, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

int RecvNotifyRoomID(const RoomNotice& notice) {
    const NoticeSpec spec{"RecvRoomNetWork::RecvNotifyRoomID"};
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    std::wstring roomId;
    for (const XmlNodeList& fields : items->Rows()) {
        roomId = XmlFindChildTextW(fields, "ROOMID");
        // Stored before the report, so the callback finds the new id in the client as well. With
        // several rows the last one stays, and it is also the one reported.
        notice.client.SetRoomId(roomId);
    }
    notice.Report(&roomId, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

int RecvRoomDestroyNotify(const RoomNotice& notice) {
    NoticeSpec spec{"RecvRoomNetWork::RecvRoomDestroyNotify"};
    spec.codeLogPrefix = "RecvRoomDestroyNotify,";
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    std::wstring roomId;
    for (const XmlNodeList& fields : items->Rows()) roomId = XmlFindChildTextW(fields, "ROOMID");
    // The room is gone: the channels start over for the next one.
    P2PSession& p2p = notice.client.P2P();
    // The resets come before the report, so a callback that enters the next room at once does not
    // have its channel settings overwritten by them afterwards.
    p2p.Audio().SetSendCount(P2PNetWork::kFirstSendCount);
    p2p.Video().ClearLevelTotals();
    p2p.Video().SetSendEnabled(1);
    std::printf("SetSendOrNot,flag:%d", 1);
    notice.Report(&roomId, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

int RecvUserQuitRoom(const RoomNotice& notice) {
    return ListNotice<TwoWStringRecord>(notice, NoticeSpec{"RecvRoomNetWork::RecvUserQuitRoom"},
                                        [](const XmlNodeList& fields) {
                                            // Both fields are wide texts filled by position, so
                                            // swapping room and user would compile without a
                                            // complaint.
                                            return TwoWStringRecord{XmlFindChildTextW(fields, "ROOMID"),
                                                                    XmlFindChildTextW(fields, "USERID")};
                                        });
}

int RecvSongReadyNotify(const RoomNotice& notice) {
    NoticeSpec spec{"RecvRoomNetWork::RecvSongReadyNotify"};
    spec.codeLogPrefix = "RecvSongReadyNotify,";
    return ListNotice<SongReadyItem>(notice, spec, ReadSongReady);
}

// Serves two kinds of message under one command. Values below 60000 are real camera states,
// collected and reported as a vector; a value from 60000 on is a sing model sent by the other
// member through SendCamState, used here and not handed to the callback.
int RecvCamState(const RoomNotice& notice) {
    const NoticeSpec spec{"RecvRoomNetWork::RecvCamState"};
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    std::vector<CamStateItem> records;
    for (const XmlNodeList& fields : items->Rows()) {
        records.push_back(CamStateItem{XmlFindChildTextW(fields, "ROOMID"), XmlFindChildInt(fields, "CAMSTATE")});
        const int camState = records.back().CAMSTATE;
        if (camState < kCamStateSingModelBase) continue;
        // The peer's combined sing model; 2 and 3 swap sides between the two members.
        int model = camState - kCamStateSingModelBase;
        // Example: the peer has own 1 and pushed 2, combines them to 2 and sends 60002; here that
        // becomes 3, just what CombineSingModels gives for own 2 and pushed 1. The else keeps a
        // fresh 3 from being turned back into 2. Other values mean the same on both sides.
        if (model == 2) model = 3;
        else if (model == 3) model = 2;
        notice.client.P2P().SetSingModel(model);
        // Model 0, which CombineSingModels gives only when both sides are at 2, leaves the send
        // setting as it is.
        if (model != 0) {
            std::printf("SetAudioSendOrNot(0)\n");
            notice.client.SetSendOrNot(0);
        }
        // The first sing model row ends the notice without a report and without a LEAVE line; rows
        // after it are not read.
        return 0;
    }
    notice.Report(&records, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

// For each song row, waits for the session's ready flag, combines this side's sing model with the
// pushed one, keeps the result in the session and sends it to the room as a camera state. The
// callback hears of the songs once, after the last row.
int RecvSongReadyNotifyPeer(const RoomNotice& notice) {
    NoticeSpec spec{"RecvRoomNetWork::RecvSongReadyNotifyPeer"};
    spec.codeLogPrefix = "RecvSongReadyNotifyPeer,";
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    RoomNetWork& client = notice.client;
    P2PSession& p2p = client.P2P();
    // One copy serves the whole notice, so a SetTimings call during the waits changes neither the
    // step nor the budget halfway.
    const RoomTimings timings = client.Timings();
    // The server decides how many rows come: the waits for the ready flag share one
    // budget per notice, so no notice holds the link longer than that.
    int waitsLeft = timings.readyWaitSteps;
    std::vector<SongReadyItem> records;
    for (const XmlNodeList& fields : items->Rows()) {
        records.push_back(ReadSongReady(fields));
        const int pushedModel = XmlFindChildInt(fields, "SINGMODEL");
        p2p.SetSongSeq(records.back().ID);
        // With the defaults the notice waits at most 5 * 1000 ms in all. If the first row uses
        // three waits, two are left for the others; once they are spent, rows go on even while the
        // flag is still 0. An interrupted wait reports nothing, though camera states of earlier
        // rows were already sent.
        while (p2p.ReadyFlag() == 0 && waitsLeft > 0) {
            --waitsLeft;
            if (!notice.Pause(timings.readyWaitStepMs)) return -1;
        }
        const int ownModel = P2PSession::SingModelFromLevel(p2p.Audio().GetAverageLevel());
        std::printf("GetSingModel,sing_model:%d", ownModel);
        const int combined = CombineSingModels(ownModel, pushedModel);
        p2p.SetSingModel(combined);
        // The offset marks the value as a sing model: a combined 3 goes out as 60003, which
        // RecvCamState on the other side takes apart again. The result of the send is not checked,
        // so a failed one does not hold back the report.
        client.SendCamState(records.back().ROOMID, combined + kCamStateSingModelBase);
    }
    notice.Report(&records, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

// Makes three reports in a fixed order: the sing model, the audio level, then the song id under
// the notice's own command. A callback that starts playing on the last one therefore already has
// the other two.
int RecvSongReadyNotifyPlay(const RoomNotice& notice) {
    NoticeSpec spec{"RecvRoomNetWork::RecvSongReadyNotifyPlay"};
    spec.codeLogPrefix = "RecvSongReadyNotifyPlay,";
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    int id = 0;
    for (const XmlNodeList& fields : items->Rows()) id = ReadSongReady(fields).ID;
    P2PSession& p2p = notice.client.P2P();
    // The model travels in the result argument with null data, so a nonzero result of this event
    // is a value and not an error code.
    notice.Report(nullptr, 0, EVENT_SING_MODEL, p2p.SingModel());
    int level = p2p.Audio().AverageLevel();
    notice.Report(&level, 4, EVENT_P2P_NET_LEVEL, 0);
    notice.Report(&id, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}

// Turning enterLeaveLog off drops only the ENTER and LEAVE lines; OpenPush still logs a result
// code or a body that does not inflate. That is also why LogNoticeLeave is not called here.
int RecvServerTime(const RoomNotice& notice) {
    NoticeSpec spec{"RecvRoomNetWork::RecvServerTime"};
    spec.enterLeaveLog = false;
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    std::string currentTime;
    for (const XmlNodeList& fields : items->Rows()) currentTime = XmlFindChildText(fields, "CURRTIME");
    // The server's text is passed on unparsed as a std::string, while the room id notices hand
    // over a std::wstring; a callback must cast by command.
    notice.Report(&currentTime, 0, notice.command, 0);
    return 0;
}

}  // namespace RecvRoomNetWork
