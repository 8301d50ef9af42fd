/*
 * Gives each service kind the name that config.ini's keys are built from, and derives a member's
 * web key from the service's own key.
 */
#include "app/service_context.h"

#include "store/credentials.h"

namespace karvo::service {

const char* ServiceKindName(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::KMS: return "KMS";
        case ServiceKind::KIS: return "KIS";
        case ServiceKind::KNS: return "KNS";
        case ServiceKind::KPS: return "KPS";
        case ServiceKind::KUS: return "KUS";
        case ServiceKind::KDS: return "KDS";
        case ServiceKind::SCENEKDS: return "SCENEKDS";
        case ServiceKind::SUS: return "SUS";
        case ServiceKind::KVS: return "KVS";
        case ServiceKind::HTTP: return "HTTP";
    }
    return "";
}

// The colon keeps the ids apart: member 1 in session 23 and member 12 in session 3 digest
// different texts.
std::string ServiceContext::SecretKey(int64_t memberId, int64_t sessionId) const {
    return KeyedDigest(serverKey, "secretkey:" + std::to_string(memberId) + ":" + std::to_string(sessionId), 32);
}

}  // namespace karvo::service
