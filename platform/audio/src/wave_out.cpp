/*
 * Plays PCM buffers through a PulseAudio stream, one at a time, and tells a handler when the
 * output opens, a buffer ends and the output closes. Open waits for the server connection but lets
 * the stream start in the background; calls made before that are noted and take effect in Start.
 * Write hands over a buffer, Feed copies it as the server makes room, and a drain ends it with
 * Done. Callers and the mainloop thread share the state under the loop lock. A failure sets
 * broken, which is never cleared, so playing again then takes a new object.
 */
#include "karvo/audio/wave_out.h"

#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

#include "pulse_loop_lock.h"

namespace karvo::audio {

namespace {

// How long a stream may take to start once asked for. Nobody waits on it: a stream that
// is late breaks, and a buffer given to it ends with its Done notice.
constexpr pa_usec_t kStreamStartLimit = 10 * PA_USEC_PER_SEC;

// Fills spec from a PCM format, or returns false for one that PulseAudio cannot play. Samples of 8
// bits are unsigned, the wider ones signed little-endian.
bool SampleSpecOf(const PcmFormat& format, pa_sample_spec& spec) {
    switch (format.bitsPerSample) {
        case 8: spec.format = PA_SAMPLE_U8; break;
        case 16: spec.format = PA_SAMPLE_S16LE; break;
        case 24: spec.format = PA_SAMPLE_S24LE; break;
        case 32: spec.format = PA_SAMPLE_S32LE; break;
        default: return false;
    }
    // Checked before the cast to uint8_t, which would turn 258 channels into 2.
    if (format.channels == 0 || format.channels > PA_CHANNELS_MAX) return false;
    spec.channels = static_cast<uint8_t>(format.channels);
    spec.rate = format.sampleRate;
    return pa_sample_spec_valid(&spec) != 0;
}

}  // namespace

struct WaveOut::Stream {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    NoticeHandler handler;
    size_t frameBytes = 1;

    // All below guarded by the loop lock.
    bool timedOut = false;
    bool broken = false;
    bool started = false;            // the stream is ready; until then calls are only noted
    bool playWanted = false;         // uncorked once started
    pa_time_event* startDeadline = nullptr;
    const uint8_t* data = nullptr;   // the buffer playing; null when none
    size_t length = 0;
    size_t written = 0;
    pa_operation* drain = nullptr;   // asked once the whole buffer is written

    // The stream and context go before the loop they run on. Once the loop has been started, its
    // thread must be stopped before this runs.
    ~Stream() {
        if (stream) pa_stream_unref(stream);
        if (context) pa_context_unref(context);
        if (loop) pa_threaded_mainloop_free(loop);
    }

    // Runs the handler with the loop lock held, on the caller's thread or the mainloop thread, so
    // a slow handler holds up playback. The handler is empty until Open succeeds, so a failed Open
    // gives no notice.
    void Notify(WaveOutNotice notice) {
        if (handler) handler(notice);
    }

    // Ends the buffer that plays, if any: a cancelled drain never calls back, so the
    // Done notice given here is the buffer's only one.
    void FinishBuffer() {
        if (drain) {
            pa_operation_cancel(drain);
            pa_operation_unref(drain);
            drain = nullptr;
        }
        if (!data) return;
        // Cleared before the notice, so the handler already finds no buffer playing, and a second
        // call gives no second Done.
        data = nullptr;
        length = written = 0;
        Notify(WaveOutNotice::Done);
    }

