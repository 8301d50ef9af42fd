// The upload service client behind CUploadInterface.
#pragma once

#include <optional>

#include "core/sock_addr.h"
#include "karvonet/upload_interface.h"

class MainNetWork;

class UploadNetWork : public CUploadInterface {
public:
    // Reads its main and upload servers from config.ini.
    UploadNetWork();
    ~UploadNetWork() override;

    void SetOwner(void* owner);
    // Takes the owner's upload server when config.ini named none.
    void UseOwnerUploadServer();
    bool HasUploadServer() const { return m_KUSSrvAddr.has_value(); }
    std::optional<SockAddr> UploadServer() const { return m_KUSSrvAddr; }

private:
    MainNetWork* m_owner = nullptr;
    int m_DnsKey = 1;
    std::optional<SockAddr> m_KMSSrvAddr;
    std::optional<SockAddr> m_KUSSrvAddr;
};
