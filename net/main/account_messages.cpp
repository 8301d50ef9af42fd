/*
 * Turns account operations into server requests and passes their replies to the object's callback.
 * A MainNetWork method gathers its texts into a RequestBody and gives the dumped body, a command
 * number and a RecvMainNetWork function to SendRequest; that function decodes the reply.
 * NormalLogCheck differs in that it runs its request on the caller's thread. Both sides share the
 * MainNetWork object: a login check stores the login texts there before sending, the login reply
 * stores the session, and QuitKis sends the session text, so it belongs after a login.
 */
#include "main/account_messages.h"

#include "core/network_log.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "core/sock_addr.h"
#include "core/text_convert.h"
#include "karvo/text_codec.h"
#include "karvonet/account_records.h"
#include "karvonet/getter_interfaces.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Account-family commands.
constexpr int kCmdUserRegist = 529;
constexpr int kCmdKisLogCheck = 1001;
constexpr int kCmdKpsLogCheck = 6309;
// Serves both as the command of a device type 5 login and as the event of its failure, so changing
// it alters what the callback receives as well as the request.
constexpr int kCmdLanLogCheck = 2576;
constexpr int kCmdAccountCheck = 2501;
constexpr int kCmdDeleteAccount = 533;
constexpr int kCmdUserList = 532;
constexpr int kCmdChangePassword = 2509;
constexpr int kCmdQuitKis = 10;
constexpr int kCmdUserRegistNotIE = 2546;
constexpr int kCmdFindPassword = 2547;
// Passed as the callback's count on a successful login. A single LoginSessionInfo goes with it, so
// the receiver must not take it for a number of records.
constexpr int kLoginInfoCount = 56;

// A return of 0 from GetLocalIPString is taken as no address found. The loopback text then takes
// its place, so ULANIP still carries an address.
std::string LocalAddressText() {
    std::string ip;
    if (GetLocalIPString(ip) == 0) ip = "127.0.0.1";
    return ip;
}

// Device type 5 gives 2576, 6 gives 6309 and any other number 1001. NormalLogCheck uses this
// choice; KisLogCheck asks UsesKpsCommands instead and never sends 2576.
int LoginCommand(int devTypeNo) {
    if (devTypeNo == 5) return kCmdLanLogCheck;
    return devTypeNo == 6 ? kCmdKpsLogCheck : kCmdKisLogCheck;
}

// The event of a login failure: fixed for the device types whose login the room
// service reports.
int LoginFailureEvent(int devTypeNo, int command) {
    // A device type 5 login that KisLogCheck sent as 1001 still fails under event 2576. For types
    // other than 5 and 6 the event is the command that was sent.
    if (devTypeNo == 5) return kCmdLanLogCheck;
    return devTypeNo == 6 ? kCmdKpsLogCheck : command;
}

// Shared by both login checks, which keeps their element order the same. withMacAddress appends an
// empty MACADDR; KisLogCheck asks for it and NormalLogCheck does not.
std::string LoginBody(const std::wstring& user, const std::wstring& password, const std::wstring& devType,
                      const std::wstring& userType, bool withMacAddress) {
    RequestBody body;
    body.AddTextW("USERID", user).AddTextW("PASSWORD", password).AddTextW("DEVTYPE", devType);
    body.AddTextW("USERTYPE", userType).AddText("ULANIP", LocalAddressText());
    if (withMacAddress) body.AddText("MACADDR", "");
    return body.Dump();
}

