#include "services/update_net_work.h"

#include <arpa/inet.h>

#include <cstdio>

#include "core/config_file.h"

UpdateNetWork::UpdateNetWork() {
    InitWinsock();
    ConfigFile config;
    if (LoadServiceConfig(config)) {
        m_SUSSrvAddr = ReadServerAddress(config, "SUS", false);
        m_recvTimeOut = ReadTimeOutSeconds(config, "s_recv_time_out");
        m_connectTimeOut = ReadTimeOutSeconds(config, "s_connect_time_out");
    }
    if (m_SUSSrvAddr)
        std::printf("m_SUSSrvAddr:IP=%s, Port=%d\n", SockAddrIPText(*m_SUSSrvAddr).c_str(), ntohs(m_SUSSrvAddr->sin_port));
    std::printf("S_connect_time_out:%ds\n", m_connectTimeOut);
    std::printf("S_recv_time_out:%ds\n", m_recvTimeOut);
}

UpdateNetWork::~UpdateNetWork() = default;
