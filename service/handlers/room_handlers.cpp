// The room service's long link, as far as signing in needs it: the registration, the
// member's state notice and the keep-alive. Rooms, friends and the peer-to-peer
// transport are not served: every other request is answered "no room server".
#include "handlers/handlers.h"

#include "core/reply_packets.h"
#include "core/request_fields.h"
#include "core/service_log.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdRegistToKns = 3;
constexpr uint16_t kCmdStateInfoNotify = 5;
constexpr uint16_t kCmdQuitKns = 10;
constexpr uint16_t kCmdRoomKeepAlive = 1018;

Reply Register(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = context.accounts.SessionMember(fields->Text("SESSIONID"));
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    request.connection.memberId = *member;
    request.connection.registered = true;
    Log().Info("member %lld is on the room link", static_cast<long long>(*member));
    return Reply::Packet(ResultPacket(request.command, kResultOk));
}

// The member's own state goes to the member's friends, of whom there are none here.
Reply StateNotice(const Request& request) {
    if (!RequestFields::Parse(request.body)) return Reply::Malformed();
    return Reply::None();
}

Reply LeaveRoomLink(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    context.accounts.EndSession(fields->Text("SESSIONID"));
    request.connection.registered = false;
    return Reply::Packet(ResultPacket(request.command, kResultOk));
}

}  // namespace

void AddRoomHandlers(CommandTable& table, ServiceContext& context) {
    table.SetNotServedResult(kResultNoRoomServer);
    table.Add(kCmdRegistToKns, [&context](const Request& r) { return Register(context, r); });
    table.Add(kCmdStateInfoNotify, [](const Request& r) { return StateNotice(r); });
    table.Add(kCmdQuitKns, [&context](const Request& r) { return LeaveRoomLink(context, r); });
    table.Add(kCmdRoomKeepAlive, [](const Request& r) { return Reply::Packet(ResultPacket(r.command, kResultOk)); },
              kDefaultBodyCap, RequestLog::None);
}

}  // namespace karvo::service
