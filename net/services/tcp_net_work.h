// The video transfer service client behind CTcpInterface: announcements of video
// uploads (6001) and downloads (6003) on two links to the video server, and a test
// upload of one picture (6005). It reads no answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base_sock.h"
#include "core/sock_addr.h"
#include "core/windows_thread.h"
#include "karvonet/tcp_interface.h"

inline constexpr uint16_t kCmdUploadVideo = 6001;
inline constexpr uint16_t kCmdDownloadVideo = 6003;
inline constexpr uint16_t kCmdUploadTestPicture = 6005;

// The test upload's picture and the copy it writes back.
inline constexpr const char* kTestPicturePath = "Data/VideoTestPicture.jpg";
inline constexpr const char* kTestPictureCopyPath = "Data/VideoTestPictureCopy.jpg";

class TcpNetWork : public CTcpInterface {
public:
    // Reads its video server from config.ini.
    TcpNetWork();
    // Closes both links.
    ~TcpNetWork() override;

    void SetCallBackFunc(NetCallback callback) override;
    int UploadVedioReq(const std::wstring& userId, int dataType) override;
    int UploadFile() override;
    int DownLoadVedioReq(const std::wstring& userId, int dataType) override;
    void CloseUploadLink() override;
    void CloseDownloadLink() override;

    std::optional<SockAddr> VideoServer() const { return m_KVSSrvAddr; }

private:
    struct Link {
        std::mutex lock;
        BaseSock socket;                          // guarded by lock
        std::unique_ptr<WindowsThread> thread;    // guarded by lock; nothing starts one yet
        std::atomic<int> closing{0};              // 1 while the link is being closed
    };
    // Connects the link to the video server before its first request; false when it
    // is not connected after that. Called with the link's lock held.
    bool Connect(Link& link);
    void Close(Link& link);

    std::optional<SockAddr> m_KVSSrvAddr;         // set at construction, read only after
    std::atomic<NetCallback> m_callback{nullptr};
    Link m_uploadLink;
    Link m_downloadLink;
};
