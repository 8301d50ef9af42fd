// Construction, session state and the accessors of the main-service object.
#include "main/main_net_work.h"

#include <algorithm>
#include <cstring>

#include "core/config_file.h"
#include "core/machine_id.h"
#include "core/network_log.h"
#include "karvo/text_codec.h"

namespace {

// Holds the state that the main service's requests share, kept behind m_stateLock. The constructor
// fills the server addresses and loads the ranking document; a login then stores its texts in two
// steps, StoreLoginCheck before sending and StoreLoginReply after the answer. Request threads
// started through StartWorker are tracked in m_threads, and readers get copies made under the
// lock. ResetSession and the destructor cancel those threads first and clear the state afterwards.
constexpr const char* kKnsSortPath = "Data/KNSServerSort.xml";
constexpr const char* kLanServerIP = "192.168.1.1";
constexpr uint16_t kLanServerPort = 20001;
constexpr int kResetWaitMs = 1000;   // a reset's wait for its cancelled request threads

// Overwrites a secret before its memory is released.
void Wipe(std::wstring& secret) {
    // clear() only sets the length to zero and leaves the characters in the buffer, so the fill
    // must come first, while begin() and end() still span the text.
    std::fill(secret.begin(), secret.end(), L'\0');
    secret.clear();
}

// Makes an empty ranking document and saves it.
XmlDoc CreateKnsSortFile(const std::string& path) {
    XmlDoc doc = XmlDoc::Create();
    // An XML document needs a root element, so ROOT is created before the save.
    doc.CreateRoot("ROOT");
    doc.SaveFile(path);
    return doc;
}

}  // namespace

MainNetWork::MainNetWork() {
    InitWinsock();
    ConfigFile config;
    // Without a loaded configuration the optional addresses stay empty and m_DnsKey keeps its
    // initial 1; GetServerAddress then returns nullopt until SetServerAddress supplies an address.
    if (LoadServiceConfig(config)) {
        KmsConfig kms = ReadKmsConfig(config);
        m_DnsKey = kms.dnsKey;
        m_KMSSrvAddr = kms.kms;
        m_KISSrvAddr = ReadServerAddress(config, "KIS", true);
        m_KNSSrvAddr = ReadServerAddress(config, "KNS", true);
        m_KPSSrvAddr = ReadServerAddress(config, "KPS", true);
        m_KUSSrvAddr = ReadServerAddress(config, "KUS", true);
        m_KDSSrvAddr = ReadServerAddress(config, "KDS", true);
        m_SCENEKDSSrvAddr = ReadServerAddress(config, "SCENEKDS", true);
    }
    SockAddrFromIPText(&m_LanServerAddr, kLanServerIP, kLanServerPort);

    m_KnsSortPath = kKnsSortPath;
    m_KnsSortDoc = XmlDoc::LoadFile(m_KnsSortPath);
    if (!m_KnsSortDoc) m_KnsSortDoc = CreateKnsSortFile(m_KnsSortPath);
}

MainNetWork::~MainNetWork() {
    // Workers read this object, so every one of them ends before its members go. A
    // callback that releases the last use runs on a worker of this object; that worker
    // returns into the handler's frame only, so it is let go, not joined.
    m_threads.CancelAndJoin();
    std::lock_guard<std::mutex> guard(m_stateLock);
    // The string's own destructor frees the buffer without overwriting it.
    Wipe(m_Password);
}

// ---------------------------------------------------------------- slots of the session

void MainNetWork::SetCallBackFunc(NetCallback callback) {
    m_CallBackFunc = callback;
    // The machine id is set here as well as the callback. m_MachineID starts empty, so register
    // the callback before sending a request whose body has a MACHINENO element.
    std::string id = GetID();
    NetLog().Write(4, "machineid=%s\n", id.c_str());
    NetLog().Write(4, "machineid.length=%d\n", static_cast<int>(id.size()));
    SetMachineID(id);
}

void MainNetWork::SetDevType(const wchar_t* devType) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_DevType = devType ? devType : L"";
}

// The pointer refers to m_DevTypeReturned, a separate copy, so a later SetDevType or ResetSession
// does not disturb it. The next GetDevType call overwrites that copy, so the caller must be done
// with the earlier pointer by then.
const wchar_t* MainNetWork::GetDevType() {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_DevTypeReturned = m_DevType;
    return m_DevTypeReturned.c_str();
}

// Takes ownership of previous, which must be null or come from new[], and hands back a new array
// that the caller owns. Passing the last result back in frees it. The size includes the
// terminator: an 8-character id takes 9 bytes.
char* MainNetWork::DupSessionID(char* previous) {
    delete[] previous;
    std::lock_guard<std::mutex> guard(m_stateLock);
    char* copy = new char[m_SessionID.size() + 1];
    std::memcpy(copy, m_SessionID.c_str(), m_SessionID.size() + 1);
    return copy;
}

