/*
 * Asks a PulseAudio server for its devices and sets their volume and mute state, with calls that
 * block until the answer or a time-out. Snapshot, FindDevice, SetVolume and SetMute hand a body to
 * Loop::Call, which connects if needed and runs it; the body starts operations and passes each to
 * Wait, which turns the main loop until the operation ends. The callbacks copy the answers into
 * objects on the waiting caller's stack. The connection is kept from one call to the next and
 * dropped when it fails. Nothing here takes a lock, so one client must not be used by two threads
 * at once.
 */
#include "karvo/audio/pulse_client.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <algorithm>

namespace karvo::audio {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Why a call ended without its answer.
enum class CallEnd { Done, Failed, TimedOut };

// What sink and source records share.
template <typename Info>
PulseDevice DeviceOf(const Info& info) {
    PulseDevice device;
    device.index = info.index;
    // The record belongs to the library and is valid only during the callback. A missing name
    // becomes empty text, and a missing description falls back to the name.
    device.name = info.name ? info.name : "";
    device.description = info.description ? info.description : device.name;
    device.channels = info.volume.channels;
    // One number stands for all channels, the loudest: with levels 40000 and 65536 the device
    // shows 65536.
    device.volume = pa_cvolume_max(&info.volume);
    device.muted = info.mute != 0;
    // Only devices backed by an ALSA card carry this property; for others alsaCard keeps its
    // default.
    const char* card = info.proplist ? pa_proplist_gets(info.proplist, "alsa.card") : nullptr;
    if (card) device.alsaCard = card;
    return device;
}

PulseDevice FromSink(const pa_sink_info& info) { return DeviceOf(info); }

PulseDevice FromSource(const pa_source_info& info) {
    PulseDevice device = DeviceOf(info);
    // A monitor source records what a sink plays and names that sink; a real input has the invalid
    // index here.
    device.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    return device;
}

// Collects the answer of one query. Records may already be in the list when failed is set, so the
// two must be looked at separately.
struct DeviceList {
    std::vector<PulseDevice> devices;
    bool failed = false;
};

// The library calls this once per record with eol 0, then a last time with a positive eol and no
// record, or with a negative eol on an error. Two sinks therefore mean three calls, of which two
// add a device.
void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* list = static_cast<DeviceList*>(userdata);
    if (eol < 0) list->failed = true;
    else if (eol == 0 && info) list->devices.push_back(FromSink(*info));
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* list = static_cast<DeviceList*>(userdata);
    if (eol < 0) list->failed = true;
    else if (eol == 0 && info) list->devices.push_back(FromSource(*info));
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* state = static_cast<PulseServerState*>(userdata);
    // A null record means the query failed; the two default names then stay empty.
    if (!info) return;
    state->defaultSink = info->default_sink_name ? info->default_sink_name : "";
    state->defaultSource = info->default_source_name ? info->default_source_name : "";
}

void OnSuccess(pa_context*, int success, void* userdata) { *static_cast<bool*>(userdata) = success != 0; }

// Sorting by index gives snapshots the same order whatever order the server answered in.
bool ByIndex(const PulseDevice& a, const PulseDevice& b) { return a.index < b.index; }

}  // namespace

// The main loop and the connection. The loop runs only inside a call, on the caller's
// thread, so no callback ever runs anywhere else.
struct PulseClient::Loop {
    explicit Loop(std::chrono::milliseconds callTimeout) : timeout(callTimeout), mainloop(pa_mainloop_new()) {}
    ~Loop() {
        // The context uses the main loop's API, so it has to go before the loop is freed.
        Drop();
        if (mainloop) pa_mainloop_free(mainloop);
    }

    Deadline NewDeadline() const { return Clock::now() + timeout; }

    void Drop() {
        if (!context) return;
        pa_context_disconnect(context);
        pa_context_unref(context);
        // Null marks that there is no connection, which makes a second Drop do nothing and lets
        // Connect build a new one.
        context = nullptr;
    }

