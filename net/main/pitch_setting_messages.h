// Pitch and local setting messages: the member's own pitch, and the player settings of
// one machine for one member.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvAddMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