std::string& MainNetWork::GetSessionID(std::string& out) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    out = m_SessionID;
    return out;
}

void MainNetWork::SetSessionInfo(const std::string& sessionId, const std::wstring& userId) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_SessionID = sessionId;
    m_UserID = userId;
}

int MainNetWork::GetKNSSrvAddr(std::string& ip, uint16_t& port) {
    std::optional<SockAddr> kns = GetServerAddress(ServerKind::KNS);
    if (!kns) {
        // The outputs are cleared on failure so that a caller ignoring the -1 does not go on with
        // an earlier address.
        ip.clear();
        port = 0;
        return -1;
    }
    ip = SockAddrIPText(*kns);
    // sin_port is in network byte order. Port 20001 is 0x4E21; read directly on a little-endian
    // machine it would come out as 0x214E, which is 8526.
    port = ntohs(kns->sin_port);
    return 0;
}

int MainNetWork::GetUserID(std::wstring& out) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    out = m_UserID;
    return 0;
}

int MainNetWork::GetUserIDAnsi(std::string& out) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    out = m_UserIDAnsi;
    return 0;
}

int MainNetWork::ResetSession() {
    // A thread still running after the wait is cancelled: it ends soon and calls nobody.
    // A callback resetting its own session is not waited for.
    m_threads.CancelAndWait(kResetWaitMs);

    // The lock is taken only after the wait: a worker may need it in an accessor before it can
    // finish, and holding it earlier would stall both sides for up to kResetWaitMs.
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_LoginName.clear();
    m_UserID.clear();
    m_NickName.clear();
    m_SessionID.clear();
    m_LoginNickName.clear();
    Wipe(m_Password);
    m_UserType.clear();
    m_DevType.clear();
    m_Account.clear();
    m_LoginUserID.clear();
    m_UserIDAnsi.clear();
    m_WanIP.clear();
    m_HasServerList = 0;
    // NextRequestNo increments before it returns, so the first number after a reset is 1.
    m_RequestNo = 0;
    m_DevTypeNo = 0;
    m_KisRows.clear();
    m_KnsRows.clear();
    return 0;
}

// ---------------------------------------------------------------- accessors

std::optional<SockAddr> MainNetWork::GetServerAddress(ServerKind server) const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    switch (server) {
        case ServerKind::KMS: return m_KMSSrvAddr;
        case ServerKind::KIS: return m_KISSrvAddr;
        case ServerKind::KNS: return m_KNSSrvAddr;
        case ServerKind::KPS: return m_KPSSrvAddr;
        case ServerKind::KUS: return m_KUSSrvAddr;
        case ServerKind::KDS: return m_KDSSrvAddr;
        case ServerKind::SCENEKDS: return m_SCENEKDSSrvAddr;
    }
    // Reached only for a value outside the enum; a known server with no address set gives the same
    // empty result.
    return std::nullopt;
}

void MainNetWork::SetServerAddress(ServerKind server, std::optional<SockAddr> address) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    switch (server) {
        case ServerKind::KMS: m_KMSSrvAddr = address; break;
        case ServerKind::KIS: m_KISSrvAddr = address; break;
        case ServerKind::KNS: m_KNSSrvAddr = address; break;
        case ServerKind::KPS: m_KPSSrvAddr = address; break;
        case ServerKind::KUS: m_KUSSrvAddr = address; break;
        case ServerKind::KDS: m_KDSSrvAddr = address; break;
        case ServerKind::SCENEKDS: m_SCENEKDSSrvAddr = address; break;
    }
}

// Returning by value makes the copy while the guard is still held, so the caller never holds a
// reference into guarded state. Type must not contain a bare comma, which the preprocessor would
// take as an argument separator.
#define KARVO_LOCKED_GETTER(Type, Name, Member) \
    Type MainNetWork::Name() const {            \
        std::lock_guard<std::mutex> guard(m_stateLock); \
        return Member;                          \
    }
#define KARVO_LOCKED_SETTER(Type, Name, Member) \
    void MainNetWork::Name(const Type& value) { \
        std::lock_guard<std::mutex> guard(m_stateLock); \
        Member = value;                         \
    }

