// Voice match result and picture messages: the member's voice key test results per
// singer id, and one picture per singer id, uploaded, removed or fetched into a folder.
#pragma once

#include <optional>
#include <string>

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvAddOrChangeTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvRemoveDDResult(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetDDResult(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddModifyDDPicture(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvRemoveDDPicture(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetDDPictrue(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvRemoveALLDD(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork

// The name a fetched picture is written under: the server's name when it is a plain
// file name (IsPlainFileName); refused otherwise, a name with a folder part included.
std::optional<std::string> PictureFileName(const std::string& serverName);
