// The scene and software version replies of the update service.
#include "services/update_version_replies.h"

#include <optional>

#include "core/network_log.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "main/reply_pattern.h"
#include "services/update_net_work.h"
#include "services/update_packets.h"

namespace {

// Reads the version from the reply to a scene or software version request and reports it. The two
// RecvUpdateNetWork handlers differ only in event and field name and leave the work to
// HandleVersion, which makes one callback on every path. ReadVersionReply inflates and reads the
// body, and also serves the synchronous request.
void HandleVersion(UpdateNetWork& service, const char* body, int length, int result, int event, const char* field) {
    if (result != 0) {
        service.CallBack(nullptr, 0, event, result);
        NetLog().Write(4, "CMD = %d, ERRCODE = %d", event, result);
        return;
    }
    std::wstring version;
    const int read = ReadVersionReply(body, length, field, version);
    if (read == kResultBadReplyBody) NetLog().Write(4, "DE_GZIP_FAIL");
    if (read == kResultNoRows) NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
    if (read != 0) {
        service.CallBack(nullptr, 0, event, read);
        return;
    }
    // The string is local, so the pointer the callback gets is valid only during the call.
    service.CallBack(&version, 0, event, 0);
}

}  // namespace

int ReadVersionReply(const char* body, int length, const char* field, std::wstring& version) {
    std::optional<InflatedReply> reply = InflateReply(body, length, false);
    if (!reply) return kResultBadReplyBody;
    ReplyItems rows = ReadItemRows(reply->text.data(), reply->text.size());
    if (rows.Empty()) return kResultNoRows;
    // Each row overwrites the one before, so of rows holding 1.0 and then 1.2 the result is 1.2.
    for (const XmlNodeList& fields : rows.Rows()) version = XmlFindChildTextW(fields, field);
    return 0;
}

void RecvUpdateNetWork::RecvSceneVersion(UpdateNetWork& service, const char* body, int length, int result) {
    HandleVersion(service, body, length, result, kCmdSceneVersion, "VERNO");
}

void RecvUpdateNetWork::RecvSoftVersion(UpdateNetWork& service, const char* body, int length, int result) {
    HandleVersion(service, body, length, result, kEventSoftVersion, "VER");
}
