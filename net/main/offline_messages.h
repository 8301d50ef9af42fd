// Offline and pending messages: pages of stored room-link messages, whose embedded
// bodies are handed to a parser per stored command, and their deletion.
#pragma once

#include <string>

#include "main/request_param.h"

struct OfflineMsgRecord;
struct UndoMsgRecord;

namespace RecvMainNetWork {
int RecvGetOfflineMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteOfflineMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetUndoMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteUndoMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);

// The embedded message parsers: each reads the items of one stored body and reports
// every item through the owner's callback; 0, or -1 after a failure report.
int ParseOfflineJoinFriend(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime);
int ParseOfflineEchoJoinFriend(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime);
int ParseOfflineP2PRequest(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime);
int ParseOfflineEchoP2PRequest(MainNetWork& owner, const OfflineMsgRecord& row, std::string rowTime);
int ParseUndoJoinFriend(MainNetWork& owner, const UndoMsgRecord& row, std::string rowTime);
int ParseUndoEchoJoinFriend(MainNetWork& owner, const UndoMsgRecord& row, std::string rowTime);
}  // namespace RecvMainNetWork
