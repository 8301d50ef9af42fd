// The song service's asynchronous request slots: each builds its body and starts a
// worker with its reply handler (the scene slots live with the scene download).
#include "services/song_net_work.h"
#include "services/song_net_work_bodies.h"
#include "services/song_net_work_commands.h"
#include "services/song_replies.h"

namespace {

// Stands in for a null query in the four requests that take a SongQueryRecord pointer. It is
// const, so the choice between it and the caller's record yields a const reference and copies
// neither.
const SongQueryRecord kEmptyQuery;

}  // namespace

// The return value is whatever StartRequest gives, not the songs. Those reach the service's
// callback later as a vector of SongInfoRecord under kEventSongList, the same event number that
// RecvSongList reports.
int SongNetWork::GetSongList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) {
    return StartRequest(kCmdSongList, kEventSongList, SongListBody(SessionText(), RecordCount, CurrPage, TYPE, KeyWord),
                        &RecvSongNetWork::RecvSongList);
}

// Shares SongListBody with GetSongList, so the command, the event and the handler are what tell
// the two requests apart. All three have to change together.
int SongNetWork::GetSingerList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) {
    return StartRequest(kCmdSingerList, kEventSingerList,
                        SongListBody(SessionText(), RecordCount, CurrPage, TYPE, KeyWord),
                        &RecvSongNetWork::RecvSingerList);
}

// Sends the same kind of body as GetMIDIFile, but this answer is compressed rows without a list
// prefix.
int SongNetWork::GetMIDIInfo(const std::wstring& SongID) {
    return StartRequest(kCmdSongInfo, kEventSongInfo, SongIdBody(SessionText(), SongID),
                        &RecvSongNetWork::RecvMIDIInfo);
}

// The answer is a lead word followed by raw file bytes, so its handler neither inflates it nor
// looks for rows.
int SongNetWork::GetMIDIFile(const std::wstring& SongID) {
    return StartRequest(kCmdSongFile, kEventSongFile, SongIdBody(SessionText(), SongID),
                        &RecvSongNetWork::RecvMIDIFile);
}

// Unlike the other row requests, an answer without rows counts as a success here and delivers an
// empty vector.
int SongNetWork::GetMenuList() {
    return StartRequest(kCmdMenuList, kEventMenuList, MenuListBody(SessionText()), &RecvSongNetWork::RecvMenuList);
}

// A null query record is sent as an empty one rather than read through.
int SongNetWork::GetBaiJiaXing(SongQueryRecord* query) {
    return StartRequest(kCmdSingerSurnames, kCmdSingerSurnames,
                        SongQueryBody(kCmdSingerSurnames, SessionText(), query ? *query : kEmptyQuery),
                        &RecvSongNetWork::RecvGetBaiJiaXing);
}

int SongNetWork::GetFirstWordOfSing(SongQueryRecord* query) {
    return StartRequest(kCmdSongFirstWords, kCmdSongFirstWords,
                        SongQueryBody(kCmdSongFirstWords, SessionText(), query ? *query : kEmptyQuery),
                        &RecvSongNetWork::RecvGetFirstWordOfSing);
}

// The answer carries no records: the callback gets null data and the result code.
int SongNetWork::UserLogin() {
    return StartRequest(kCmdSongLogin, kCmdSongLogin, SessionOnlyBody(SessionText()), &RecvSongNetWork::RecvUserLogin);
}

int SongNetWork::UserLogout() {
    return StartRequest(kCmdSongLogout, kCmdSongLogout, SessionOnlyBody(SessionText()),
                        &RecvSongNetWork::RecvUserLogout);
}

// The command number doubles as the event. The worker uses this event for connection failures and
// the handler names it again for its own reports, so both places must agree.
int SongNetWork::GetKod2SongList(SongQueryRecord* query) {
    return StartRequest(kCmdSongQuery, kCmdSongQuery,
                        SongQueryBody(kCmdSongQuery, SessionText(), query ? *query : kEmptyQuery),
                        &RecvSongNetWork::RecvGetKod2SongList);
}

int SongNetWork::GetKod2Singer(SongQueryRecord* query) {
    return StartRequest(kCmdSingerQuery, kCmdSingerQuery,
                        SongQueryBody(kCmdSingerQuery, SessionText(), query ? *query : kEmptyQuery),
                        &RecvSongNetWork::RecvGetKod2Singer);
}

int SongNetWork::GetNetSongMenuVersion() {
    return StartRequest(kCmdMenuVersion, kCmdMenuVersion, SessionOnlyBody(SessionText()),
                        &RecvSongNetWork::RecvGetNetSongMenuVersion);
}

// The answer comes back as one text, not as a vector of records like the row requests.
int SongNetWork::GetNetSongMenuList(std::wstring VERSION) {
    return StartRequest(kCmdMenuByVersion, kCmdMenuByVersion, MenuVersionBody(SessionText(), VERSION),
                        &RecvSongNetWork::RecvGetNetSongMenuList);
}
