// Personal tone and tone user messages: the tone users tested on this machine, the
// member's personal tone, and the tone users' head images.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvAddPersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetPersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangePersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetUserToneHeadimg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvUploadToneUserHeadimg(const char* body, int bodyLength, int result, RequestThreadParam& request,
                              int command);
int RecvChangeToneUserImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
