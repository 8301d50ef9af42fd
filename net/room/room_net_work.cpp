// Construction and release of the room client, its settings and identity copies, its
// request threads, and StopAllWork.
#include "room/room_net_work.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "core/network_log.h"
#include "core/sock_addr.h"
#include "main/main_net_work.h"
#include "main/request_param.h"
#include "room/room_link.h"

// One request thread: cancelled through its control, joined once it has ended.
struct RoomNetWork::ThreadRecord {
    std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>();
    karvo::WorkerThread thread;
};

namespace {

bool IsCurrentThread(const karvo::WorkerThread& thread) {
    return thread.Started() && pthread_equal(pthread_self(), static_cast<pthread_t>(thread.Id()));
}

}  // namespace

RoomNetWork::RoomNetWork(P2PSessionSettings p2pSettings) {
    InitWinsock();
    NetLog().Write(1, "RoomNetWork:V0.1.1.3");
    m_p2p = std::make_unique<P2PSession>(*this, std::move(p2pSettings));
    m_loginState = LOGIN_STATE_NOTLINE;
    m_stateThread.Start([this] { StateThread(); });
}

RoomNetWork::~RoomNetWork() {
    m_destroying = true;
    ++m_stopEpoch;
    // The P2P session's threads stop first (its sends through this object are refused
    // from now on); the session itself goes only after the link's readers, which call it.
    CancelP2PSends();
    m_p2p->StopAllWork();
    m_stopEvent.Set();
    m_wakeEvent.Set();
    if (!IsCurrentThread(m_stateThread)) {
        // The state thread may be inside the main service's login check, which uses this
        // object's account copy: it ends by that check's own time-outs, and is waited for.
        if (!m_doneEvent.Wait(Timings().threadStopWaitMs)) NetLog().Write(2, "RoomNetWork: waiting for the login");
        m_stateThread.Join();
    } else {
        m_stateThread.Detach();
    }

    CloseKnsLongLink();
    StopRequestThreads();
    // Cancelled threads make no callback and end soon; what they use goes only after them.
    std::vector<std::unique_ptr<ThreadRecord>> lingering;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        lingering.swap(m_lingering);
    }
    for (auto& record : lingering) {
        if (IsCurrentThread(record->thread)) record->thread.Detach();
        else record->thread.Join();
    }
    CloseKnsLongLink();   // a link a cancelled thread made meanwhile
    std::vector<std::shared_ptr<LinkSession>> retired;
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        retired.swap(m_retiredLinks);
    }
    for (auto& link : retired) link->WaitIdle();

    // No reader calls into the session any more; its threads still call into this
    // object, which stays whole until they are joined here.
    m_p2p.reset();
}

void RoomNetWork::SetOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }

// ---------------------------------------------------------------- small slots

void RoomNetWork::SetCallBackFunc(NetCallback callback) { F_RequestReciveBack = callback; }

void RoomNetWork::SetDevType(int devType) { m_devType = devType; }

void RoomNetWork::Report(void* data, int size, int event, int result) {
    // A P2P notice of a link closed since it came reports nothing more, as room notices do.
    if (t_p2pNoticeLink && t_p2pNoticeLink->closed) return;
    if (NetCallback callback = F_RequestReciveBack.load()) callback(data, size, event, result);
}

int RoomNetWork::StopAllWork() {
    ++m_stopEpoch;
    // The UDP link flag, both channels and the session's threads first. Its sends through
    // this object are cancelled before (a blocked one wakes) and after (one begun meanwhile).
    CancelP2PSends();
    m_p2p->StopAllWork();
    CancelP2PSends();
    StopRequestThreads();
    CloseKnsLongLink();
    if (m_owner) {
        m_owner->SetClosing(true);
        m_owner->ResetSession();
    }
    return 0;
}

// ---------------------------------------------------------------- settings and identity

void RoomNetWork::SetTimings(const RoomTimings& timings) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_timings = timings;
}

RoomTimings RoomNetWork::Timings() const {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_timings;
}

std::string RoomNetWork::P2PSessionText() const {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_p2pSessionText;
}

void RoomNetWork::SetP2PSessionText(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_p2pSessionText = text;
}

