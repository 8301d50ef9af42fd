// Construction, attachment, destruction and the owner accessors of the user-data service.
#include "services/user_data_base.h"

#include <sys/stat.h>

#include "core/directory_tree.h"
#include "core/network_log.h"
#include "core/text_convert.h"
#include "main/main_net_work.h"
#include "services/user_data_workers.h"

// Holds together what the user-data requests share: the cache, the callback, the owner and the two
// head image texts. AttachOwner comes before work with the cache, since it loads the document for
// the owner's account. The accessors ask the owner anew on each call and give an empty result
// without one. Requests run on threads of their own beside the caller, so the owner and callback
// are atomic and the texts sit behind a mutex.
CUserDataBase::CUserDataBase() : CUserDataBase(karvo::CreateUserSecretStore()) {}

CUserDataBase::CUserDataBase(std::shared_ptr<karvo::SecretStore> secrets) : m_cache(kCachePath, std::move(secrets)) {
    struct stat info {};
    // A plain file of that name counts as missing too, hence the directory test after a successful
    // stat.
    if (stat(kHeadIconFolder, &info) != 0 || !S_ISDIR(info.st_mode))
        CreateDirectoryTree(Utf8ToWideString(kHeadIconFolder));
}

CUserDataBase::~CUserDataBase() {
    // The workers use the cache and the callback, so they end before either goes.
    m_threads.CancelAndJoin();
    // A service that was never attached leaves the cache file as it is.
    if (m_owner) m_cache.Lock().Save();
}

void CUserDataBase::AttachOwner(void* owner) {
    // The pointer must have been a CMainInterface* when it became void*; going back through that
    // type lets the second cast adjust the address.
    m_owner = static_cast<MainNetWork*>(static_cast<CMainInterface*>(owner));
    // Must follow the store above, because AccountText reads m_owner.
    m_cache.Lock().Load(AccountText());
}

void CUserDataBase::SetCallBackFunc(NetCallback callback) { m_callback = callback; }

void CUserDataBase::Notify(void* data, int count, int event, int result) const {
    // One load serves both the test and the call, so a callback cleared meanwhile cannot turn into
    // a null call.
    if (NetCallback callback = m_callback) callback(data, count, event, result);
}

bool CUserDataBase::HasCallback() const {
    if (m_callback.load()) return true;
    NetLog().Write(1, "CallBackFunc=NULL");
    return false;
}

int CUserDataBase::StubReturnZero() { return 0; }

// ---------------------------------------------------------------- owner values

std::wstring CUserDataBase::AccountText() const {
    // The atomic is read once into a local, so the pointer tested is the pointer used; the
    // accessors below do the same.
    MainNetWork* owner = m_owner;
    return owner ? owner->GetAccount() : std::wstring();
}

std::string CUserDataBase::SessionText() const {
    MainNetWork* owner = m_owner;
    return owner ? owner->SessionIDText() : std::string();
}

std::wstring CUserDataBase::UserIdForRequests() const {
    MainNetWork* owner = m_owner;
    return owner ? owner->UserIDText() : std::wstring();
}

std::wstring CUserDataBase::LoginUserId() const {
    MainNetWork* owner = m_owner;
    return owner ? owner->GetLoginUserID() : std::wstring();
}

std::string CUserDataBase::UserIdAnsi() const {
    std::string id;
    if (MainNetWork* owner = m_owner) owner->GetUserIDAnsi(id);
    return id;
}

std::optional<SockAddr> CUserDataBase::KisAddress() const {
    MainNetWork* owner = m_owner;
    return owner ? owner->GetServerAddress(ServerKind::KIS) : std::nullopt;
}

std::optional<SockAddr> CUserDataBase::KpsAddress() const {
    MainNetWork* owner = m_owner;
    return owner ? owner->GetServerAddress(ServerKind::KPS) : std::nullopt;
}

// ---------------------------------------------------------------- head image texts

void CUserDataBase::SetLastUploadPath(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_imageLock);
    m_lastUploadPath = path;
}

std::wstring CUserDataBase::LastUploadPath() const {
    std::lock_guard<std::mutex> guard(m_imageLock);
    // The copy is made before the guard is released, so the caller holds no reference into guarded
    // text.
    return m_lastUploadPath;
}

void CUserDataBase::SetStoredImageName(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(m_imageLock);
    m_storedImageName = name;
}

std::wstring CUserDataBase::StoredImageName() const {
    std::lock_guard<std::mutex> guard(m_imageLock);
    return m_storedImageName;
}

// ---------------------------------------------------------------- request threads

int CUserDataBase::StartRequest(std::unique_ptr<UserDataRequest> request) {
    // Taken before the move below leaves request null; request itself must not be null.
    std::shared_ptr<RequestControl> control = request->control;
    // The thread owns the request from here; when no thread starts it is dropped here.
    auto shared = std::make_shared<std::unique_ptr<UserDataRequest>>(std::move(request));
    // Capturing a shared_ptr keeps the lambda copyable, which a captured unique_ptr would not.
    return m_threads.Start(control, [shared] { RunUserDataRequest(**shared); });
}
