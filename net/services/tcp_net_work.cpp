#include "services/tcp_net_work.h"

#include "core/config_file.h"
#include "core/network_log.h"

TcpNetWork::TcpNetWork() {
    NetLog().Write(1, "TcpNetWork:V0.1.0.0");
    InitWinsock();
    ConfigFile config;
    if (LoadServiceConfig(config)) m_KVSSrvAddr = ReadServerAddress(config, "KVS", false);
}

TcpNetWork::~TcpNetWork() = default;
