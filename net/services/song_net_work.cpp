#include "services/song_net_work.h"

#include <cstdio>

#include "core/config_file.h"
#include "main/main_net_work.h"

SongNetWork::SongNetWork() {
    InitWinsock();
    ReadConfig();
}

SongNetWork::SongNetWork(void* owner) {
    InitWinsock();
    if (auto* main = static_cast<MainNetWork*>(owner)) {
        m_KDSSrvAddr = main->GetServerAddress(ServerKind::KDS);
        m_SCENEKDSSrvAddr = main->GetServerAddress(ServerKind::SCENEKDS);
    }
    ReadConfig();
}

SongNetWork::~SongNetWork() = default;

void SongNetWork::ReadConfig() {
    ConfigFile config;
    if (!LoadServiceConfig(config)) return;
    KmsConfig kms = ReadKmsConfig(config);
    m_DnsKey = kms.dnsKey;
    m_KMSSrvAddr = kms.kms;
    if (auto kds = ReadServerAddress(config, "KDS", true)) m_KDSSrvAddr = kds;
    if (auto scene = ReadServerAddress(config, "SCENEKDS", true)) m_SCENEKDSSrvAddr = scene;
    m_connectTimeOut = ReadTimeOutSeconds(config, "s_connect_time_out");
    m_recvTimeOut = ReadTimeOutSeconds(config, "s_recv_time_out");
    std::printf("S_connect_time_out:%ds\n", m_connectTimeOut);
    std::printf("S_recv_time_out:%ds\n", m_recvTimeOut);
}

void SongNetWork::SetMainNetWork(void* owner) {
    m_owner = static_cast<MainNetWork*>(owner);
    if (m_owner) m_KDSSrvAddr = m_owner->GetServerAddress(ServerKind::KDS);
}
