// Head image messages of the main service: the image upload is a file request, the
// fetch hands the body over as it came.
#include "main/head_image_messages.h"

#include <cstdio>

#include "karvo/text_codec.h"
#include "karvonet/head_image_records.h"
#include "main/file_request.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

int MainNetWork::UploadHeadImg(const HeadImageFileRecord* file) {
    if (!file) return -1;
    const std::wstring path = file->path ? file->path : L"";
    BinaryBody body;
    body.AddText(SessionIDText()).AddU16(file->firstValue).AddU16(file->secondValue);
    // A file that cannot be read in full sends nothing, and -1 says no callback follows.
    if (!body.AddFile(path)) {
        std::printf("File Not extc%s\n", karvo::WideToUtf8(path).c_str());
        return -1;
    }
    return SendRequest(*this, kCmdUploadHeadImg, body.Bytes(), &RecvMainNetWork::RecvUploadHeadImg);
}

int MainNetWork::GetHeadImg(std::wstring userId) {
    return SendRequest(*this, kCmdGetHeadImg, FieldBody({SessionField(*this), {"USERID", userId}}),
                       &RecvMainNetWork::RecvGetHeadImg);
}

int MainNetWork::ChangeHeadImg(const std::string& url) {
    return SendRequest(*this, kCmdChangeHeadImg, FieldBody({SessionField(*this), {"HEADIMGURL", url}}),
                       &RecvMainNetWork::RecvChangeHeadImg);
}

namespace RecvMainNetWork {

int RecvUploadHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return TextReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvUploadHeadImg"});
}

int RecvGetHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RawReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvGetHeadImg"});
}

int RecvChangeHeadImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvChangeHeadImg"});
}

}  // namespace RecvMainNetWork
