// Account messages: login check, registration, account and password checks, the
// machine's user list and leaving the login service.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
// The functions here share one signature so that SendRequest can take any of them as the reply
// function of a request. command is the number that was sent, which lets one function serve
// several commands.
int RecvUserRegist(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
// Serves both login checks, so its command can be 1001, 6309 or 2576. A null or empty body counts
// as a failed login.
int RecvKisLogCheck(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetUserList(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvKisAcountCheck(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteAccount(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangePassword(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvQuitKis(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvUserRegistNotIE(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvFindPassword(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
