// Account figures, areas, operation permission and charge messages.
#pragma once

#include "core/xml_doc.h"
#include "karvonet/charge_records.h"
#include "main/request_param.h"

// The account figures request of the pay server, which the user-data service sends too.
inline constexpr int kCmdKpsUserSpecialInfo = 6305;

// One row of the account figures, as the main and the user-data services read it; only
// the user-data service carries the start date.
UserSpecialInfo ReadUserSpecialInfo(const XmlNodeList& fields, bool withStartDate);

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
