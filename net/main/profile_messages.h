// Profile, search and random match messages: read a member's profile, change the own
// profile (keeping the own nickname in step), search members, ask for a random partner.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvFInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeUInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvSearchFriend(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvRandomMatch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