    // One turn of the loop, waiting at most until the deadline; false when it has passed.
    bool Turn(Deadline deadline) {
        // The remaining time is cut to whole microseconds, so less than one counts as passed.
        // Prepare, poll and dispatch must follow each other in this order to make one turn. An
        // error in any of them also gives false, which callers treat like a time-out.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (pa_mainloop_prepare(mainloop, static_cast<int>(left.count())) < 0) return false;
        if (pa_mainloop_poll(mainloop) < 0) return false;
        return pa_mainloop_dispatch(mainloop) >= 0;
    }

    // Reuses a ready connection and replaces one in any other state. Absent means that connecting
    // failed outright; Silent means that the server had not finished answering when the turns
    // ended.
    PulseServerAnswer Connect(Deadline deadline) {
        if (!mainloop) return PulseServerAnswer::Absent;
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY) return PulseServerAnswer::Answering;
        Drop();
        context = pa_context_new(pa_mainloop_get_api(mainloop), "Karvo");
        if (!context) return PulseServerAnswer::Absent;
        // Never start a server of our own: no server is an answer too.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            Drop();
            return PulseServerAnswer::Absent;
        }
        for (;;) {
            pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) return PulseServerAnswer::Answering;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                Drop();
                return PulseServerAnswer::Absent;
            }
            if (!Turn(deadline)) {
                Drop();
                return PulseServerAnswer::Silent;
            }
        }
    }

    // Runs an operation to its end. A time-out or a broken connection drops the
    // connection, so the next call starts afresh.
    CallEnd Wait(pa_operation* operation, Deadline deadline) {
        // The library returns no operation when the context can't take one, so the connection is
        // given up.
        if (!operation) {
            Drop();
            return CallEnd::Failed;
        }
        CallEnd end = CallEnd::Done;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (!Turn(deadline)) {
                end = CallEnd::TimedOut;
                break;
            }
        }
        // An operation also leaves the running state when its connection breaks, but then as
        // cancelled, so only the done state counts as an answer.
        if (end == CallEnd::Done && pa_operation_get_state(operation) != PA_OPERATION_DONE) end = CallEnd::Failed;
        // The callback's target lives on the caller's stack. Cancelling keeps a late answer from
        // being written there after this returns.
        if (end != CallEnd::Done) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        if (end != CallEnd::Done) Drop();
        return end;
    }

    // Runs body (connect, then its operations) once, and once more when a connection that
    // had been up turned out to be broken: a server that restarted is found again.
    template <typename Body>
    bool Call(Body&& body) {
        // Both attempts share one deadline: with a time-out of 1000 ms and 300 ms spent on a
        // broken connection, the second attempt has 700 ms left.
        Deadline deadline = NewDeadline();
        // This has to be read before Connect, which sets context itself. A failure on a fresh
        // connection is final, as trying again would only repeat it.
        bool wasConnected = context != nullptr;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (Connect(deadline) != PulseServerAnswer::Answering) return false;
            CallEnd end = body(deadline);
            if (end == CallEnd::Done) return true;
            if (end == CallEnd::TimedOut || !wasConnected) return false;
            wasConnected = false;
        }
        return false;
    }

    std::chrono::milliseconds timeout;
    pa_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
};

PulseClient::PulseClient(std::chrono::milliseconds callTimeout) : m_loop(std::make_unique<Loop>(callTimeout)) {}

PulseClient::~PulseClient() = default;

// A successful probe leaves the connection open for the next call.
PulseServerAnswer PulseClient::Probe() { return m_loop->Connect(m_loop->NewDeadline()); }

