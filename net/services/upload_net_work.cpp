// Construction, settings and the resume-file slots of the upload service.
#include "services/upload_net_work.h"

#include <arpa/inet.h>

#include "core/config_file.h"
#include "core/network_log.h"
#include "main/main_net_work.h"

// The link's socket object exists from the start, unconnected, so the long link code can use
// LinkSocket() without a null test. If the config cannot be loaded the server address stays empty,
// and requests report a network failure until UseOwnerUploadServer supplies one.
UploadNetWork::UploadNetWork() : m_kusUploadsocket(std::make_shared<BaseSock>()) {
    InitWinsock();
    NetLog().Write(1, "UploadNetWork:V0.1.0.0");
    ConfigFile config;
    if (!LoadServiceConfig(config)) return;
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_UploadSrvAddr = ReadServerAddress(config, "KUS", true);
}

// The link is closed first, which wakes a round blocked on the socket; the wait then covers a
// round whose callback outlasted the stop. Must not run inside a round's own callback, since that
// round stays counted until it returns.
UploadNetWork::~UploadNetWork() {
    CloseUpLoadLongLink();
    {
        std::unique_lock<std::mutex> guard(m_roundLock);
        m_roundEnded.wait(guard, [this] { return m_roundsRunning == 0; });
    }
    m_workers.CancelAndJoin();
}

void UploadNetWork::SetOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }

// Replaces the address whatever it was; a caller who wants to keep the one from the config asks
// HasUploadServer first. Without an owner, or with an owner that has no such address, nothing
// changes.
void UploadNetWork::UseOwnerUploadServer() {
    if (!m_owner) return;
    std::optional<SockAddr> owners = m_owner->GetServerAddress(ServerKind::KUS);
    if (!owners) return;
    SockAddr copy{};
    MakeSockAddr(&copy, ntohl(owners->sin_addr.s_addr), ntohs(owners->sin_port));
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_UploadSrvAddr = copy;
}

bool UploadNetWork::HasUploadServer() const { return UploadServer().has_value(); }

std::optional<SockAddr> UploadNetWork::UploadServer() const {
    // Returns a copy, so callers connect without holding the lock.
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_UploadSrvAddr;
}

void UploadNetWork::CallBack(void* data, int count, int event, int result) const {
    // The pointer is loaded once, so the test and the call use the same function even when
    // SetCallBackFunc changes it in between.
    if (NetCallback callback = m_callback.load()) callback(data, count, event, result);
}

void UploadNetWork::Report(RequestControl& control, void* data, int count, int event, int result) const {
    if (!control.Cancelled()) CallBack(data, count, event, result);
}

// ---------------------------------------------------------------- settings

void UploadNetWork::SetCallBackFunc(NetCallback callback) { m_callback = callback; }

void UploadNetWork::SetSessionID(const std::string& session) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_sessionID = session;
}

// Sets the state only. The transfer reads it before it sends its next block, so event 6205 comes
// later and from the transfer's thread.
int UploadNetWork::PauseUpload() {
    m_transferState = kStatePause;
    return 0;
}

// The row is removed here under the current record's id, which also serves when no transfer runs.
// A running transfer may write its row once more before it sees the state, and so removes it again
// through ForgetResumeRows.
int UploadNetWork::CancelUpload() {
    m_transferState = kStateCancel;
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    BreakInfo found;
    found.uploadID = m_currentBreakInfo.uploadID;
    if (ReadBreakInfoRow(m_breakInfoPath, found) == 1) DeleteBreakInfoRows(m_breakInfoPath, found.uploadID);
    return 0;
}

// ---------------------------------------------------------------- the resume file

int UploadNetWork::SetBreakInfoFile(const std::string& path) {
    if (path.empty()) return -1;
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    m_breakInfoPath = path;
    return 0;
}

int UploadNetWork::SaveBreakInfo() {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    WriteBreakInfoRow(m_breakInfoPath, m_currentBreakInfo);
    return 0;
}

void UploadNetWork::DeleteBreakInfo(int uploadId) {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    DeleteBreakInfoRows(m_breakInfoPath, uploadId);
}

int UploadNetWork::WriteBreakInfo(const BreakInfo& record) {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    return WriteBreakInfoRow(m_breakInfoPath, record);
}

int UploadNetWork::ReadBreakInfo(BreakInfo& record) {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    return ReadBreakInfoRow(m_breakInfoPath, record);
}

BreakInfo UploadNetWork::CurrentBreakInfo() const {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    return m_currentBreakInfo;
}

// Record and file change under one hold of the lock, so CancelUpload cannot see one without the
// other. The row function is called directly because WriteBreakInfo would take the same
// non-recursive mutex again.
void UploadNetWork::KeepResumeRow(const BreakInfo& record) {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    m_currentBreakInfo = record;
    WriteBreakInfoRow(m_breakInfoPath, record);
}

void UploadNetWork::ForgetResumeRows(const BreakInfo& record) {
    std::lock_guard<std::mutex> guard(m_breakInfoLock);
    // The record stays current although its row goes, so CurrentBreakInfo still names the block at
    // which the transfer stopped.
    m_currentBreakInfo = record;
    DeleteBreakInfoRows(m_breakInfoPath, record.uploadID);
}
