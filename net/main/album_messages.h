// Album messages: register an uploaded recording, list the member's album page by page
// and delete an entry.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvKPSAddAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAddAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
