// Personal tone and tone user messages of the main service, all to the KIS server. The
// tone user record travels under its field names; the machine id of this library takes
// the place of the record's own.
#include "main/tone_messages.h"

#include <array>
#include <cstdio>

#include "karvonet/tone_records.h"
#include "main/file_request.h"
#include "main/main_net_work.h"
#include "main/message_fields.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Tone-family commands.
constexpr int kCmdAddPersonalTone = 2567;
constexpr int kCmdGetPersonalTone = 2568;
constexpr int kCmdChangePersonalTone = 2569;
constexpr int kCmdAddToneUser = 2570;
constexpr int kCmdGetToneUser = 2571;
constexpr int kCmdChangeToneUser = 2572;
constexpr int kCmdGetUserToneHeadimg = 2573;
constexpr int kCmdUploadToneUserHeadimg = 2574;
// Lies outside the run 2567 to 2574, so the family cannot be recognised by a range check on the
// command.
constexpr int kCmdChangeToneUserImg = 2583;

using ToneUser = ToneUserRecord;

// What a request sends of a tone user, after "MACHINENO".
constexpr std::array<RecordField<ToneUser>, 7> kToneUserFields{{
    {"TONEUSERID", &ToneUser::TONEUSERID}, {"PITCH", &ToneUser::PITCH}, {"SEX", &ToneUser::SEX},
    {"AUTOKEYTIP", &ToneUser::AUTOKEYTIP}, {"HEADIMG", &ToneUser::HEADIMG}, {"RESULT", &ToneUser::RESULT},
    {"ISTONED", &ToneUser::ISTONED}}};

// Add and change send this same body and differ only in command and handler. Machine and user come
// from the owner, so a caller can choose just the ask flag and the tone user.
std::string PersonalToneBody(const MainNetWork& owner, int askFlag, const std::string& toneUserId) {
    return FieldBody({MachineField(owner), OwnUserField(owner), {"ISTONEASK", askFlag}, {"TONEUSERID", toneUserId}});
}

// The machine id is written before the record's fields. MACHINENO and ISTONEASK are missing from
// kToneUserFields, so whatever the caller put in those two members is not sent.
std::string ToneUserBody(const MainNetWork& owner, const ToneUser& user) {
    RequestBody body;
    AddBodyField(body, MachineField(owner));
    AddRecordFields(body, user, kToneUserFields);
    return body.Dump();
}

