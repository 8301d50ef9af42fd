// How the main service learns its servers from the network: the server list of the
// main server (command 2009) and the two-step node lookup (KIS nodes, then KNS nodes).
#pragma once

#include <string>
#include <vector>

#include "core/reply_items.h"
#include "main/main_net_work.h"
#include "main/request_param.h"

// The server list request, which the generic channel also passes on.
inline constexpr int kCmdServerList = 2009;

// One row of a server list.
struct ServerListRow {
    int ID = 0;
    int SERVTYPE = 0;
    std::string IP;
    uint16_t PORT = 0;
};

// Fetches and applies the server list; control lets a reset or stop cancel it.
// onCallerThread selects the login-time behaviour. 0 or -1.
int FetchServerList(MainNetWork& owner, RequestControl& control, bool onCallerThread);

// Applies one server list row to the main object (and appends KNS rows).
void ApplyServerListRow(MainNetWork& owner, const XmlNodeList& fields, bool withKnsId);

namespace RecvMainNetWork {
int RecvKNSSrvList(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}