// Each getter locks for one member only. Two calls in a row, such as SessionIDText and UserIDText,
// can therefore see the state before and after a login reply.
KARVO_LOCKED_GETTER(std::wstring, GetLoginUserID, m_LoginUserID)
KARVO_LOCKED_GETTER(std::wstring, DevTypeText, m_DevType)
KARVO_LOCKED_GETTER(std::wstring, UserIDText, m_UserID)
KARVO_LOCKED_GETTER(std::string, SessionIDText, m_SessionID)
KARVO_LOCKED_GETTER(std::wstring, GetNickName, m_NickName)
KARVO_LOCKED_GETTER(std::vector<KnsNodeRecord>, GetKnsNodes, m_KnsNodes)
KARVO_LOCKED_GETTER(std::string, GetWanIP, m_WanIP)
KARVO_LOCKED_GETTER(std::string, GetMachineID, m_MachineID)
KARVO_LOCKED_GETTER(std::wstring, GetAccount, m_Account)
KARVO_LOCKED_GETTER(std::string, GetClientIP, m_ClientIP)
KARVO_LOCKED_GETTER(std::wstring, GetPendingNickName, m_PendingNickName)
KARVO_LOCKED_GETTER(XmlRowSet, GetKisRows, m_KisRows)
KARVO_LOCKED_GETTER(XmlRowSet, GetKnsRows, m_KnsRows)
KARVO_LOCKED_GETTER(SockAddr, GetLanServerAddress, m_LanServerAddr)
KARVO_LOCKED_SETTER(std::wstring, SetNickName, m_NickName)
KARVO_LOCKED_SETTER(std::wstring, SetAccount, m_Account)
KARVO_LOCKED_SETTER(std::string, SetClientIP, m_ClientIP)
KARVO_LOCKED_SETTER(std::wstring, SetPendingNickName, m_PendingNickName)
KARVO_LOCKED_SETTER(std::string, SetMachineID, m_MachineID)
KARVO_LOCKED_SETTER(SockAddr, SetLanServerAddress, m_LanServerAddr)

#undef KARVO_LOCKED_GETTER
#undef KARVO_LOCKED_SETTER

void MainNetWork::SetKisRows(XmlRowSet rows) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_KisRows = std::move(rows);
}

void MainNetWork::SetKnsRows(XmlRowSet rows) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_KnsRows = std::move(rows);
}

void MainNetWork::AppendKnsRow(const XmlRow& row) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_KnsRows.push_back(row);
}

void MainNetWork::AppendKisRow(const XmlRow& row) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_KisRows.push_back(row);
}

void MainNetWork::AppendKnsNodes(const std::vector<KnsNodeRecord>& nodes) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Duplicates are kept: adding the same 3 nodes twice to an empty list leaves 6.
    m_KnsNodes.insert(m_KnsNodes.end(), nodes.begin(), nodes.end());
}

void MainNetWork::StoreLoginCheck(const std::wstring& loginName, const std::wstring& devType,
                                  const std::wstring& userType, const std::wstring& password,
                                  const std::wstring& loginNickName) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_LoginName = loginName;
    m_Account = loginName;
    m_DevType = devType;
    m_DevTypeNo = ConfigInt(karvo::WideToAnsi(devType));
    m_UserType = userType;
    // Wiped before the assignment because a shorter password would reuse the buffer and leave the
    // old tail behind: 4 new characters over 10 old ones overwrite just the first 5 places,
    // terminator included.
    Wipe(m_Password);
    m_Password = password;
    m_LoginNickName = loginNickName;
}

void MainNetWork::StoreLoginReply(const std::string& sessionId, const std::wstring& userId,
                                  const std::string& userIdAnsi, const std::string& wanIp) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_SessionID = sessionId;
    m_UserID = userId;
    m_LoginUserID = userId;
    m_UserIDAnsi = userIdAnsi;
    m_WanIP = wanIp;
    // The nickname given to StoreLoginCheck takes effect only now, once the reply is in, so that
    // call must come first; otherwise m_NickName gets an empty or earlier name.
    m_NickName = m_LoginNickName;
}

void MainNetWork::StoreLoginRows(const std::string& sessionId, const std::string& userIdAnsi,
                                 const std::wstring& userId) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_SessionID = sessionId;
    m_UserIDAnsi = userIdAnsi;
    m_LoginUserID = userId;
    m_UserID = userId;
}

void MainNetWork::StoreLoginRow(const XmlRow& row) {
    const std::string userIdAnsi = XmlRowValue(row, "USERID");
    std::wstring userId;
    // A failed conversion stores an empty wide id instead of whatever the call left in userId; the
    // narrow id is stored either way. The lock is left to StoreLoginRows, since a std::mutex must
    // not be locked twice by one thread.
    if (!karvo::AnsiToWide(userIdAnsi, userId)) userId.clear();
    StoreLoginRows(XmlRowValue(row, "SESSIONID"), userIdAnsi, userId);
}

// ---------------------------------------------------------------- request threads

int MainNetWork::StartWorker(std::shared_ptr<RequestControl> control, std::function<void()> body) {
    return m_threads.Start(std::move(control), std::move(body));
}
