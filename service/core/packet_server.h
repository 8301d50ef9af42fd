// The connection loop of a packet port: header, checks, body within the command's cap,
// the command's handler, its answer; again until the peer closes, goes quiet past the
// idle time-out, or sends something that is not a request of the protocol.
#pragma once

#include "core/base_sock.h"
#include "core/command_table.h"
#include "core/listener.h"

namespace karvo::service {

// Serves one connection with the table. A header whose version is not the protocol's,
// a body longer than its command's cap, a body cut short or a request its handler could
// not read closes this connection and nothing else.
void ServePackets(BaseSock& socket, Deadline& deadline, CommandTable& table, int idleSeconds);

}  // namespace karvo::service