#define KARVO_ROOM_GETTER(Type, Name, Member)                \
    Type RoomNetWork::Name() const {                         \
        std::lock_guard<std::mutex> guard(m_identityLock);   \
        return Member;                                       \
    }
#define KARVO_ROOM_SETTER(Type, Name, Member)                \
    void RoomNetWork::Name(const Type& value) {              \
        std::lock_guard<std::mutex> guard(m_identityLock);   \
        Member = value;                                      \
    }

KARVO_ROOM_GETTER(std::string, SessionId, m_sessionId)
KARVO_ROOM_GETTER(std::wstring, UserId, m_userId)
KARVO_ROOM_GETTER(std::wstring, LoginUserId, m_loginUserId)
KARVO_ROOM_GETTER(std::wstring, NickName, m_nickName)
KARVO_ROOM_GETTER(std::wstring, RoomId, m_roomId)
KARVO_ROOM_GETTER(std::vector<KnsNodeEntry>, KnsNodeList, m_knsNodeList)
KARVO_ROOM_GETTER(std::optional<SockAddr>, KnsServerAddress, m_KNSSrvAddr)
KARVO_ROOM_GETTER(std::optional<SockAddr>, FriendKnsAddress, p_KNSSrvAddr)
KARVO_ROOM_GETTER(std::optional<SockAddr>, ShortRequestAddress, f_KNSSrvAddr)
KARVO_ROOM_SETTER(std::string, SetSessionId, m_sessionId)
KARVO_ROOM_SETTER(std::wstring, SetUserId, m_userId)
KARVO_ROOM_SETTER(std::wstring, SetRoomId, m_roomId)

#undef KARVO_ROOM_GETTER
#undef KARVO_ROOM_SETTER

void RoomNetWork::SetKnsServerAddress(const SockAddr& address) {
    std::lock_guard<std::mutex> guard(m_identityLock);
    m_KNSSrvAddr = address;
}

// ---------------------------------------------------------------- request threads

void RoomNetWork::ReapThreads() {
    // A finished thread is joined at once: an unjoined one keeps its stack.
    auto finished = [](const std::unique_ptr<ThreadRecord>& record) {
        if (!record->thread.Finished()) return false;
        record->thread.Join();
        return true;
    };
    m_requestThreads.erase(std::remove_if(m_requestThreads.begin(), m_requestThreads.end(), finished),
                           m_requestThreads.end());
    m_lingering.erase(std::remove_if(m_lingering.begin(), m_lingering.end(), finished), m_lingering.end());
}

int RoomNetWork::StartRoomThread(std::function<void(RequestControl&)> body) {
    if (m_destroying) return -1;
    auto record = std::make_unique<ThreadRecord>();
    std::shared_ptr<RequestControl> control = record->control;
    std::lock_guard<std::mutex> guard(m_threadLock);
    ReapThreads();
    if (!record->thread.Start([control, body = std::move(body)] { body(*control); })) return -1;
    m_requestThreads.push_back(std::move(record));
    return 0;
}

size_t RoomNetWork::RequestThreadCount() {
    std::lock_guard<std::mutex> guard(m_threadLock);
    ReapThreads();
    return m_requestThreads.size();
}

void RoomNetWork::StopRequestThreads() {
    std::vector<std::unique_ptr<ThreadRecord>> records;
    {
        std::lock_guard<std::mutex> guard(m_threadLock);
        records.swap(m_requestThreads);
    }
    // Cancel all first, so the waits overlap instead of adding up to a second each.
    for (auto& record : records) record->control->Cancel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timings().threadStopWaitMs);
    std::vector<std::unique_ptr<ThreadRecord>> stillRunning;
    for (auto& record : records) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!IsCurrentThread(record->thread) && record->thread.WaitFor(std::max<int>(0, static_cast<int>(left.count())))) {
            record->thread.Join();
        } else {
            stillRunning.push_back(std::move(record));   // cancelled: it ends by itself and calls nobody
        }
    }
    std::lock_guard<std::mutex> guard(m_threadLock);
    for (auto& record : stillRunning) m_lingering.push_back(std::move(record));
}
