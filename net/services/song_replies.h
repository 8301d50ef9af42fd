// The reply handlers of the song service: each turns one answer into the records and
// the event its request promises and calls the service's callback once, on the
// request's worker thread.
#pragma once

class SongNetWork;

// Calls the service's callback, when one is set.
void SongCallBack(SongNetWork& service, void* data, int count, int event, int result);
// Logs the handler's entry; reports and logs a server's result code, true when there
// was one (the handler then ends).
bool ReportSongRefusal(const char* name, SongNetWork& service, int result, int count, int event);

// Every handler takes (body, body length, result code, service, request number) and
// returns 0 after a success report, -1 otherwise.
class RecvSongNetWork {
public:
    static int RecvSongList(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvSingerList(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvMIDIInfo(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvMIDIFile(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvMenuList(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvSceneVersion(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvGetBaiJiaXing(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvGetFirstWordOfSing(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvUserLogin(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvUserLogout(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvGetKod2SongList(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvGetKod2Singer(const char* body, int length, int result, SongNetWork& service, int requestNo);
    static int RecvGetNetSongMenuVersion(const char* body, int length, int result, SongNetWork& service,
                                         int requestNo);
    static int RecvGetNetSongMenuList(const char* body, int length, int result, SongNetWork& service, int requestNo);
};
