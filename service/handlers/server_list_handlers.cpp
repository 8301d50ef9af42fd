// Server discovery on the main server: the list of the service's own ports, the pause
// notice (there is never a pause here) and the member's address as seen from here.
#include "handlers/handlers.h"

#include "core/reply_packets.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdServerList = 2009;
constexpr uint16_t kCmdPauseMsg = 2011;
constexpr uint16_t kCmdLocalIP = 6317;

// SERVTYPE of a server-list row: which server the client takes the row's address for.
struct ListedServer {
    int servType;
    ServiceKind kind;
};
constexpr ListedServer kListedServers[] = {
    {2, ServiceKind::KIS}, {3, ServiceKind::KNS}, {4, ServiceKind::KDS},
    {6, ServiceKind::KUS}, {8, ServiceKind::KPS}, {9, ServiceKind::SCENEKDS},
};

Reply ServerList(ServiceContext& context, const Request& request) {
    ReplyRows rows;
    for (const ListedServer& server : kListedServers) {
        rows.Row().Int("ID", 1).Int("SERVTYPE", server.servType).Text("IP", "127.0.0.1");
        rows.Int("PORT", context.ports.Of(server.kind));
    }
    return Reply::Packet(RowsPacket(request.command, rows));
}

// No rows: no pause is announced.
Reply PauseMessage(const Request& request) {
    ReplyRows rows;
    return Reply::Packet(RowsPacket(request.command, rows));
}

Reply LocalIP(const Request& request) {
    ReplyRows rows;
    rows.Row().Text("IP", "127.0.0.1");
    return Reply::Packet(RowsPacket(request.command, rows));
}

}  // namespace

void AddServerListHandlers(CommandTable& table, ServiceContext& context) {
    table.Add(kCmdServerList, [&context](const Request& r) { return ServerList(context, r); });
    table.Add(kCmdPauseMsg, [](const Request& r) { return PauseMessage(r); });
    table.Add(kCmdLocalIP, [](const Request& r) { return LocalIP(r); });
}

}  // namespace karvo::service
