// Voice tone, song rights, pause notice, own address and user state messages. The pause
// notice needs no session, so the lobby can ask for it before anybody signs in.
#include "main/user_state_messages.h"

#include "core/base64.h"
#include "core/network_log.h"
#include "core/request_body.h"
#include "core/text_convert.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/user_state_records.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Commands of this family: 2011 goes to the main server, 6303 to the member service,
// the others to the pay server.
constexpr int kCmdPauseMsg = 2011;
constexpr int kCmdSetUserState = 6303;
constexpr int kCmdSaveUserTone = 6316;
constexpr int kCmdLocalIP = 6317;
constexpr int kCmdUserTone = 6318;
constexpr int kCmdUserRight = 6319;


// Appends to the caller's body in place and returns the same object, so more fields can be chained
// on. The returned reference is good only as long as that body lives.
RequestBody& AddUserAndAccount(RequestBody& body, MainNetWork& owner) {
    return body.AddTextW("USERID", owner.UserIDText()).AddTextW("EMAIL", owner.GetAccount());
}

// The whole body of the tone and rights requests. The text is returned by value, so nothing refers
// to the local body after the return.
std::string UserAndAccountBody(MainNetWork& owner) {
    RequestBody body;
    return AddUserAndAccount(body, owner).Dump();
}

