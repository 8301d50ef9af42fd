/*
 * Drives the real network library for one test client and turns its callbacks into results a test
 * can wait for. The library calls a plain function, which finds its client in a shared slot table
 * and passes the event to Record. Record copies the data and queues it, and WaitFor takes results
 * out by event number. The callbacks and the waiting test share the queue under the client's lock.
 */
#include "support/net_client.h"

#include <array>
#include <chrono>
#include <map>

#include "karvo/text_codec.h"
#include "karvonet/account_records.h"
#include "karvonet/album_records.h"
#include "karvonet/charge_records.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/parse_packet.h"
#include "karvonet/song_records.h"
#include "karvonet/upload_records.h"

namespace service_testing {
namespace {

// The library's callbacks are plain functions: each client takes one of these slots.
constexpr int kSlots = 8;
std::mutex g_slotLock;
std::array<NetClient*, kSlots> g_clients{};

// One function exists per slot number, so the function's address tells which client is meant. The
// lock covers the lookup only: Record may run a test's hook, and a hook that made another client
// would otherwise deadlock on it.
template <int Slot>
int SlotCallback(void* data, int count, int event, int result) {
    NetClient* client;
    {
        std::lock_guard<std::mutex> guard(g_slotLock);
        client = g_clients[Slot];
    }
    if (client) client->Record(data, count, event, result);
    return 0;
}

// Entry i is SlotCallback<i>, which reads g_clients[i], so one index serves both tables.
template <int... Slots>
constexpr std::array<NetCallback, sizeof...(Slots)> MakeCallbacks(std::integer_sequence<int, Slots...>) {
    return {&SlotCallback<Slots>...};
}
constexpr auto kCallbacks = MakeCallbacks(std::make_integer_sequence<int, kSlots>{});

// The std::any then holds exactly std::vector<T>; a test must cast to that same type, or any_cast
// throws.
template <typename T>
std::any CopyVector(void* data) {
    return *static_cast<std::vector<T>*>(data);
}

// A copy of what the events of the tests carry when they succeed (the data lives only
// during the call; a failure's data is of another kind).
std::any Decode(void* data, int event, int result) {
    // A failure or an unlisted event gives an empty std::any, so a test has to check the result
    // before it casts.
    if (!data || result != 0) return {};
    switch (event) {
        case 30000: case 30001: case 2504: case 2507: return CopyVector<SongInfoRecord>(data);
        case 30003: return CopyVector<SingerInfoRecord>(data);
        case 2549: return CopyVector<AlbumMicRecord>(data);
        case 6302: return CopyVector<std::wstring>(data);
        case 2593: return CopyVector<FourWStringRecord>(data);
        case 6305: case 2551: return CopyVector<UserSpecialInfo>(data);
        case 6202: return CopyVector<UploadResultItem>(data);
        case 6201: {
            auto* grant = static_cast<IUploadFileRequestBack*>(data);
            return std::make_pair(grant->GetUploadID(), std::wstring(grant->GetKey()));
        }
        case 6203: {
            auto* words = static_cast<int32_t*>(data);
            return std::make_pair(words[0], words[1]);
        }
        case 6320: return *static_cast<ChargeOrderNo*>(data);
        case 5605: return *static_cast<std::wstring*>(data);
        case 5603: {
            // The length is passed along because block data may hold zero bytes, at which a plain
            // C string would end.
            auto* block = static_cast<SceneBlockRecord*>(data);
            return SceneBlockCopy{block->blockNumber, block->blockCount, block->lastFlag != 0,
                                  std::string(block->data, static_cast<size_t>(block->dataLength))};
        }
        case 6313: {
            auto* records = static_cast<ICParsePacket*>(data);
            std::map<std::string, std::string> values;
            for (const char* name : {"IS_NICKNAME", "IS_SEX", "IS_BLOOD"}) {
                char value[200] = {};
                records->GetValue(name, value, static_cast<unsigned>(records->GetRowCount()));
                values[name] = value;
            }
            return values;
        }
        case 6307: return std::wstring(static_cast<IChargeFeeBack*>(data)->GetNoticeCode());
        case 6319: {
            auto* rights = static_cast<IUserRightList*>(data);
            return std::array<int, 4>{rights->GetVod(), rights->GetUpload(), rights->GetVodCoins(), rights->GetUploadCoins()};
        }
        default: return {};
    }
}

}  // namespace

TestAccount::TestAccount(const std::string& name, const std::string& password)
    : m_name(karvo::Utf8ToWide(name)), m_password(karvo::Utf8ToWide(password)) {}

NetClient::NetClient() {
    {
        std::lock_guard<std::mutex> guard(g_slotLock);
        // Takes the lowest free slot and stops once m_slot is set. With all 8 in use m_slot stays
        // -1 and the callback is null, so no library event reaches this client's record.
        for (int i = 0; i < kSlots && m_slot < 0; ++i) {
            if (!g_clients[i]) {
                g_clients[i] = this;
                m_slot = i;
            }
        }
    }
    const NetCallback callback = m_slot >= 0 ? kCallbacks[m_slot] : nullptr;
    // Made first, because the other three services are given its pointer.
    m_main = std::make_unique<MainNetWork>();
    m_main->SetCallBackFunc(callback);
    m_main->SetDevType(L"6");
    m_songs = std::make_unique<SongNetWork>(m_main.get());
    m_songs->SetMainNetWork(m_main.get());
    m_songs->SetCallBackFunc(callback);
    m_upload = std::make_unique<UploadNetWork>();
    m_upload->SetOwner(m_main.get());
    m_upload->SetCallBackFunc(callback);
    m_userData = std::make_unique<CUserDataBase>();
    m_userData->AttachOwner(m_main.get());
    m_userData->SetCallBackFunc(callback);
}

NetClient::~NetClient() {
    // The services that point at m_main go before it. The slot is released last, so a callback
    // during the teardown still finds this client and no new client can take the slot meanwhile.
    m_userData.reset();
    m_upload.reset();
    m_songs.reset();
    m_main.reset();
    std::lock_guard<std::mutex> guard(g_slotLock);
    if (m_slot >= 0) g_clients[m_slot] = nullptr;
}

NetCallback NetClient::Callback() const { return m_slot >= 0 ? kCallbacks[m_slot] : nullptr; }

int NetClient::LogIn(const std::string& name, const std::string& password) {
    TestAccount account(name, password);
    const int result = m_main->NormalLogCheck(&account);
    // Only a successful login changes the upload service's session; after a failure it keeps the
    // one it had.
    if (result == 0) {
        std::string session;
        m_main->GetSessionID(session);
        m_upload->SetSessionID(session);
    }
    return result;
}

void NetClient::SetHook(std::function<void(const NetResult&)> hook) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hook = std::move(hook);
}

void NetClient::Record(void* data, int count, int event, int result) {
    NetResult recorded{event, count, result, Decode(data, event, result)};
    std::function<void(const NetResult&)> hook;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        hook = m_hook;
    }
    // Runs without m_lock, so a hook can call SetHook, Results or WaitFor without deadlock. The
    // result joins the queue only after the hook returns, so the hook cannot find it there.
    if (hook) hook(recorded);
    std::lock_guard<std::mutex> guard(m_lock);
    m_results.push_back(std::move(recorded));
    // Entry i belongs to m_results[i]; both must grow together under the lock.
    m_taken.push_back(false);
    m_arrived.notify_all();
}

std::optional<NetResult> NetClient::WaitFor(int event, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    std::optional<NetResult> found;
    // The condition is tested before any sleep, so a result that came earlier is returned at once.
    // It also marks the result as taken: with two 30000 events queued, two calls return the first
    // and then the second, and other events stay for later calls.
    m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = 0; i < m_results.size(); ++i) {
            if (!m_taken[i] && m_results[i].event == event) {
                m_taken[i] = true;
                found = m_results[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<NetResult> NetClient::Results() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_results;
}

}  // namespace service_testing
