// The login state machine: LogIn, CancelLogIn and LogOut store a request and wake the
// state thread, which runs the main service's login check, chooses the KNS server and
// makes the long link.
#include "room/room_login.h"

#include <algorithm>

#include "core/network_log.h"
#include "core/sock_addr.h"
#include "core/xml_doc.h"
#include "main/main_net_work.h"
#include "room/room_net_work.h"

// ---------------------------------------------------------------- the account copy

CUserID_PasswordImpl::CUserID_PasswordImpl(IUserID_Password& source) {
    const wchar_t* texts[6] = {source.GetUserID(),   source.GetPassword(), source.GetThirdText(),
                               source.GetDevType(),  source.GetUserType(), source.GetSixthText()};
    for (int i = 0; i < 6; ++i) m_texts[i] = texts[i] ? texts[i] : L"";
}

CUserID_PasswordImpl& CUserID_PasswordImpl::operator=(const CUserID_PasswordImpl& other) {
    if (this != &other) {
        std::fill(m_texts[1].begin(), m_texts[1].end(), L'\0');   // the old password
        for (int i = 0; i < 6; ++i) m_texts[i] = other.m_texts[i];
    }
    return *this;
}

CUserID_PasswordImpl::~CUserID_PasswordImpl() { std::fill(m_texts[1].begin(), m_texts[1].end(), L'\0'); }

// ---------------------------------------------------------------- slots

int RoomNetWork::LogIn(IUserID_Password* account, int actType, int) {
    {
        std::lock_guard<std::mutex> guard(m_accountLock);
        m_account = account ? CUserID_PasswordImpl(*account) : CUserID_PasswordImpl();
    }
    m_actType = actType;
    m_loginRequest = LOGIN_REQUEST_LOGIN;
    m_wakeEvent.Set();
    return 0;
}

int RoomNetWork::CancelLogIn() {
    m_loginRequest = LOGIN_REQUEST_CANCEL;
    CancelLoginExchanges();
    m_wakeEvent.Set();
    return 0;
}

int RoomNetWork::LogOut() {
    m_loginRequest = LOGIN_REQUEST_LOGOUT;
    CancelLoginExchanges();
    m_wakeEvent.Set();
    return 0;
}

// The request is stored before the control is cancelled, and the login stores its
// control before it reads the request: so either the login sees the new request, or
// the cancel reaches the login's control.
std::shared_ptr<RequestControl> RoomNetWork::BeginLoginExchanges() {
    auto control = std::make_shared<RequestControl>();
    std::lock_guard<std::mutex> guard(m_loginControlLock);
    m_loginControl = control;
    return control;
}

void RoomNetWork::CancelLoginExchanges() {
    std::lock_guard<std::mutex> guard(m_loginControlLock);
    if (m_loginControl) m_loginControl->Cancel();
}

// ---------------------------------------------------------------- the state thread

void RoomNetWork::StateThread() {
    while (!m_stopEvent.Wait(10)) {
        if (!m_wakeEvent.Wait(1000)) continue;
        if (m_stopEvent.Wait(0)) break;
        const int state = m_loginState;
        const int request = m_loginRequest;
        if (state == LOGIN_STATE_NOTLINE && request == LOGIN_REQUEST_LOGIN) {
            DoLogIn();
        } else if (state == LOGIN_STATE_ONLINE && request == LOGIN_REQUEST_LOGIN) {
            DoLogOut();
            m_loginRequest = LOGIN_REQUEST_LOGIN;
            m_wakeEvent.Set();
        } else if (state == LOGIN_STATE_ONLINE) {
            DoLogOut();
        }
    }
    m_doneEvent.Set();
}

void RoomNetWork::DoLogIn() {
    m_loginState = LOGIN_STATE_LOGGING;
    const std::shared_ptr<RequestControl> control = BeginLoginExchanges();
    if (!m_owner || m_loginRequest != LOGIN_REQUEST_LOGIN || m_destroying) {
        m_loginState = LOGIN_STATE_NOTLINE;
        return;
    }
    m_owner->SetClosing(false);
    CUserID_PasswordImpl account;
    {
        std::lock_guard<std::mutex> guard(m_accountLock);
        account = m_account;
    }
    const int checked = m_owner->NormalLogCheck(&account, control);
    if (checked != 0 || m_loginRequest != LOGIN_REQUEST_LOGIN || control->Cancelled()) {
        m_loginState = LOGIN_STATE_NOTLINE;
        return;
    }
    if (m_owner->GetDnsKey() != 0) ChooseKnsServer(*control);
    if (m_loginRequest == LOGIN_REQUEST_LOGIN && !control->Cancelled() && OpenKnsLongLink(control.get()) == 0) {
        m_loginState = LOGIN_STATE_ONLINE;
    } else {
        m_loginState = LOGIN_STATE_NOTLINE;
    }
}

void RoomNetWork::DoLogOut() {
    StopAllWork();
    m_loginState = LOGIN_STATE_NOTLINE;
}

// The server of the member's own network when the ranking file names one, else the
// fastest of the last list.
void RoomNetWork::ChooseKnsServer(RequestControl& control) {
    m_owner->SetServerAddress(ServerKind::KNS, std::nullopt);
    const std::string wanIp = m_owner->GetWanIP();
    std::optional<SockAddr> chosen;
    {
        std::lock_guard<std::mutex> guard(m_owner->KnsSortLock());
        for (xmlNode* node : m_owner->GetKnsSortDoc().SelectNodes("//ROOT/LOCALIP")) {
            const XmlNodeList fields = XmlChildElements(node);
            if (XmlFindChildText(fields, "IP") != wanIp) continue;
            SockAddr address;
            ResolveSockAddr(XmlFindChildText(fields, "KNSIP"), &address,
                            static_cast<uint16_t>(XmlFindChildInt(fields, "KNSPORT")));
            chosen = address;
            break;
        }
    }
    if (chosen) {
        m_owner->SetServerAddress(ServerKind::KNS, chosen);
    } else {
        m_owner->SortKnsSrvList(control);
    }
}