// A tone row; the tone user list carries no ask flag, which then stays 0.
int ToneRowReply(const ReplyArgs& args, const char* name, bool withAskFlag) {
    // The spec is the common one of the family with kRowReportCount as its count setting, the same
    // for both tone lists.
    const ReplySpec spec = FamilyRowSpec(name, kRowReportCount);
    // The lambda borrows withAskFlag by reference, so it may only be called while this function is
    // still running. It ignores the list header, because a tone row is filled from its own
    // elements alone.
    return RowReply<ToneUser>(args, spec, [&](const XmlNodeList& row, const ListHeader&) {
        ToneUser record;
        // Read separately since kToneUserFields is shared with the requests, where the machine id
        // comes from the owner. Adding it to the table would send it twice.
        record.MACHINENO = XmlFindChildText(row, "MACHINENO");
        if (withAskFlag) record.ISTONEASK = XmlFindChildInt(row, "ISTONEASK");
        ReadRecordFields(row, record, kToneUserFields);
        return record;
    });
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::AddPersonalTone(int askFlag, const std::string& toneUserId) {
    return SendRequest(*this, kCmdAddPersonalTone, PersonalToneBody(*this, askFlag, toneUserId),
                       &RecvMainNetWork::RecvAddPersonalTone);
}

// Names machine and user but no tone user: the server's rows tell which TONEUSERID belongs to this
// member.
int MainNetWork::GetPersonalTone() {
    return SendRequest(*this, kCmdGetPersonalTone, FieldBody({MachineField(*this), OwnUserField(*this)}),
                       &RecvMainNetWork::RecvGetPersonalTone);
}

int MainNetWork::ChangePersonalTone(int askFlag, const std::string& toneUserId) {
    return SendRequest(*this, kCmdChangePersonalTone, PersonalToneBody(*this, askFlag, toneUserId),
                       &RecvMainNetWork::RecvChangePersonalTone);
}

int MainNetWork::AddToneUser(const ToneUserRecord* user) {
    // Null is refused before ToneUserBody dereferences the record. No request starts, so no reply
    // handler runs for this -1.
    if (!user) return -1;
    return SendRequest(*this, kCmdAddToneUser, ToneUserBody(*this, *user), &RecvMainNetWork::RecvAddToneUser);
}

// Only the machine id is sent, so the question is about the machine and not about the signed-in
// member.
int MainNetWork::GetToneUser() {
    return SendRequest(*this, kCmdGetToneUser, FieldBody({MachineField(*this)}), &RecvMainNetWork::RecvGetToneUser);
}

// Uses the same body as AddToneUser, built from the whole record and not from the changed parts. A
// caller should therefore fill in the fields that are to stay as they are too.
int MainNetWork::ChangeToneUser(const ToneUserRecord* user) {
    if (!user) return -1;
    return SendRequest(*this, kCmdChangeToneUser, ToneUserBody(*this, *user), &RecvMainNetWork::RecvChangeToneUser);
}

int MainNetWork::GetUserToneHeadimg(const std::string& toneUserId) {
    // The answer is handled by RawReply and not by the row reader, unlike the other two get
    // requests of this family.
    return SendRequest(*this, kCmdGetUserToneHeadimg, FieldBody({MachineField(*this), {"TONEUSERID", toneUserId}}),
                       &RecvMainNetWork::RecvGetUserToneHeadimg);
}

int MainNetWork::UploadToneUserHeadimg(int firstValue, int secondValue, const std::wstring& path) {
    // Unlike its neighbours this request has no named elements. The parts are known only by their
    // position: machine id, first value, second value, file content. Reordering the calls changes
    // the meaning of the bytes.
    BinaryBody body;
    // The casts keep the low 16 bits, so only 0 to 65535 arrives unchanged: 70000 would travel as
    // 4464 and -1 as 65535.
    body.AddText(GetMachineID())
        .AddU16(static_cast<uint16_t>(firstValue))
        .AddU16(static_cast<uint16_t>(secondValue));
    // A file that cannot be read in full sends nothing, and -1 says no callback follows.
    if (!body.AddFile(path)) {
        std::printf("文件打开失败，没有找到要读的文件！\n");
        return -1;
    }
    return SendRequest(*this, kCmdUploadToneUserHeadimg, body.Bytes(), &RecvMainNetWork::RecvUploadToneUserHeadimg);
}

int MainNetWork::ChangeToneUserImg(const std::string& toneUserId, const std::string& imageAddress) {
    // Carries only the address of a picture, under HEADIMGURL and not under HEADIMG as in the tone
    // user record. The picture's own bytes travel through UploadToneUserHeadimg.
    std::string body = FieldBody({MachineField(*this), {"TONEUSERID", toneUserId}, {"HEADIMGURL", imageAddress}});
    return SendRequest(*this, kCmdChangeToneUserImg, body, &RecvMainNetWork::RecvChangeToneUserImg);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvGetPersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // These rows carry ISTONEASK, so the flag is read, matching what AddPersonalTone and
    // ChangePersonalTone send.
    return ToneRowReply({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvGetPersonalTone", true);
}

int RecvGetToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // With false the row's ISTONEASK is not looked up, and a receiver must not take the 0 in the
    // record for an answer of the server.
    return ToneRowReply({body, bodyLength, result, request, command}, "RecvMainNetWork::RecvGetToneUser", false);
}

int RecvGetUserToneHeadimg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RawReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvGetUserToneHeadimg"});
}

int RecvUploadToneUserHeadimg(const char* body, int bodyLength, int result, RequestThreadParam& request,
                              int command) {
    // The upload is binary but its answer is handled as text, so it takes TextReply where the head
    // image download takes RawReply.
    return TextReply({body, bodyLength, result, request, command},
                     {.name = "RecvMainNetWork::RecvUploadToneUserHeadimg"});
}

// This and the three other add and change handlers below read no rows. They differ only in the
// name given to AckReply, and the remaining spec members keep their defaults.
int RecvAddPersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddPersonalTone"});
}

int RecvChangePersonalTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command},
                    {.name = "RecvMainNetWork::RecvChangePersonalTone"});
}

int RecvAddToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddToneUser"});
}

int RecvChangeToneUser(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvChangeToneUser"});
}

int RecvChangeToneUserImg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvChangeToneUserImg"});
}

}  // namespace RecvMainNetWork
