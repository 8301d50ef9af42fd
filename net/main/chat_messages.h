// Chat record messages: stored chat records, chat friends, the stored private chat
// history with its embedded messages, chat partners, login times and offline chat friends.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvSearchChatInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddFriendChat(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvSearchHistoryChat(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteHistoryChatInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetChatFriendInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetLoginLogoutTime(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetOfflineChatFriendIDList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                   int command);
}  // namespace RecvMainNetWork
