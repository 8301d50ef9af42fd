/*
 * Plays and records 16-bit PCM through PulseAudio streams on a threaded main loop, behind calls
 * that block with a time-out. PulseStreamCore makes the loop, context and stream, and the Open
 * methods then connect the stream for playback or recording. Callbacks on the loop thread only set
 * flags and signal, while the calling thread sleeps in WaitFor, which tests its condition again
 * after each signal. Both threads share these flags under the loop lock. Once broken is set it
 * stays set, and Alive reports false from then on.
 */
#include "karvo/audio/pulse_stream.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <pulse/thread-mainloop.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "pulse_loop_lock.h"

namespace karvo::audio {

namespace {

// The monotonic clock doesn't jump when the wall clock is set, so capture times stay comparable. 5
// s and 250 ns give 5000000250.
int64_t MonotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Turns a duration into stream bytes: 20 ms at 48000 Hz in 16-bit stereo are 960 frames of 4
// bytes, so 3840.
uint32_t BytesFor(const pa_sample_spec& spec, int milliseconds) {
    return static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(milliseconds) * PA_USEC_PER_MSEC, &spec));
}

pa_usec_t MicrosOf(std::chrono::milliseconds duration) {
    return static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

}  // namespace

// The loop, the connection and the stream, with one deadline event that every wait
// re-arms, so waiting costs no allocation.
struct PulseStreamCore {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* deadline = nullptr;
    pa_sample_spec spec{};

    // Guarded by the loop lock.
    bool broken = false;
    // Belongs to the wait in progress: WaitFor clears it before arming the deadline, and
    // OnDeadline sets it.
    bool timedOut = false;
    // Set when the server first starts playback and never cleared, so it doesn't tell whether
    // sound is playing right now.
    bool started = false;

    // Also cleans up after a Connect that stopped halfway, which is why each member is tested. The
    // calling thread must not hold the lock on entry, because stopping the loop waits for a thread
    // that needs that lock to finish.
    ~PulseStreamCore() {
        if (loop) {
            pa_threaded_mainloop_lock(loop);
            if (deadline) pa_threaded_mainloop_get_api(loop)->time_free(deadline);
            if (stream) {
                // The callbacks go before the disconnect, whose state changes would otherwise call
                // into an object that is being destroyed.
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_set_write_callback(stream, nullptr, nullptr);
                pa_stream_set_read_callback(stream, nullptr, nullptr);
                pa_stream_set_started_callback(stream, nullptr, nullptr);
                pa_stream_disconnect(stream);
                pa_stream_unref(stream);
            }
            if (context) {
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
                pa_context_unref(context);
            }
            // The lock is released before the stop, as the loop thread has to take it to leave its
            // loop.
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
        }
    }

