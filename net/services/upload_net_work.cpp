#include "services/upload_net_work.h"

#include "core/config_file.h"
#include "core/network_log.h"
#include "main/main_net_work.h"

UploadNetWork::UploadNetWork() {
    InitWinsock();
    NetLog().Write(1, "UploadNetWork:V0.1.0.0");
    ConfigFile config;
    if (!LoadServiceConfig(config)) return;
    KmsConfig kms = ReadKmsConfig(config);
    m_DnsKey = kms.dnsKey;
    m_KMSSrvAddr = kms.kms;
    m_KUSSrvAddr = ReadServerAddress(config, "KUS", true);
}

UploadNetWork::~UploadNetWork() = default;

void UploadNetWork::SetOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }

void UploadNetWork::UseOwnerUploadServer() {
    if (m_owner) m_KUSSrvAddr = m_owner->GetServerAddress(ServerKind::KUS);
}
