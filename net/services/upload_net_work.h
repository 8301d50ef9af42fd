// The upload service client behind CUploadInterface: upload id requests, the block
// transfer with its resume file, and the long link on which the server reports.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base_sock.h"
#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "core/windows_thread.h"
#include "karvo/event.h"
#include "karvonet/upload_interface.h"
#include "services/break_info_file.h"

class MainNetWork;

// The send and receive time-out of an upload request's or a transfer's own connection.
inline constexpr int kUploadSocketTimeOutSeconds = 20;

// What a request thread of the service is handed.
struct UploadThreadParam {
    std::string packet;      // the whole request packet (id requests only)
    int command = 0;         // 6201 or 6202
    int32_t uploadId = 0;
    std::string path;        // the local file (transfers only)
    int blockCount = 0;      // the FLIEBLOCK the id request announces
};

class UploadNetWork : public CUploadInterface {
public:
    // Reads its upload server from config.ini.
    UploadNetWork();
    // Closes the long link, cancels running requests and waits for their threads.
    ~UploadNetWork() override;

    // --- slots ---
    void SetCallBackFunc(NetCallback callback) override;
    void SetSessionID(const std::string& session) override;
    int CreateUpLoadLongLink() override;
    void CloseUpLoadLongLink() override;
    int RequestUploadID(const wchar_t* fileType, const wchar_t* filePath, const wchar_t* key) override;
    int SongFileUpload(int uploadId, const std::string& path) override;
    int SaveBreakInfo() override;
    int SetBreakInfoFile(const std::string& path) override;
    void DeleteBreakInfo(int uploadId) override;
    int PauseUpload() override;
    int CancelUpload() override;

    // --- the resume file ---
    int WriteBreakInfo(const BreakInfo& record);
    int ReadBreakInfo(BreakInfo& record);

    // --- set up by the factory ---
    void SetOwner(void* owner);
    // Takes the owner's upload server when config.ini named none.
    void UseOwnerUploadServer();
    bool HasUploadServer() const;
    std::optional<SockAddr> UploadServer() const;

    // --- read by the request threads, the long link and its reply handlers ---
    void CallBack(void* data, int count, int event, int result) const;
    int LastUploadID() const { return m_lastUploadID; }
    void SetLastUploadID(int uploadId) { m_lastUploadID = uploadId; }
    BreakInfo CurrentBreakInfo() const;

    // Transfer states.
    static constexpr int kStatePause = 0;
    static constexpr int kStateRun = 1;
    static constexpr int kStateCancel = 2;

private:
    // Request threads (upload_id_request.cpp, upload_transfer.cpp).
    void ConnectServerFun(const UploadThreadParam& param, RequestControl& control);
    void UploadFileWorkFun(const UploadThreadParam& param, RequestControl& control);
    void EndTransfer();
    // Reports unless the request was cancelled (the service is going away).
    void Report(RequestControl& control, void* data, int count, int event, int result) const;
    // Makes the record current and writes it as the upload's one resume row.
    void KeepResumeRow(const BreakInfo& record);
    void ForgetResumeRows(const BreakInfo& record);

    // The long link (upload_long_link.cpp).
    static void CreateUploadLongLinkFun(void* service);
    void LongLinkRound();
    void LongLinkFailed(BaseSock& sock, int command, int error);
    void EndLinkThread();   // called with m_linkLock held

    MainNetWork* m_owner = nullptr;

    mutable std::mutex m_stateLock;
    std::optional<SockAddr> m_UploadSrvAddr;   // guarded by m_stateLock
    std::string m_sessionID;                   // guarded by m_stateLock

    std::atomic<NetCallback> m_callback{nullptr};
    std::atomic<int> m_lastUploadID{0};
    std::atomic<int> m_transferState{kStateRun};   // written by the caller, read by the transfer between blocks

    // One block transfer at a time in the process.
    std::mutex m_transferLock;
    std::condition_variable m_transferEnded;
    bool m_transferRunning = false;            // guarded by m_transferLock

    // The resume file and the record the running or last transfer wrote.
    mutable std::mutex m_breakInfoLock;
    std::string m_breakInfoPath;               // guarded by m_breakInfoLock
    BreakInfo m_currentBreakInfo;              // guarded by m_breakInfoLock

    // The long link. Slots 3 and 4 hold m_linkLock throughout; a round of the link thread
    // never takes it, so a round's callback may call them. A round works on its own
    // reference to the socket, so slot 4 can replace the socket while a round it could
    // not stop (its callback outlasted the stop wait) still runs; the destructor waits
    // for such a round. After a failure the thread rests on m_linkRelease instead of
    // spinning, until slot 3 or 4 ends it.
    std::shared_ptr<BaseSock> LinkSocket();
    std::mutex m_linkLock;
    std::unique_ptr<WindowsThread> m_kusUploadsocketthread;    // guarded by m_linkLock
    std::mutex m_socketLock;
    std::shared_ptr<BaseSock> m_kusUploadsocket;               // guarded by m_socketLock
    std::atomic<int> m_linkError{0};                           // 1 after a failure or while closing
    karvo::Event m_linkRelease{karvo::Event::Reset::Manual};
    std::mutex m_roundLock;
    std::condition_variable m_roundEnded;
    int m_roundsRunning = 0;                                   // guarded by m_roundLock

    RequestThreads m_workers;   // last: its threads end before the members above go
};
