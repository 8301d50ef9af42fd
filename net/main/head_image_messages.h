// Head image messages: upload an image file, fetch a user's image, set the member's
// image address.
#pragma once

#include "main/request_param.h"

// The head image commands, which the user-data service sends too.
inline constexpr int kCmdUploadHeadImg = 2530;
inline constexpr int kCmdGetHeadImg = 2531;
inline constexpr int kCmdChangeHeadImg = 2532;

namespace RecvMainNetWork {
int RecvUploadHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvGetHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvChangeHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
}  // namespace RecvMainNetWork
