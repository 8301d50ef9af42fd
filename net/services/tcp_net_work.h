// The video transfer service client behind CTcpInterface.
#pragma once

#include <optional>

#include "core/sock_addr.h"
#include "karvonet/tcp_interface.h"

class TcpNetWork : public CTcpInterface {
public:
    // Reads its video server from config.ini.
    TcpNetWork();
    ~TcpNetWork() override;

private:
    std::optional<SockAddr> m_KVSSrvAddr;
};
