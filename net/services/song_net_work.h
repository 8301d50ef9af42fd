// The song-data service client behind CSongInterface: its servers and time-outs, the
// request slots, and the worker threads every asynchronous request runs on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "karvonet/net_callback.h"
#include "karvonet/song_interface.h"
#include "main/request_param.h"

class BaseSock;
class MainNetWork;
class SongNetWork;

// A reply handler: the reply body (null with a server's result code), its length, the
// result code, the service and the request number. 0 after a success report, else -1.
using SongReplyHandler = int (*)(const char* body, int bodyLength, int result, SongNetWork& service, int requestNo);

// What a worker thread gets; it owns it until it ends.
struct SongThreadParam {
    std::string packet;             // header and body, as sent
    int event = 0;                  // the event of the worker's own callbacks
    SongNetWork* service = nullptr;
    SongReplyHandler handler = nullptr;   // none for a scene download
    int requestNo = 0;
    // Cancels the request (the service's end); for a scene download also its stop flag.
    std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>();
};

class SongNetWork : public CSongInterface {
public:
    // Reads its song and scene servers and its time-outs from config.ini.
    SongNetWork();
    // As above, but starts from the owner's song and scene servers, which config.ini
    // then overrides where it names both keys.
    explicit SongNetWork(void* owner);
    // Cancels every running request (no callback follows) and joins its thread.
    ~SongNetWork() override;

    // --- slots ---
    void SetMainNetWork(void* owner) override;
    void SetCallBackFunc(NetCallback callback) override;
    int GetSongList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) override;
    int GetSingerList(int RecordCount, int CurrPage, int TYPE, const std::wstring& KeyWord) override;
    int GetMIDIInfo(const std::wstring& SongID) override;
    int SynGetMIDIInfo(const wchar_t* SongID, ISongInfo** out) override;
    int GetMIDIFile(const std::wstring& SongID) override;
    int SynGetMIDIFile(SYN_MIDIFILE_LIST_T* out, const std::wstring& SongID) override;
    int GetMenuList() override;
    int GetSceneVersion(int downtype, int sceneid, int fileext) override;
    int SceneDownload(int downtype, int sceneid, int fileext, int filecount, const std::wstring& verno) override;
    int GetBaiJiaXing(SongQueryRecord* query) override;
    int GetFirstWordOfSing(SongQueryRecord* query) override;
    int UserLogin() override;
    int UserLogout() override;
    int GetKod2SongList(SongQueryRecord* query) override;
    int GetKod2Singer(SongQueryRecord* query) override;
    int GetNetSongMenuVersion() override;
    int GetNetSongMenuList(std::wstring VERSION) override;
    void SetSessionID(const std::string& session) override;

    // --- for the workers and the reply handlers ---
    NetCallback Callback() const { return m_CallBackFunc; }
    std::optional<SockAddr> SongServer() const;
    std::optional<SockAddr> SceneServer() const;
    std::string SessionText() const;

    // The worker of every asynchronous request but the scene download.
    static void SocketWorkFun(std::unique_ptr<SongThreadParam> param);
    // The scene download: one connection, one callback per block.
    static void SceneDownloadFun(std::unique_ptr<SongThreadParam> param);
    // One exchange on the caller's thread: 0 with the body, the header's result for an
    // answer without body, -1 without song server, -15004 when the exchange fails.
    int SynSocketWorkFun(const std::string& packet, std::string& body);

    // Creates the socket, connects with the configured time-outs and sends the whole
    // packet; false on any failure (the socket is then closed).
    bool ConnectAndSend(BaseSock& sock, const SockAddr& address, const std::string& packet) const;

    // Worker threads still recorded (finished ones are dropped as new ones start).
    size_t ThreadRecordCount() { return m_threads.Count(); }

private:
    void ReadConfig();
    // Numbers the request, starts its worker and records the thread: the request
    // number, or -1 when no thread started (the number is used up all the same).
    int StartRequest(uint16_t command, int event, const std::string& body, SongReplyHandler handler);

    MainNetWork* m_owner = nullptr;   // used by the slots only, on the caller's thread
    std::atomic<NetCallback> m_CallBackFunc{nullptr};

    mutable std::mutex m_stateLock;
    std::optional<SockAddr> m_KDSSrvAddr;        // guarded by m_stateLock; slot 1 replaces it while workers read
    std::optional<SockAddr> m_SCENEKDSSrvAddr;   // guarded by m_stateLock
    std::string m_SessionID;                     // guarded by m_stateLock

    int m_connectTimeOut = 0;   // seconds (0: none); written only during construction
    int m_recvTimeOut = 0;      // seconds (0: none); written only during construction
    std::atomic<int> m_requestNo{0};

    RequestThreads m_threads;   // last: its workers read every member above
};