// Only the exact text "true" grants a right.
int RightFlag(const XmlNodeList& fields, const char* name) { return XmlFindChildTextW(fields, name) == L"true" ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::GetLocalIP(int async) {
    // The body is empty because the question has no parameters. The answer comes back as the "IP"
    // text of a row.
    return SendRequestOrRunHere(*this, kCmdLocalIP, std::string(), &RecvMainNetWork::RecvGetLocalIP, async);
}

int MainNetWork::GetUserTone(int async) {
    // async is handed on unchanged, and the same handler serves either way of running. It must
    // therefore not rely on being on a particular thread.
    return SendRequestOrRunHere(*this, kCmdUserTone, UserAndAccountBody(*this), &RecvMainNetWork::RecvGetUserTone,
                                async);
}

int MainNetWork::GetUserRight(int async) {
    return SendRequestOrRunHere(*this, kCmdUserRight, UserAndAccountBody(*this), &RecvMainNetWork::RecvGetUserRight,
                                async);
}

int MainNetWork::GetPauseMsg(int deviceType) {
    NetLog().Write(2, "inter GetPauseMsg  ,\n");
    std::string body = RequestBody().AddInt("DEVTYPE", deviceType).Dump();
    // Sent without numbering, so 0 means started and any other value is logged as a failure and
    // passed on to the caller.
    int started = SendRequest(*this, kCmdPauseMsg, body, &RecvMainNetWork::RecvGetPauseMsg);
    if (started != 0) NetLog().Write(2, "GetPauseMsg Thread Open Fail,\n");
    return started;
}

int MainNetWork::SetUserState(IUserStateInfo* info) {
    // Checked first because the getters of info are called while the body is built. A null info
    // sends nothing.
    if (!info) return -1;
    RequestBody body;
    // The returned reference is not needed here, since the fields were added to body itself.
    AddUserAndAccount(body, *this);
    body.AddInt("STATE", info->GetState());
    body.AddTextW("IPADDR", WideTextOrEmpty(info->GetIPAddress()));
    // The machine id of this library is what travels as MACADDR. It does not come from info,
    // unlike the state, the address and the terminal type.
    body.AddText("MACADDR", GetMachineID());
    body.AddInt("TERMINER", info->GetTerminalType());
    // The room node the member is on: the first of the server list, when there is one.
    XmlRowSet knsRows = GetKnsRows();
    // An empty list leaves the KNSID element out altogether, while a first row without a KNSID
    // entry sends the element with an empty text. The test also guards front(), which must not be
    // called on an empty list.
    if (!knsRows.empty()) {
        // knsRows is a local object, so the iterator stays valid until the text has been added. It
        // has to be compared with the end of the same row it was searched in.
        auto knsId = knsRows.front().find("KNSID");
        body.AddText("KNSID", knsId != knsRows.front().end() ? knsId->second : std::string());
    }
    return SendRequest(*this, kCmdSetUserState, body.Dump(), &RecvMainNetWork::RecvSetUserState);
}

int MainNetWork::SaveUserTone(int tone, const wchar_t* hertz, int sex, const char* sound, int soundLength,
                              int treble) {
    // A length that does not describe the buffer would read memory that is not the sound.
    if (soundLength < 0 || (!sound && soundLength > 0)) return -1;
    // From here soundLength is zero or more, so the cast to size_t keeps its value; a -1 would
    // have become a huge length. A null sound with length 0 also gets this far and is encoded as
    // zero bytes.
    RequestBody body;
    // The sound is raw bytes and the body is text, hence Base64, which makes 4 characters of every
    // 3 bytes: 3000 bytes become 4000 characters. The address comes from GetClientIP and travels
    // as IPADDRESS, whereas SetUserState sends its address as IPADDR, so the two names must not be
    // merged.
    AddUserAndAccount(body, *this)
        .AddInt("TONE", tone)
        .AddTextW("HERTZ", WideTextOrEmpty(hertz))
        .AddInt("SEX", sex)
        .AddText("SOUND", Base64Encode(sound, static_cast<size_t>(soundLength)))
        .AddText("IPADDRESS", GetClientIP())
        .AddInt("TREBLE", treble);
    return SendRequest(*this, kCmdSaveUserTone, body.Dump(), &RecvMainNetWork::RecvSaveUserTone);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

int RecvGetLocalIP(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // Each row becomes one plain narrow string, without a record type around it.
    return RowReply<std::string>({body, bodyLength, result, request, command},
                                 FamilyRowSpec("RecvMainNetWork::RecvGetLocalIP", kRowReportCount),
                                 [](const XmlNodeList& fields, const ListHeader&) {
                                     return XmlFindChildText(fields, "IP");
                                 });
}

int RecvGetUserTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // All five values stay texts as the server wrote them, even TONE, SEX and TREBLE, which
    // SaveUserTone sends as numbers. Converting them is left to the receiver.
    return RowReply<UserToneInfo>({body, bodyLength, result, request, command},
                                  FamilyRowSpec("RecvMainNetWork::RecvGetUserTone", kRowReportCount),
                                  [](const XmlNodeList& fields, const ListHeader&) {
                                      UserToneInfo tone;
                                      tone.SEX = XmlFindChildText(fields, "SEX");
                                      tone.TONE = XmlFindChildText(fields, "TONE");
                                      tone.HERTZ = XmlFindChildText(fields, "HERTZ");
                                      tone.TREBLE = XmlFindChildText(fields, "TREBLE");
                                      tone.IP = XmlFindChildText(fields, "IP");
                                      return tone;
                                  });
}

// Only the first row counts.
int RecvGetUserRight(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The record lives on this stack frame and the reply is given a pointer to it. The pointer is
    // dead once this handler returns, so a receiver that needs the rights later has to copy them.
    CUserRightList rights;
    return OneRecordReply(
        {body, bodyLength, result, request, command},
        FamilyRowSpec("RecvMainNetWork::RecvGetUserRight", kRowReportCount), static_cast<IUserRightList*>(&rights),
        [&rights](const XmlNodeList& fields) {
            // Each flag ends up as 1 or 0. A text such as "TRUE" or "1" gives 0, so an unexpected
            // spelling denies the right.
            rights.m_vod = RightFlag(fields, "VOD");
            rights.m_upload = RightFlag(fields, "UPLOAD");
            rights.m_vodCoins = RightFlag(fields, "VODCOINS");
            rights.m_uploadCoins = RightFlag(fields, "UPLOADCOINS");
        },
        true);
}

int RecvGetPauseMsg(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The times are passed on as wide text without being parsed, so a receiver must not assume a
    // checked date. The spec is built without kRowReportCount, unlike those of the address, tone
    // and rights replies.
    return RowReply<PauseMsgInfo>({body, bodyLength, result, request, command},
                                  FamilyRowSpec("RecvMainNetWork::RecvGetPauseMsg"),
                                  [](const XmlNodeList& fields, const ListHeader&) {
                                      PauseMsgInfo notice;
                                      notice.STARTTIME = XmlFindChildTextW(fields, "STARTTIME");
                                      notice.ENDTIME = XmlFindChildTextW(fields, "ENDTIME");
                                      notice.PUBLISHTIME = XmlFindChildTextW(fields, "PUBLISHTIME");
                                      notice.TITLE = XmlFindChildTextW(fields, "TITLE");
                                      notice.CONTENT = XmlFindChildTextW(fields, "CONTENT");
                                      return notice;
                                  });
}

int RecvSetUserState(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // Only the USERID of a row is handed on, as a wide string. The state that was set is not read
    // back from the reply.
    return RowReply<std::wstring>({body, bodyLength, result, request, command},
                                  FamilyRowSpec("RecvMainNetWork::RecvSetUserState"),
                                  [](const XmlNodeList& fields, const ListHeader&) {
                                      return XmlFindChildTextW(fields, "USERID");
                                  });
}

int RecvSaveUserTone(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // Nothing is read from rows here, so a receiver that wants the stored tone has to ask again
    // with GetUserTone.
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvSaveUserTone"});
}

}  // namespace RecvMainNetWork
