// Friend and group messages: the member's friend groups, their members, and adding,
// moving, renaming and removing friends and groups.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
// These reply handlers share one signature, the same as RecvPublicFun and the head image handlers,
// so a sender can pass any of them by address along with its request and the code that receives
// the reply needs no case per message. Body, length and result describe the reply, while the
// request parameter carries the state of the call that it answers. A change to the parameter list
// has to be made in all handlers and in the request's handler type together.
int RecvFGroopInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvFGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvUpdateGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddFGroop(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvIsFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAndFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteFromBlacklist(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeGroopInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteFGroop(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeFBeizhu(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteFGroopMember(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork

