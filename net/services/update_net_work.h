// The update service client behind CUpdateInterface.
#pragma once

#include <optional>

#include "core/sock_addr.h"
#include "karvonet/update_interface.h"

class UpdateNetWork : public CUpdateInterface {
public:
    // Reads its update server and time-outs from config.ini.
    UpdateNetWork();
    ~UpdateNetWork() override;

private:
    std::optional<SockAddr> m_SUSSrvAddr;
    int m_connectTimeOut = 0;   // seconds
    int m_recvTimeOut = 0;      // seconds
};
