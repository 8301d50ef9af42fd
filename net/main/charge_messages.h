// Account figures, areas, operation permission and charge messages.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvGetUserSpecialInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetAreaInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetOperatePermission(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvKtvOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChargeOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvKPSChargeOperateUpload(const char* body, int bodyLength, int result, RequestThreadParam& request,
                               int command);
int RecvKPSGetChargeOrderNo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
