// The reply handlers of the user-data service and the record readers its cached
// reports share with them.
#pragma once

#include "core/xml_doc.h"
#include "karvonet/account_records.h"
#include "karvonet/charge_records.h"
#include "karvonet/chat_records.h"
#include "services/user_data_workers.h"

class CUserDataBase;

// A header result other than 0 goes to the caller as it stands and is logged; true when
// there was one (the handler then ends).
bool ReportRefusal(CUserDataBase& service, int event, int result);

// One web address: HTTPNO, HTTPNAME, HTTPURL, DEVTYPE.
FourWStringRecord ReadWebAddress(const XmlNodeList& fields);

namespace RecvUserData {
int RecvGetUserSpecialInfo(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
int RecvGetEnterNetLinkAddr(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
int RecvUploadHeadImg(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
int RecvChangeHeadImg(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
int RecvGetHeadImg(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
int RecvPublicFun(const char* body, int bodyLength, int result, UserDataRequest& request, int command);
}  // namespace RecvUserData
