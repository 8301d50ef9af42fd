// The update service: the software version answers with the version the client has,
// since nothing here is newer.
#include "handlers/handlers.h"

#include "core/reply_packets.h"
#include "core/request_fields.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdSoftVersion = 5607;

Reply SoftVersion(const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    ReplyRows rows;
    rows.Row().Text("VER", fields->Text("VER"));
    return Reply::Packet(RowsPacket(request.command, rows));
}

}  // namespace

void AddUpdateHandlers(CommandTable& table, ServiceContext&) {
    table.SetNotServedResult(kResultNoRows);
    table.Add(kCmdSoftVersion, [](const Request& r) { return SoftVersion(r); });
}

}  // namespace karvo::service