    // Copies as much of the buffer as the server has room for, then returns; OnWritable calls
    // again when there is more room. With 10000 bytes and room for 4096 each time, the chunks are
    // 4096, 4096 and 1808, and after the last one the drain is asked for.
    void Feed() {
        if (!started) return;
        while (data && !broken && written < length) {
            size_t room = pa_stream_writable_size(stream);
            // The value -1 is PulseAudio's error return; as a size_t it would otherwise pass for a
            // huge amount of room.
            if (room == 0 || room == static_cast<size_t>(-1)) return;
            size_t chunk = std::min(room, length - written);
            // A null free callback makes the server library copy the bytes.
            if (pa_stream_write(stream, data + written, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                Break();
                return;
            }
            written += chunk;
        }
        // The check on drain keeps a later writable callback from asking for a second one while
        // the first is pending.
        if (data && !broken && written == length && !drain) drain = pa_stream_drain(stream, OnDrained, this);
    }

    void Break() {
        // Set before the buffer is finished, so that a handler reacting to Done already meets a
        // broken stream.
        broken = true;
        FinishBuffer();
    }

    static void OnContextState(pa_context* context, void* userdata) {
        auto* self = static_cast<Stream*>(userdata);
        // The states on the way to ready count as good; failed and terminated do not.
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->Break();
        // Wakes WaitFor in Open, which then looks at the context state and broken again.
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void OnStreamState(pa_stream* stream, void* userdata) {
        auto* self = static_cast<Stream*>(userdata);
        pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY && !self->started) self->Start();
        if (!PA_STREAM_IS_GOOD(state)) self->Break();
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // The stream is ready: what was asked of it before now takes effect.
    void Start() {
        started = true;
        DropStartDeadline();
        // If playback was not asked for, or was paused meanwhile, the stream stays corked, but
        // Feed still hands over the waiting data.
        if (playWanted && !Cork(false)) return;
        Feed();
    }

    // Frees the deadline event at most once; Start, OnStartLate and Disconnect can each call it in
    // any order.
    void DropStartDeadline() {
        if (!startDeadline) return;
        pa_threaded_mainloop_get_api(loop)->time_free(startDeadline);
        startDeadline = nullptr;
    }

    static void OnStartLate(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* self = static_cast<Stream*>(userdata);
        self->DropStartDeadline();
        if (!self->started) self->Break();
    }

    // Corks or uncorks a started stream; a refusal breaks it.
    bool Cork(bool cork) {
        pa_operation* operation = pa_stream_cork(stream, cork ? 1 : 0, nullptr, nullptr);
        // No operation comes back when the request could not even be sent. Otherwise the server's
        // answer is not waited for, and the reference is simply dropped.
        if (!operation) {
            Break();
            return false;
        }
        pa_operation_unref(operation);
        return true;
    }

    static void OnWritable(pa_stream*, size_t, void* userdata) { static_cast<Stream*>(userdata)->Feed(); }

    static void OnDrained(pa_stream*, int, void* userdata) {
        auto* self = static_cast<Stream*>(userdata);
        // The drain is over, so it is released here and FinishBuffer finds nothing to cancel. The
        // success flag is ignored: the buffer ends either way.
        if (self->drain) {
            pa_operation_unref(self->drain);
            self->drain = nullptr;
        }
        self->FinishBuffer();
    }

    static void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* self = static_cast<Stream*>(userdata);
        self->timedOut = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Waits, with the lock held, until ready() holds, the connection breaks or the
    // deadline event fires.
    template <typename Ready>
    bool WaitFor(Ready ready) {
        while (!ready()) {
            if (broken || timedOut) return false;
            // Waiting releases the loop lock, which lets the callbacks run and change the state. A
            // wake-up does not say what happened, so the conditions are tested again each time.
            pa_threaded_mainloop_wait(loop);
        }
        return true;
    }

    void Disconnect() {
        DropStartDeadline();
        if (stream) {
            // Callbacks are removed first, so that the state changes caused by disconnecting do
            // not end up in Break.
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
        }
    }
};

WaveOut::WaveOut(std::unique_ptr<Stream> stream) : m_stream(std::move(stream)) {}

// Returns null if the format is unusable, the connection is not ready within timeout, or the
// stream cannot be set up. The timeout covers the connection only; the stream's own start has
// kStreamStartLimit.
std::unique_ptr<WaveOut> WaveOut::Open(const PcmFormat& format, NoticeHandler handler,
                                       std::chrono::milliseconds timeout) {
    pa_sample_spec spec{};
    if (!SampleSpecOf(format, spec)) return nullptr;

    auto s = std::make_unique<Stream>();
    s->frameBytes = pa_frame_size(&spec);
    s->loop = pa_threaded_mainloop_new();
    if (!s->loop) return nullptr;
    s->context = pa_context_new(pa_threaded_mainloop_get_api(s->loop), "Karvo");
    if (!s->context) return nullptr;
    pa_context_set_state_callback(s->context, Stream::OnContextState, s.get());
    // With NOAUTOSPAWN the client library does not launch a server when none is running. Until the
    // loop thread starts below, returning is enough to clean up, through ~Stream.
    if (pa_context_connect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    if (pa_threaded_mainloop_start(s->loop) < 0) return nullptr;

    bool ready = false;
    {
        PulseLoopLock lock(s->loop);
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
        // The deadline is an absolute time in microseconds: a timeout of 500 ms is 500000 added to
        // the current clock.
        pa_time_event* deadline = pa_context_rttime_new(s->context, pa_rtclock_now() + static_cast<pa_usec_t>(micros),
                                                        Stream::OnTimeout, s.get());
        ready = s->WaitFor([&] { return pa_context_get_state(s->context) == PA_CONTEXT_READY; });
        if (ready) {
            pa_channel_map map;
            // Uses the WAVEFORMATEXTENSIBLE speaker order; the extending form also yields a map
            // for channel counts without a standard layout.
            pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
            s->stream = pa_stream_new(s->context, "Karvo wave", &spec, &map);
            ready = s->stream != nullptr;
        }
        if (ready) {
            // The stream starts in the background: under load a server may take seconds
            // to set it up, and nothing should wait for that.
            pa_stream_set_state_callback(s->stream, Stream::OnStreamState, s.get());
            pa_stream_set_write_callback(s->stream, Stream::OnWritable, s.get());
            // Starts corked, so nothing sounds until Write or Restart asks for it.
            ready = pa_stream_connect_playback(s->stream, nullptr, nullptr, PA_STREAM_START_CORKED, nullptr, nullptr) >= 0;
        }
        if (ready)
            s->startDeadline = pa_context_rttime_new(s->context, pa_rtclock_now() + kStreamStartLimit,
                                                     Stream::OnStartLate, s.get());
        // Freed on success and failure alike, so OnTimeout cannot fire after the wait is over.
        if (deadline) pa_threaded_mainloop_get_api(s->loop)->time_free(deadline);
        if (ready) {
            // Installed only now that nothing can fail any more; the Open notice reaches the
            // handler before the caller has the object.
            s->handler = std::move(handler);
            s->Notify(WaveOutNotice::Open);
        } else {
            s->Disconnect();
        }
    }
    if (!ready) {
        // Stopped after the lock is released, because stopping joins the loop thread, which needs
        // that lock to finish.
        pa_threaded_mainloop_stop(s->loop);
        return nullptr;
    }
    return std::unique_ptr<WaveOut>(new WaveOut(std::move(s)));
}

WaveOut::~WaveOut() {
    {
        PulseLoopLock lock(m_stream->loop);
        // Only a started stream can hold data on the server. The flush discards it instead of
        // letting it play out.
        if (m_stream->data && m_stream->started && !m_stream->broken) {
            if (pa_operation* flush = pa_stream_flush(m_stream->stream, nullptr, nullptr)) pa_operation_unref(flush);
        }
        // A buffer still playing gets its Done before Close, the last notice; the handler is
        // dropped right after.
        m_stream->FinishBuffer();
        m_stream->Notify(WaveOutNotice::Close);
        m_stream->handler = nullptr;
        m_stream->Disconnect();
    }
    pa_threaded_mainloop_stop(m_stream->loop);
}

// Takes one buffer; false if another is still playing or the stream is broken. Only the pointer is
// kept and Feed reads from it later, so data must stay valid until Done.
bool WaveOut::Write(const uint8_t* data, size_t length) {
    PulseLoopLock lock(m_stream->loop);
    Stream& s = *m_stream;
    if (s.broken || s.data) return false;
    // Drops an incomplete last frame: with 4-byte frames, 4099 bytes become 4096, and 3 bytes
    // become nothing.
    length -= length % s.frameBytes;
    if (length == 0) {
        // Nothing to play is played at once.
        s.Notify(WaveOutNotice::Done);
        return true;
    }
    s.data = data;
    s.length = length;
    s.written = 0;
    s.playWanted = true;
    if (!s.started) return true;   // plays once the stream has started
    // Data is queued before uncorking, so that playback does not begin on an empty stream.
    s.Feed();
    return !s.broken && s.Cork(false);
}

// Keeps the buffer and its position, so Restart goes on from there. Before the stream has started,
// only the wish is recorded for Start to read.
bool WaveOut::Pause() {
    PulseLoopLock lock(m_stream->loop);
    Stream& s = *m_stream;
    if (s.broken) return false;
    s.playWanted = false;
    return !s.started || s.Cork(true);
}

bool WaveOut::Restart() {
    PulseLoopLock lock(m_stream->loop);
    Stream& s = *m_stream;
    if (s.broken) return false;
    s.playWanted = true;
    return !s.started || s.Cork(false);
}

// Gives up the current buffer, which ends with Done even when corking or flushing fails or the
// stream is already broken; the result tells whether the server took the requests. A buffer given
// before the start never reached the server, so it needs no flush.
bool WaveOut::Reset() {
    PulseLoopLock lock(m_stream->loop);
    Stream& s = *m_stream;
    bool ok = !s.broken;
    s.playWanted = false;
    if (ok && s.started && s.data) {
        // Corked before the flush, so the stream stays silent until the next Write or Restart.
        ok = s.Cork(true);
        pa_operation* flush = ok ? pa_stream_flush(s.stream, nullptr, nullptr) : nullptr;
        ok = ok && flush;
        if (flush) pa_operation_unref(flush);
    }
    s.FinishBuffer();
    return ok;
}

bool WaveOut::Alive() const {
    PulseLoopLock lock(m_stream->loop);
    return !m_stream->broken;
}

}  // namespace karvo::audio
