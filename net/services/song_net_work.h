// The song-data service client behind CSongInterface.
#pragma once

#include <optional>
#include <string>

#include "core/sock_addr.h"
#include "karvonet/net_callback.h"
#include "karvonet/song_interface.h"

class MainNetWork;

class SongNetWork : public CSongInterface {
public:
    // Reads its main, song and scene servers and its time-outs from config.ini.
    SongNetWork();
    // As above, but starts from the owner's song and scene servers, which config.ini
    // then overrides where it names both keys.
    explicit SongNetWork(void* owner);
    ~SongNetWork() override;

    void SetMainNetWork(void* owner) override;

    std::optional<SockAddr> SongServer() const { return m_KDSSrvAddr; }
    std::optional<SockAddr> SceneServer() const { return m_SCENEKDSSrvAddr; }

private:
    void ReadConfig();

    MainNetWork* m_owner = nullptr;
    int m_DnsKey = 1;
    std::optional<SockAddr> m_KMSSrvAddr;
    std::optional<SockAddr> m_KDSSrvAddr;
    std::optional<SockAddr> m_SCENEKDSSrvAddr;
    int m_connectTimeOut = 0;   // seconds
    int m_recvTimeOut = 0;      // seconds
    std::string m_SessionID;
    int m_requestNo = 0;
};
