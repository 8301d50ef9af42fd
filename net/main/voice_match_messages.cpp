// Voice match result and picture messages of the main service, all to the KIS server
// and each with a synchronous variant. The picture fetch writes files named by the
// server, so only a plain file name ever becomes a path.
#include "main/voice_match_messages.h"

#include <array>
#include <cstdio>

#include "core/local_file.h"
#include "core/base64.h"
#include "core/result_codes.h"
#include "karvo/text_codec.h"
#include "karvonet/voice_match_records.h"
#include "main/file_request.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Voice match commands.
constexpr int kCmdAddOrChangeTone = 2586;
constexpr int kCmdRemoveDDResult = 2587;
constexpr int kCmdGetDDResult = 2588;
constexpr int kCmdAddModifyDDPicture = 2589;
constexpr int kCmdRemoveDDPicture = 2590;
constexpr int kCmdGetDDPictrue = 2591;
constexpr int kCmdRemoveALLDD = 2592;

using Result = DDResultRecord;

// The record travels under its field names, in this order, both ways.
constexpr std::array<RecordField<Result>, 11> kResultFields{{
    {"SINGNERID", &Result::SINGNERID}, {"TOPNOTE", &Result::TOPNOTE}, {"HIGHKEY", &Result::HIGHKEY},
    {"DDTYPE", &Result::DDTYPE}, {"SEX", &Result::SEX}, {"ISMUSICTRAINING", &Result::ISMUSICTRAINING},
    {"AUTOKEYTIP", &Result::AUTOKEYTIP}, {"TOUXIANG", &Result::TOUXIANG}, {"RESULT", &Result::RESULT},
    {"HKFREQZ", &Result::HKFREQZ}, {"HASDD", &Result::HASDD}}};

// The acknowledgements of this family hand the reply body on (null without one).
int AckWithBody(const ReplyArgs& args, const char* name) {
    const ReplySpec spec{.name = name};
    if (ReportServerResult(args, spec)) return -1;
    CallBack(args.request, const_cast<char*>(args.body), 0, args.command, 0);
    LogLeave(spec);
    return 0;
}

// Replaces any file at path by the bytes, whole or not at all; false when they were not
// written. An empty picture replaces the file by an empty one and counts as a failure.
bool WritePicture(const std::string& path, const std::string& bytes) {
    if (!WriteWholeFile(path, bytes) || bytes.empty()) {
        std::printf("failed to write\n");
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> PictureFileName(const std::string& serverName) {
    if (!IsPlainFileName(serverName)) return std::nullopt;
    return serverName;
}

// ---------------------------------------------------------------- requests

int MainNetWork::AddOrChangeTone(const DDResultRecord* result, int async) {
    if (!result) return -1;
    RequestBody body;
    AddBodyField(body, MachineField(*this));
    AddBodyField(body, OwnUserField(*this));
    AddRecordFields(body, *result, kResultFields);
    return SendRequestOrRunHere(*this, kCmdAddOrChangeTone, body.Dump(), &RecvMainNetWork::RecvAddOrChangeTone, async);
}

int MainNetWork::RemoveDDResult(int singerId, int async) {
    std::string body = FieldBody({MachineField(*this), OwnUserField(*this), {"SINGNERID", singerId}});
    return SendRequestOrRunHere(*this, kCmdRemoveDDResult, body, &RecvMainNetWork::RecvRemoveDDResult, async);
}

int MainNetWork::GetDDResult(int async) {
    return SendRequestOrRunHere(*this, kCmdGetDDResult, FieldBody({MachineField(*this), OwnUserField(*this)}),
                                &RecvMainNetWork::RecvGetDDResult, async);
}

int MainNetWork::AddModifyDDPicture(int singerId, const std::wstring& path, const std::wstring& name, int async) {
    std::string userId;
    GetUserIDAnsi(userId);
    BinaryBody body;
    // The service gives stored names back as XML text, so the name goes as UTF-8.
    body.AddText(GetMachineID()).AddText(userId).AddI32(singerId).AddText(karvo::WideToUtf8(name));
    // A file that cannot be read in full sends nothing, and -1 says no callback follows.
    if (!body.AddFile(path)) {
        std::printf("文件打开失败，没有找到要读的文件！\n");
        return -1;
    }
    return SendRequestOrRunHere(*this, kCmdAddModifyDDPicture, body.Bytes(), &RecvMainNetWork::RecvAddModifyDDPicture,
                                async);
}

int MainNetWork::RemoveDDPicture(int singerId, int async) {
    std::string body = FieldBody({MachineField(*this), OwnUserField(*this), {"SINGNERID", singerId}});
    return SendRequestOrRunHere(*this, kCmdRemoveDDPicture, body, &RecvMainNetWork::RecvRemoveDDPicture, async);
}

int MainNetWork::GetDDPictrue(const std::string& folder, int async) {
    RequestExtras extras;
    extras.text = folder;
    return SendRequestOrRunHere(*this, kCmdGetDDPictrue, FieldBody({MachineField(*this), OwnUserField(*this)}),
                                &RecvMainNetWork::RecvGetDDPictrue, async, std::move(extras));
}

int MainNetWork::RemoveALLDD(int async) {
    return SendRequestOrRunHere(*this, kCmdRemoveALLDD, FieldBody({MachineField(*this), OwnUserField(*this)}),
                                &RecvMainNetWork::RecvRemoveALLDD, async);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvAddOrChangeTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckWithBody({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvAddOrChangeTone");
}

int RecvRemoveDDResult(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckWithBody({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvRemoveDDResult");
}

int RecvAddModifyDDPicture(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckWithBody({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvAddModifyDDPicture");
}

int RecvRemoveDDPicture(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckWithBody({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvRemoveDDPicture");
}

int RecvRemoveALLDD(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvRemoveALLDD"});
}

int RecvGetDDResult(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return FieldRowReply<Result>({body, bodyLength, result, request, command},
                                 FamilyRowSpec("RecvMainNetWork::RecvGetDDResult", kRowReportCount), kResultFields);
}

int RecvGetDDPictrue(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The worker hands this reply's body over in the request, in place of the body.
    const std::string& held = request.replyBody;
    const char* data = body ? body : (held.empty() ? nullptr : held.data());
    const int length = body ? bodyLength : static_cast<int>(held.size());
    const ReplySpec spec = FamilyRowSpec("RecvMainNetWork::RecvGetDDPictrue");
    const ReplyArgs args{data, length, result, request, command};
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    const std::string folder = request.text;
    std::vector<DDPictureRecord> pictures;
    pictures.reserve(rows->items.Rows().size());
    // A row that cannot be written ends the reply with one failure report; the files of
    // earlier rows stay.
    for (const XmlNodeList& row : rows->items.Rows()) {
        DDPictureRecord picture;
        picture.SINGNERID = XmlFindChildInt(row, "SINGNERID");
        std::optional<std::string> name = PictureFileName(XmlFindChildText(row, "FILENAME"));
        if (!name) {
            NetLog().Write(4, "RecvGetDDPictrue, refused FILENAME");
            CallBack(request, nullptr, 0, command, kResultBadReplyBody);
            return -1;
        }
        if (!WritePicture(folder + *name, Base64Decode(XmlFindChildText(row, "FILEBODY")))) {
            CallBack(request, nullptr, 0, command, kResultLocalFileFailed);
            return -1;
        }
        picture.FILENAME = std::move(*name);
        pictures.push_back(std::move(picture));
    }
    CallBack(request, &pictures, kRowReportCount, command, 0);
    LogLeave(spec);
    return 0;
}

}  // namespace RecvMainNetWork