std::optional<PulseServerState> PulseClient::Snapshot() {
    PulseServerState state;
    bool ok = m_loop->Call([&](Deadline deadline) {
        // A second attempt must not build on what the first one left behind, so the state starts
        // empty each time.
        state = PulseServerState{};
        pa_context* context = m_loop->context;
        CallEnd end = m_loop->Wait(pa_context_get_server_info(context, OnServerInfo, &state), deadline);
        if (end != CallEnd::Done) return end;
        DeviceList sinks;
        end = m_loop->Wait(pa_context_get_sink_info_list(context, OnSinkInfo, &sinks), deadline);
        if (end != CallEnd::Done) return end;
        DeviceList sources;
        end = m_loop->Wait(pa_context_get_source_info_list(m_loop->context, OnSourceInfo, &sources), deadline);
        if (end != CallEnd::Done) return end;
        // One failed list spoils the whole snapshot, so the caller never takes a partial list for
        // the full set of devices.
        if (sinks.failed || sources.failed) return CallEnd::Failed;
        state.sinks = std::move(sinks.devices);
        state.sources = std::move(sources.devices);
        return CallEnd::Done;
    });
    if (!ok) return std::nullopt;
    std::sort(state.sinks.begin(), state.sinks.end(), ByIndex);
    std::sort(state.sources.begin(), state.sources.end(), ByIndex);
    return state;
}

std::optional<PulseDevice> PulseClient::FindDevice(PulseDeviceKind kind, const std::string& name) {
    DeviceList found;
    bool ok = m_loop->Call([&](Deadline deadline) {
        found = DeviceList{};
        pa_operation* operation =
            kind == PulseDeviceKind::Sink
                ? pa_context_get_sink_info_by_name(m_loop->context, name.c_str(), OnSinkInfo, &found)
                : pa_context_get_source_info_by_name(m_loop->context, name.c_str(), OnSourceInfo, &found);
        return m_loop->Wait(operation, deadline);
    });
    // An unknown name is an answer, not a broken connection: the operation ends as done, the list
    // stays empty and no second attempt is made.
    if (!ok || found.devices.empty()) return std::nullopt;
    return found.devices.front();
}

bool PulseClient::SetVolume(PulseDeviceKind kind, const std::string& name, uint32_t volume) {
    bool success = false;
    bool ok = m_loop->Call([&](Deadline deadline) {
        success = false;
        DeviceList found;
        pa_operation* lookup =
            kind == PulseDeviceKind::Sink
                ? pa_context_get_sink_info_by_name(m_loop->context, name.c_str(), OnSinkInfo, &found)
                : pa_context_get_source_info_by_name(m_loop->context, name.c_str(), OnSourceInfo, &found);
        CallEnd end = m_loop->Wait(lookup, deadline);
        // With no such device this returns Done while success is still false, so the method
        // reports false without a retry.
        if (end != CallEnd::Done || found.devices.empty()) return end;
        pa_cvolume levels;
        // The lookup is needed for the channel count, since the volume is sent as one level per
        // channel. All get the same level, capped at PA_VOLUME_MAX: 65536 on a stereo sink is sent
        // as 65536 twice.
        unsigned channels = std::max<unsigned>(1, found.devices.front().channels);
        pa_cvolume_set(&levels, channels, std::min<uint32_t>(volume, PA_VOLUME_MAX));
        pa_operation* set =
            kind == PulseDeviceKind::Sink
                ? pa_context_set_sink_volume_by_name(m_loop->context, name.c_str(), &levels, OnSuccess, &success)
                : pa_context_set_source_volume_by_name(m_loop->context, name.c_str(), &levels, OnSuccess, &success);
        return m_loop->Wait(set, deadline);
    });
    return ok && success;
}

bool PulseClient::SetMute(PulseDeviceKind kind, const std::string& name, bool mute) {
    bool success = false;
    bool ok = m_loop->Call([&](Deadline deadline) {
        success = false;
        pa_operation* set =
            kind == PulseDeviceKind::Sink
                ? pa_context_set_sink_mute_by_name(m_loop->context, name.c_str(), mute, OnSuccess, &success)
                : pa_context_set_source_mute_by_name(m_loop->context, name.c_str(), mute, OnSuccess, &success);
        return m_loop->Wait(set, deadline);
    });
    // Both are needed: ok says that the server answered, success that it accepted the change.
    return ok && success;
}

}  // namespace karvo::audio
