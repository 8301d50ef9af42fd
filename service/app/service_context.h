// What every handler of the service reaches: the database, the members, the catalogue,
// the data folder's places, the service's own key and the ports of its services.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"
#include "store/accounts.h"
#include "store/database.h"
#include "store/uploads.h"

namespace karvo::service {

// The services, each on a port of its own; the names are those of config.ini's keys.
enum class ServiceKind { KMS, KIS, KNS, KPS, KUS, KDS, SCENEKDS, SUS, KVS, HTTP };
inline constexpr ServiceKind kServiceKinds[] = {ServiceKind::KMS, ServiceKind::KIS, ServiceKind::KNS, ServiceKind::KPS,
                                                ServiceKind::KUS, ServiceKind::KDS, ServiceKind::SCENEKDS,
                                                ServiceKind::SUS, ServiceKind::KVS, ServiceKind::HTTP};
inline constexpr size_t kServiceCount = std::size(kServiceKinds);
const char* ServiceKindName(ServiceKind kind);

struct ServicePorts {
    uint16_t port[kServiceCount] = {};
    uint16_t Of(ServiceKind kind) const { return port[static_cast<size_t>(kind)]; }
};

// The data folder: the database, the service's key and log, and the files it keeps.
// Every file name under it is made by the service, never taken from a client.
struct DataFolder {
    std::filesystem::path root;
    std::filesystem::path Database() const { return root / "service.db"; }
    std::filesystem::path KeyFile() const { return root / "service.key"; }
    std::filesystem::path LogFile() const { return root / "service.log"; }
    std::filesystem::path Songs() const { return root / "songs"; }
    std::filesystem::path HeadImages() const { return root / "head-images"; }
    std::filesystem::path Recordings() const { return root / "recordings"; }
    std::filesystem::path Uploads() const { return root / "uploads"; }
    std::filesystem::path Tones() const { return root / "tones"; }
};

struct ServiceContext {
    Database& database;
    Accounts& accounts;
    Catalogue& catalogue;
    Uploads& uploads;
    DataFolder folder;
    std::string serverKey;   // raw bytes; keys handed to members are derived from it
    ServicePorts ports;      // set before any port serves, read-only after

    std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(ports.Of(ServiceKind::HTTP)); }
    // The key a member's web pages carry, for its current session.
    std::string SecretKey(int64_t memberId, int64_t sessionId) const;
};

}  // namespace karvo::service
