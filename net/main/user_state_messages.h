// Voice tone, song rights, pause notice, own address and user state messages.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
// These handlers share the signature that the voice match replies also have, so their addresses
// can be passed where a request names its reply handler. Change a parameter in one of them and it
// must change in all of them.
int RecvGetLocalIP(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetUserTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetUserRight(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetPauseMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvSetUserState(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvSaveUserTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
