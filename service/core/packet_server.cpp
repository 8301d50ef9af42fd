/*
 * Reads one request at a time from a connection, hands it to the command table and sends the
 * packets of the answer before it reads the next. The checks run from cheap to costly: version,
 * the command's body cap, the body itself, then the handler. One ConnectionState lives as long as
 * the call and is given to each request. Each way out of the loop is a plain return, and the
 * function does not close the socket itself.
 */
#include "core/packet_server.h"

#include "core/packet.h"
#include "core/service_log.h"

namespace karvo::service {

void ServePackets(BaseSock& socket, Deadline& deadline, CommandTable& table, int idleSeconds) {
    ConnectionState state;
    socket.SetRecvTimeOut(idleSeconds);
    socket.SetSendTimeOut(idleSeconds);
    for (;;) {
        deadline.In(idleSeconds);
        CMD_HEADER_T header;
        if (socket.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1) return;
        if (header.version != kPacketVersion) {
            Log().Info("%s: a header of version %u, connection closed", table.Name().c_str(), header.version);
            return;
        }
        // The cap is checked before anything is read or allocated for the body.
        const uint32_t cap = table.BodyCap(header.command);
        if (header.bodyLength > cap) {
            Log().Info("%s: command %u announces %u body bytes (cap %u), connection closed", table.Name().c_str(),
                       header.command, header.bodyLength, cap);
            return;
        }
        Request request{header.command, {}, state};
        if (!RecvBody(socket, header.bodyLength, request.body, cap)) return;
        // The handler and the sends run without the deadline, which the next pass sets again
        // before it waits for a header.
        deadline.Clear();
        Reply reply = table.Handle(request);
        // One line per request: its command and the answer's result, never its body.
        if (table.LogsEach(header.command) && !reply.packets.empty() &&
            reply.packets.front().size() >= kCmdHeaderSize) {
            const CMD_HEADER_T answer = ReadCmdHeader(reply.packets.front().data());
            Log().Info("%s: %u answered %d", table.Name().c_str(), header.command, answer.result);
        }
        for (const std::string& packet : reply.packets) {
            if (socket.Send(packet.data(), static_cast<int>(packet.size())) != static_cast<int>(packet.size())) return;
        }
        if (reply.close) {
            // A reply that closes without a packet stands for a malformed request; one that closes
            // after its packets ends without this line.
            if (reply.packets.empty())
                Log().Info("%s: a malformed request of command %u, connection closed", table.Name().c_str(),
                           header.command);
            return;
        }
    }
}

}  // namespace karvo::service