// Sets the name and leaves the rest of ReplySpec at its defaults, which is all the acknowledgement
// replies below need.
ReplySpec AckSpec(const char* name) {
    ReplySpec spec;
    spec.name = name;
    return spec;
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::UserRegist() {
    // Sends the stored machine number with the device type, which UserRegistByMachineNo leaves
    // out. A nonzero return means the request did not start; it is logged and handed on to the
    // caller.
    std::string body = RequestBody().AddText("MACHINENO", GetMachineID()).AddTextW("DEVTYPE", DevTypeText()).Dump();
    int started = SendRequest(*this, kCmdUserRegist, body, &RecvMainNetWork::RecvUserRegist);
    if (started != 0) NetLog().Write(4, "UserRegist Thread Open Fail,");
    return started;
}

// Replaces the stored machine number before sending, so the change outlasts this call. The body
// carries the wide text as given, not the converted one.
int MainNetWork::UserRegistByMachineNo(const std::wstring& machineNo) {
    SetMachineID(karvo::WideToAnsi(machineNo));
    std::string body = RequestBody().AddTextW("MACHINENO", machineNo).Dump();
    return SendRequest(*this, kCmdUserRegist, body, &RecvMainNetWork::RecvUserRegist);
}

// account must point to at least five texts: user, password, a third text that is stored but not
// sent, device type and user type. A null pointer returns -1 with nothing stored or sent.
int MainNetWork::KisLogCheck(const std::wstring* account) {
    if (!account) return -1;
    NetLog().Write(2, "KisLogCheck Thread Open ok!!");
    // StoreLoginCheck takes device type and user type before the password, unlike the array, hence
    // the indexes 0, 3, 4, 1, 2.
    StoreLoginCheck(account[0], account[3], account[4], account[1], account[2]);
    const int command = UsesKpsCommands(*this) ? kCmdKpsLogCheck : kCmdKisLogCheck;
    std::string body = LoginBody(account[0], account[1], account[3], account[4], true);
    return SendRequest(*this, command, body, &RecvMainNetWork::RecvKisLogCheck);
}

// Holds up the caller while the login runs. control must not be null, because it is dereferenced
// for the server list before the login request exists; a null account returns -1 first.
int MainNetWork::NormalLogCheck(IUserID_Password* account, std::shared_ptr<RequestControl> control) {
    if (!account) return -1;
    // The getters are read once into local strings, since user, password, device type and user
    // type are needed twice: for StoreLoginCheck and for the body. A null text becomes empty.
    const std::wstring user = WideTextOrEmpty(account->GetUserID());
    const std::wstring password = WideTextOrEmpty(account->GetPassword());
    const std::wstring third = WideTextOrEmpty(account->GetThirdText());
    const std::wstring devType = WideTextOrEmpty(account->GetDevType());
    const std::wstring userType = WideTextOrEmpty(account->GetUserType());
    StoreLoginCheck(user, devType, userType, password, third);
    // Device type 5 logs in at the LAN server, so its address must be in place as the KMS entry
    // before the login request is made.
    if (GetDevTypeNo() == 5) SetServerAddress(ServerKind::KMS, GetLanServerAddress());

    // This has to come before control is moved into the request below; after the move the pointer
    // is null and could not be dereferenced.
    GetServerList2(*control);

    NetLog().Write(2, "NormalLogCheck Thread Open ok!!");
    auto request = MakeRequest(*this, LoginCommand(GetDevTypeNo()), LoginBody(user, password, devType, userType, false),
                               &RecvMainNetWork::RecvKisLogCheck);
    request->control = std::move(control);
    return RunOnCallerThread(*request);
}

// texts needs two entries, user id and password. Unlike the login checks, this stores neither of
// them in the object.
int MainNetWork::KisAcountCheck(const std::wstring* texts) {
    if (!texts) return -1;
    std::string body = RequestBody().AddTextW("USERID", texts[0]).AddTextW("PASSWORD", texts[1]).Dump();
    return SendRequest(*this, kCmdAccountCheck, body, &RecvMainNetWork::RecvKisAcountCheck);
}

int MainNetWork::DeleteAccount(std::wstring userId) {
    std::string body = RequestBody().AddTextW("USERID", userId).Dump();
    return SendRequest(*this, kCmdDeleteAccount, body, &RecvMainNetWork::RecvDeleteAccount);
}

// The body names the page size first, the reverse of the arguments: GetUserList(2, 10) sends
// PAGECOUNT 10 and then CURRPAGE 2.
int MainNetWork::GetUserList(int currentPage, int pageCount) {
    std::string body =
        RequestBody().AddText("MACHINENO", GetMachineID()).AddInt("PAGECOUNT", pageCount).AddInt("CURRPAGE", currentPage).Dump();
    return SendRequest(*this, kCmdUserList, body, &RecvMainNetWork::RecvGetUserList);
}

int MainNetWork::GetUserListByMachineNo(const std::wstring& machineNo, int currentPage, int pageCount) {
    SetMachineID(karvo::WideToAnsi(machineNo));
    std::string body =
        RequestBody().AddTextW("MACHINENO", machineNo).AddInt("PAGECOUNT", pageCount).AddInt("CURRPAGE", currentPage).Dump();
    return SendRequest(*this, kCmdUserList, body, &RecvMainNetWork::RecvGetUserList);
}

// texts needs at least four entries although three are sent: 0 is the user id, 1 the current
// password and 3 the new one. Entry 2 is not read.
int MainNetWork::ChangePassword(const std::wstring* texts) {
    if (!texts) return -1;
    std::string body =
        RequestBody().AddTextW("USERID", texts[0]).AddTextW("PASSWORD", texts[1]).AddTextW("PASSWORDNEW", texts[3]).Dump();
    return SendRequest(*this, kCmdChangePassword, body, &RecvMainNetWork::RecvChangePassword);
}

// The session text alone identifies the member. It is not cleared here, so the object still holds
// it after the request has been sent.
int MainNetWork::QuitKis() {
    std::string body = RequestBody().AddText("SESSIONID", SessionIDText()).Dump();
    return SendRequest(*this, kCmdQuitKis, body, &RecvMainNetWork::RecvQuitKis);
}

int MainNetWork::UserRegistNotIE(const std::wstring& email, const std::wstring& userId, const std::wstring& password) {
    std::string body = RequestBody().AddTextW("EMAIL", email).AddTextW("USERID", userId).AddTextW("UPWD", password).Dump();
    return SendRequest(*this, kCmdUserRegistNotIE, body, &RecvMainNetWork::RecvUserRegistNotIE);
}

int MainNetWork::FindPassword(const std::wstring& userId, int option) {
    std::string body = RequestBody().AddTextW("USERID", userId).AddInt("OPTTYPE", option).Dump();
    return SendRequest(*this, kCmdFindPassword, body, &RecvMainNetWork::RecvFindPassword);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// Rows arrive as FiveWStringRecord with the user id in text1 and the password in text2; the other
// three texts stay as constructed. A reply without rows has its own code, kResultNoIdPassword.
int RecvUserRegist(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    ReplySpec spec;
    spec.name = "RecvMainNetWork::RecvUserRegist";
    spec.logPrefix = "RecvUserRegist,";
    spec.successEvent = kCmdUserRegist;
    spec.noRowsCode = kResultNoIdPassword;
    spec.noRowsText = "NO_ID_PASSWORD OR Data Overflow";
    return RowReply<FiveWStringRecord>({body, bodyLength, result, request, command}, spec,
                                       [](const XmlNodeList& fields, const ListHeader&) {
                                           FiveWStringRecord record;
                                           record.text1 = XmlFindChildTextW(fields, "USERID");
                                           record.text2 = XmlFindChildTextW(fields, "PASSWORD");
                                           return record;
                                       });
}

int RecvGetUserList(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    ReplySpec spec;
    spec.name = "RecvMainNetWork::RecvGetUserList";
    spec.logPrefix = "RecvGetUserList,";
    spec.paged = true;
    spec.noRowsCode = kResultNoUserRows;
    spec.noRowsText = "NO user list OR Data Overflow";
    spec.successText = "RecvGetUserList Success";
    return RowReply<MachineUserRecord>({body, bodyLength, result, request, command}, spec,
                                       [](const XmlNodeList& fields, const ListHeader& header) {
                                           MachineUserRecord record;
                                           // The list header is copied into each record, so the
                                           // receiver can read its values from any row.
                                           header.CopyTo(record);
                                           record.USERID = XmlFindChildTextW(fields, "USERID");
                                           record.NICKNAME = XmlFindChildTextW(fields, "NICKNAME");
                                           record.SEX = XmlFindChildTextW(fields, "SEX");
                                           record.PROVINCE = XmlFindChildTextW(fields, "PROVINCE");
                                           record.MOBILE = XmlFindChildTextW(fields, "MOBILE");
                                           return record;
                                       });
}

int RecvKisLogCheck(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    MainNetWork& owner = *request.owner;
    NetLog().Write(5, "%s(Line:%d)-ENTER:%s", __FILE__, __LINE__, "RecvMainNetWork::RecvKisLogCheck");
    const int devTypeNo = owner.GetDevTypeNo();
    // While the room service closes, a login reply is applied but reported to nobody.
    auto notify = [&](void* data, int count, int event, int code) {
        if (owner.IsClosing()) return;
        if (NetCallback callback = owner.Callback()) callback(data, count, event, code);
    };
    // The result is tested before the body, so the server's or transport's error code reaches the
    // callback even when no body came with it.
    if (result != 0) {
        notify(nullptr, 0, LoginFailureEvent(devTypeNo, command), result);
        NetLog().Write(4, "RecvKisLogCheck,CMD = %d, ERRCODE = %d", command, result);
        return -1;
    }
    if (!body || bodyLength <= 0) {
        notify(nullptr, 0, LoginFailureEvent(devTypeNo, command), kResultNoLoginBody);
        return -1;
    }
    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, false);
    if (!inflated) {
        NetLog().Write(4, "RecvKisLogCheck,DE_GZIP_FAIL");
        notify(nullptr, 0, command, kResultBadReplyBody);
        return -1;
    }
    ReplyItems items = ReadItemRows(inflated->text.data(), inflated->text.size());
    // Rows are stored in the owner, not collected for the callback. USERID is read twice because
    // StoreLoginReply takes it both as wide and as narrow text.
    for (const XmlNodeList& fields : items.Rows()) {
        owner.StoreLoginReply(XmlFindChildText(fields, "SESSIONID"), XmlFindChildTextW(fields, "USERID"),
                              XmlFindChildText(fields, "USERID"), XmlFindChildText(fields, "WLAN"));
    }
    NetLog().Write(4, "RecvKisLogCheck,CMD = %d, ERRCODE = %d", command, 0);
    // Filled from the owner after the rows are stored, so it reflects the new login. A reply
    // without rows leaves the owner's earlier values here and still returns 0.
    LoginSessionInfo info;
    info.sessionId = owner.SessionIDText();
    info.userId = owner.UserIDText();
    // Device types 5 and 6 get no success event from here, though their failures are notified
    // above. info is a local object, so a callback must copy what it wants to keep.
    if (devTypeNo != 5 && devTypeNo != 6) notify(&info, kLoginInfoCount, command, 0);
    return 0;
}

// This and the replies after it read no fields of their own: they differ in their names, and
// AckReply does the rest.
int RecvKisAcountCheck(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvKisAcountCheck"));
}

int RecvDeleteAccount(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvDeleteAccount"));
}

int RecvChangePassword(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvChangePassword"));
}

int RecvQuitKis(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvQuitKis"));
}

int RecvUserRegistNotIE(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvUserRegistNotIE"));
}

int RecvFindPassword(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, AckSpec("RecvMainNetWork::RecvFindPassword"));
}

}  // namespace RecvMainNetWork