    static void OnContextState(pa_context* context, void* userdata) {
        auto* self = static_cast<PulseStreamCore*>(userdata);
        // A context that was closed counts as broken just like one that failed. The signal goes
        // out on every change, good or bad, so that a waiting thread tests its condition again.
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->broken = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
    static void OnStreamState(pa_stream* stream, void* userdata) {
        auto* self = static_cast<PulseStreamCore*>(userdata);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->broken = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
    // Serves as both the write and the read callback. It carries no data: the waiting thread asks
    // the stream itself how much it can move.
    static void OnReady(pa_stream*, size_t, void* userdata) {
        pa_threaded_mainloop_signal(static_cast<PulseStreamCore*>(userdata)->loop, 0);
    }
    static void OnStarted(pa_stream*, void* userdata) {
        auto* self = static_cast<PulseStreamCore*>(userdata);
        self->started = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
    static void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* self = static_cast<PulseStreamCore*>(userdata);
        self->timedOut = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // With the lock held: waits until ready() holds (true), the stream breaks or the time
    // runs out (false).
    template <typename Ready>
    bool WaitFor(Ready ready, std::chrono::milliseconds timeout) {
        // A condition that already holds returns at once, without touching the timer. Because
        // ready() can run several times per wait, a condition with side effects must allow for
        // that.
        if (ready()) return true;
        // There is one deadline event and one flag per stream, so only one thread at a time may
        // wait on it; a second would re-arm the first one's deadline.
        timedOut = false;
        pa_context_rttime_restart(context, deadline, pa_rtclock_now() + MicrosOf(timeout));
        bool result = false;
        for (;;) {
            // The condition is tested before the flags, so a result that arrives together with a
            // break or time-out still counts.
            if (ready()) {
                result = true;
                break;
            }
            if (broken || timedOut) break;
            // Waiting releases the lock so that the loop thread can run callbacks, and takes it
            // again before returning. Any signal ends it, hence the loop around it.
            pa_threaded_mainloop_wait(loop);
        }
        // Disarms the event, so that it can't fire between two waits.
        pa_context_rttime_restart(context, deadline, PA_USEC_INVALID);
        return result;
    }

    // Connects and makes the stream; the caller connects it. Lock held on success.
    bool Connect(const StreamFormat& format, const char* name, std::chrono::milliseconds timeout) {
        spec.format = PA_SAMPLE_S16LE;
        spec.channels = format.channels;
        spec.rate = format.sampleRate;
        // An impossible rate or channel count is turned down before any thread or connection
        // exists.
        if (!pa_sample_spec_valid(&spec)) return false;
        loop = pa_threaded_mainloop_new();
        if (!loop) return false;
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), name);
        if (!context) return false;
        // Up to the start of the loop thread no callback can run at the same time, so this part
        // needs no lock.
        pa_context_set_state_callback(context, OnContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
        if (pa_threaded_mainloop_start(loop) < 0) return false;
        pa_threaded_mainloop_lock(loop);
        // Created unarmed; WaitFor gives it a time when needed.
        deadline = pa_context_rttime_new(context, PA_USEC_INVALID, OnDeadline, this);
        bool ready = deadline != nullptr &&
                     WaitFor([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; }, timeout);
        if (ready) {
            pa_channel_map map;
            // This variant fills up with auxiliary channels when the layout has no position for a
            // channel, so unusual channel counts still get a map.
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
            stream = pa_stream_new(context, name, &spec, &map);
            ready = stream != nullptr;
        }
        if (!ready) {
            // The caller destroys the object after a failure, and the destructor must not run with
            // the lock held.
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        pa_stream_set_state_callback(stream, OnStreamState, this);
        return true;
    }

    // Lock held: waits for the stream to be ready, then lets go of the lock.
    bool FinishConnect(std::chrono::milliseconds timeout) {
        // This wait has the full time-out again after the one in Connect, so opening with 2000 ms
        // can take about 4 s.
        bool ready = WaitFor([&] { return pa_stream_get_state(stream) == PA_STREAM_READY; }, timeout);
        pa_threaded_mainloop_unlock(loop);
        return ready;
    }

    static pa_stream_flags_t FlagsFor(const std::string& device) {
        // The two timing flags keep latency figures updated in the background and estimate between
        // updates, so asking for the latency needs no round trip. The third asks the server to fit
        // the device's latency to the requested buffer sizes.
        int flags = PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY;
        // A chosen device is the member's choice: when it goes, the stream fails rather
        // than carrying on somewhere else unheard.
        if (!device.empty()) flags |= PA_STREAM_DONT_MOVE;
        return static_cast<pa_stream_flags_t>(flags);
    }
};

struct PulsePlaybackStream::Stream : PulseStreamCore {};
struct PulseCaptureStream::Stream : PulseStreamCore {
    // The fragment being read, guarded by the loop lock.
    const uint8_t* peeked = nullptr;
    // Together with peeked this tells three cases apart: zero bytes means no fragment is held,
    // bytes with a null pointer mean a hole, and bytes with a pointer mean samples.
    size_t peekedBytes = 0;
    // How far Read has got within the fragment, since a fragment can last for several calls.
    size_t peekedOffset = 0;
};

// --- playback ---

PulsePlaybackStream::PulsePlaybackStream(std::unique_ptr<Stream> stream) : m_stream(std::move(stream)) {}
PulsePlaybackStream::~PulsePlaybackStream() = default;

std::unique_ptr<PulsePlaybackStream> PulsePlaybackStream::Open(const std::string& device, const StreamFormat& format,
                                                               const StreamBuffering& buffering, const char* name,
                                                               std::chrono::milliseconds timeout) {
    auto s = std::make_unique<Stream>();
    if (!s->Connect(format, name, timeout)) return nullptr;
    // The callbacks get the address of the heap object, which stays the same when the unique_ptr
    // moves into the finished stream. The lock is still held from Connect, so no callback runs
    // before all are set.
    pa_stream_set_write_callback(s->stream, PulseStreamCore::OnReady, s.get());
    pa_stream_set_started_callback(s->stream, PulseStreamCore::OnStarted, s.get());
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server. For prebuf that means playback starts once the
    // queue holds about tlength bytes, which StartPlaying relies on.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = BytesFor(s->spec, buffering.targetMs);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = BytesFor(s->spec, buffering.minRequestMs);
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(s->stream, device.empty() ? nullptr : device.c_str(), &attr,
                                   PulseStreamCore::FlagsFor(device), nullptr, nullptr) < 0) {
        pa_threaded_mainloop_unlock(s->loop);
        return nullptr;
    }
    if (!s->FinishConnect(timeout)) return nullptr;
    return std::unique_ptr<PulsePlaybackStream>(new PulsePlaybackStream(std::move(s)));
}

// Blocks until all frames are handed over, not until they are heard. The time-out applies to each
// wait for room, so a long buffer may take longer in total. With 480 stereo frames, 1920 bytes,
// and room for 1000, it writes 1000 and then waits for room for the other 920.
bool PulsePlaybackStream::Write(const int16_t* samples, size_t frames, std::chrono::milliseconds timeout) {
    Stream& s = *m_stream;
    PulseLoopLock lock(s.loop);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(samples);
    size_t left = frames * pa_frame_size(&s.spec);
    while (left > 0 && !s.broken) {
        size_t room = 0;
        bool ready = s.WaitFor([&] {
            room = pa_stream_writable_size(s.stream);
            // The library reports an error as the largest size_t value, which would otherwise pass
            // for a huge amount of room.
            return room != static_cast<size_t>(-1) && room > 0;
        }, timeout);
        if (!ready) {
            s.broken = true;   // a server that takes nothing for so long is gone for us
            break;
        }
        size_t chunk = std::min(room, left);
        // A null free callback makes the library copy the bytes.
        if (pa_stream_write(s.stream, data, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            s.broken = true;
            break;
        }
        data += chunk;
        left -= chunk;
    }
    return !s.broken;
}

bool PulsePlaybackStream::StartPlaying(std::chrono::milliseconds timeout) {
    Stream& s = *m_stream;
    PulseLoopLock lock(s.loop);
    static const uint8_t kSilence[4096] = {};
    // Silence fills the queue, and the server starts once the queue is full; until then
    // it asks for more, so this loop ends when it plays or the time runs out.
    return s.WaitFor([&] {
        // The condition does the work here: each time WaitFor tests it, it writes another piece of
        // silence, and each request from the server wakes it again.
        size_t room = pa_stream_writable_size(s.stream);
        if (room != static_cast<size_t>(-1) && room > 0) {
            room -= room % pa_frame_size(&s.spec);
            if (pa_stream_write(s.stream, kSilence, std::min(room, sizeof kSilence), nullptr, 0, PA_SEEK_RELATIVE) < 0) s.broken = true;
        }
        return s.started;
    }, timeout);
}

bool PulsePlaybackStream::Drain(std::chrono::milliseconds timeout) {
    Stream& s = *m_stream;
    PulseLoopLock lock(s.loop);
    if (s.broken) return false;
    bool drained = false;
    struct Done {
        PulseStreamCore* core;
        // The callback writes through this stack object, so the method must not return while the
        // operation can still call it.
        bool* drained;
    } done{&s, &drained};
    pa_operation* operation = pa_stream_drain(
        s.stream,
        [](pa_stream*, int, void* userdata) {
            auto* d = static_cast<Done*>(userdata);
            *d->drained = true;
            pa_threaded_mainloop_signal(d->core->loop, 0);
        },
        &done);
    if (!operation) return false;
    bool ok = s.WaitFor([&] { return drained; }, timeout);
    // After a time-out or a break the operation may still be pending; cancelling it under the lock
    // keeps the callback away from done and drained.
    if (!ok) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return ok;
}

int64_t PulsePlaybackStream::LatencyUs() {
    Stream& s = *m_stream;
    PulseLoopLock lock(s.loop);
    pa_usec_t latency = 0;
    int negative = 0;
    // Gives 0 for a broken stream, for one without timing data yet and for a negative latency, so
    // 0 may also mean unknown.
    if (s.broken || pa_stream_get_latency(s.stream, &latency, &negative) < 0) return 0;
    return negative ? 0 : static_cast<int64_t>(latency);
}

bool PulsePlaybackStream::Started() const {
    PulseLoopLock lock(m_stream->loop);
    return m_stream->started;
}

// Also false after a Write that ran out of time, since that marks the stream as broken.
bool PulsePlaybackStream::Alive() const {
    PulseLoopLock lock(m_stream->loop);
    return !m_stream->broken;
}

// --- capture ---

PulseCaptureStream::PulseCaptureStream(std::unique_ptr<Stream> stream) : m_stream(std::move(stream)) {}
// Hands a fragment kept between two reads back to the library before m_stream is destroyed and
// disconnects the stream.
PulseCaptureStream::~PulseCaptureStream() {
    if (m_stream && m_stream->loop && m_stream->peeked) {
        PulseLoopLock lock(m_stream->loop);
        pa_stream_drop(m_stream->stream);
    }
}

std::unique_ptr<PulseCaptureStream> PulseCaptureStream::Open(const std::string& device, const StreamFormat& format,
                                                             const StreamBuffering& buffering, const char* name,
                                                             std::chrono::milliseconds timeout) {
    auto s = std::make_unique<Stream>();
    if (!s->Connect(format, name, timeout)) return nullptr;
    pa_stream_set_read_callback(s->stream, PulseStreamCore::OnReady, s.get());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    // Sets how much the server collects before it sends a fragment; the other fields are left to
    // it, and most of them matter only for playback.
    attr.fragsize = BytesFor(s->spec, buffering.targetMs);
    if (pa_stream_connect_record(s->stream, device.empty() ? nullptr : device.c_str(), &attr,
                                 PulseStreamCore::FlagsFor(device)) < 0) {
        pa_threaded_mainloop_unlock(s->loop);
        return nullptr;
    }
    if (!s->FinishConnect(timeout)) return nullptr;
    return std::unique_ptr<PulseCaptureStream>(new PulseCaptureStream(std::move(s)));
}

// Returns the number of frames copied, 0 when nothing came in time and -1 once the stream is
// broken. At most one fragment is used per call, so fewer than maxFrames is normal. firstFrameNs
// is set only when a fragment was there to read.
int PulseCaptureStream::Read(int16_t* samples, size_t maxFrames, int64_t& firstFrameNs, std::chrono::milliseconds timeout) {
    Stream& s = *m_stream;
    PulseLoopLock lock(s.loop);
    const size_t frameBytes = pa_frame_size(&s.spec);
    bool ready = s.WaitFor([&] {
        // What is left of the last fragment goes first; peeking again before it is dropped would
        // give the same fragment from its start.
        if (s.peeked != nullptr || s.peekedBytes > 0) return true;
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s.stream, &data, &bytes) < 0) {
            s.broken = true;
            return false;
        }
        // Zero bytes mean an empty queue with nothing to drop, unlike a hole, which has a length
        // and must be dropped.
        if (bytes == 0) return false;
        s.peeked = static_cast<const uint8_t*>(data);   // null: a hole, read as silence
        s.peekedBytes = bytes;
        s.peekedOffset = 0;
        return true;
    }, timeout);
    if (s.broken) return -1;
    if (!ready) return 0;
    // The oldest frame waiting was captured one stream latency ago.
    pa_usec_t latency = 0;
    int negative = 0;
    int64_t now = MonotonicNowNs();
    // Latency is in microseconds and the clock in nanoseconds: 20000 us puts the first frame
    // 20000000 ns before now. Without a usable latency the present time is taken.
    firstFrameNs = pa_stream_get_latency(s.stream, &latency, &negative) == 0 && !negative
                       ? now - static_cast<int64_t>(latency) * 1000
                       : now;
    // Only whole frames are copied. A 3840-byte stereo fragment holds 960 frames, so with
    // maxFrames at 480 the first call copies 1920 bytes and the second the rest.
    size_t bytes = std::min((s.peekedBytes - s.peekedOffset) / frameBytes, maxFrames) * frameBytes;
    if (s.peeked) std::memcpy(samples, s.peeked + s.peekedOffset, bytes);
    else std::memset(samples, 0, bytes);
    s.peekedOffset += bytes;
    // True when less than one whole frame is left. In that example it is false at offset 1920 and
    // true at 3840. Dropping ends the life of the peeked memory, so the pointer and counts are
    // cleared with it.
    if (s.peekedOffset + frameBytes > s.peekedBytes) {
        pa_stream_drop(s.stream);
        s.peeked = nullptr;
        s.peekedBytes = s.peekedOffset = 0;
    }
    return static_cast<int>(bytes / frameBytes);
}

bool PulseCaptureStream::Alive() const {
    PulseLoopLock lock(m_stream->loop);
    return !m_stream->broken;
}

}  // namespace karvo::audio
