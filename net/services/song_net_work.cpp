// The song service object: its servers and time-outs, the slots that only store, and
// the start and end of its worker threads.
#include "services/song_net_work.h"

#include <cstdio>

#include "core/config_file.h"
#include "core/packet.h"
#include "main/main_net_work.h"

SongNetWork::SongNetWork() {
    InitWinsock();
    ReadConfig();
}

SongNetWork::SongNetWork(void* owner) {
    InitWinsock();
    if (auto* main = static_cast<MainNetWork*>(owner)) {
        m_owner = main;
        m_KDSSrvAddr = main->GetServerAddress(ServerKind::KDS);
        m_SCENEKDSSrvAddr = main->GetServerAddress(ServerKind::SCENEKDS);
    }
    ReadConfig();
}

SongNetWork::~SongNetWork() {
    // Workers read this object, so each one is cancelled (its socket woken, its stop flag
    // set) and has ended before the members go. Cancelling all first lets the ends overlap.
    m_threads.CancelAndJoin();
}

void SongNetWork::ReadConfig() {
    ConfigFile config;
    if (!LoadServiceConfig(config)) return;
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (auto kds = ReadServerAddress(config, "KDS", true)) m_KDSSrvAddr = kds;
    if (auto scene = ReadServerAddress(config, "SCENEKDS", true)) m_SCENEKDSSrvAddr = scene;
    m_connectTimeOut = ReadTimeOutSeconds(config, "s_connect_time_out");
    m_recvTimeOut = ReadTimeOutSeconds(config, "s_recv_time_out");
    std::printf("S_connect_time_out:%ds\n", m_connectTimeOut);
    std::printf("S_recv_time_out:%ds\n", m_recvTimeOut);
}

void SongNetWork::SetMainNetWork(void* owner) {
    m_owner = static_cast<MainNetWork*>(owner);
    if (!m_owner) return;
    std::optional<SockAddr> kds = m_owner->GetServerAddress(ServerKind::KDS);
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_KDSSrvAddr = kds;
}

void SongNetWork::SetCallBackFunc(NetCallback callback) { m_CallBackFunc = callback; }

void SongNetWork::SetSessionID(const std::string& session) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_SessionID = session;
}

std::optional<SockAddr> SongNetWork::SongServer() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_KDSSrvAddr;
}

std::optional<SockAddr> SongNetWork::SceneServer() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_SCENEKDSSrvAddr;
}

std::string SongNetWork::SessionText() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_SessionID;
}

int SongNetWork::StartRequest(uint16_t command, int event, const std::string& body, SongReplyHandler handler) {
    auto param = std::make_unique<SongThreadParam>();
    param->packet = BuildPacket(command, body);
    param->event = event;
    param->service = this;
    param->handler = handler;
    param->requestNo = ++m_requestNo;
    const int requestNo = param->requestNo;
    const bool sceneDownload = handler == nullptr;

    std::shared_ptr<RequestControl> control = param->control;
    // The thread owns the parameter from here; if no thread starts it is dropped here.
    auto shared = std::make_shared<std::unique_ptr<SongThreadParam>>(std::move(param));
    auto work = [shared, sceneDownload] {
        if (sceneDownload) SceneDownloadFun(std::move(*shared));
        else SocketWorkFun(std::move(*shared));
    };
    if (m_threads.Start(std::move(control), std::move(work)) != 0) return -1;
    return requestNo;
}
