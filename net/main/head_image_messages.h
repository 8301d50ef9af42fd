// Head image messages: upload an image file, fetch a user's image, set the member's
// image address.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
int RecvUploadHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
