// The update service client behind CUpdateInterface: scene and software versions,
// scene blocks and file fragments from the update server.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "core/base_sock.h"
#include "core/request_threads.h"
#include "core/sock_addr.h"
#include "karvonet/update_interface.h"

class UpdateNetWork;

// A version reply handler: the body (null for none), its length and the header's result.
using UpdateReplyHandler = void (*)(UpdateNetWork& service, const char* body, int length, int result);

class UpdateNetWork : public CUpdateInterface {
public:
    // Reads its update server and time-outs from config.ini.
    UpdateNetWork();
    // Cancels running requests and waits for their threads.
    ~UpdateNetWork() override;

    // --- slots ---
    void SetCallBackFunc(NetCallback callback) override;
    int GetSceneVersion(int downType, int sceneId, int fileExt) override;
    int SceneDownload(int downType, int sceneId, int fileExt, int fileCount, std::wstring verNo) override;
    int GetSoftVersion(int devType, std::wstring ver) override;
    int SynGetSoftVersion(int devType, std::wstring ver, std::wstring* version) override;
    int SynFileDownload(int devType, std::wstring ver, int fileType, int fileSize, std::string filePath,
                        std::string saveDir, std::string fileName) override;
    int FileDownload(int devType, std::wstring ver, int fileType, std::string fileName, int fileSize,
                     std::string filePath, std::string saveDir) override;

    void CallBack(void* data, int count, int event, int result) const;
    std::optional<SockAddr> UpdateServer() const { return m_SUSSrvAddr; }

    // How often SynFileDownload tries an exchange that keeps failing on the network, and
    // the pause between tries (ms).
    static constexpr int kFileDownloadAttempts = 3;
    void SetRetryPause(int milliseconds) { m_retryPauseMs = milliseconds; }
    // The pause after each of the 133 parts in which SynFileDownload reads a fragment (ms).
    void SetFragmentPartPause(int milliseconds) { m_partPauseMs = milliseconds; }

private:
    // Makes the socket, applies the time-outs and connects; false on any failure.
    bool ConnectToServer(BaseSock& sock) const;

    void SocketWorkFun(const std::string& packet, int event, UpdateReplyHandler handler, RequestControl& control);
    // The exchange on the caller's thread: 0 with the body, -1 without server, -15004 on
    // a failed step, or the server's result code.
    int SynSocketWorkFun(const std::string& packet, std::string& body);
    void SceneDownloadFun(const std::string& packet, RequestControl& control);
    void FileDownloadFun(const std::string& packet, const std::string& saveDir, RequestControl& control);
    int SynFileDownloadFun(const std::string& packet, const std::string& saveDir, const std::string& fileName);
    std::string FileDownloadPacket(int devType, const std::wstring& ver, int fileType, const std::string& fileName,
                                   int fileSize, const std::string& filePath) const;
    void Report(RequestControl& control, void* data, int count, int event, int result) const;

    std::optional<SockAddr> m_SUSSrvAddr;   // set at construction, read only after
    std::atomic<NetCallback> m_callback{nullptr};
    const std::string m_sessionID;           // nothing sets it; sent empty
    int m_connectTimeOut = 0;                // seconds; set at construction
    int m_recvTimeOut = 0;                   // seconds; set at construction
    std::atomic<int> m_retryPauseMs{1000};
    std::atomic<int> m_partPauseMs{5};

    // FileDownload's socket: one download on it at a time, the next waits.
    std::mutex m_fileDownloadLock;
    BaseSock m_socket;                       // guarded by m_fileDownloadLock

    RequestThreads m_workers;
};
