// A sink with one input pin "In". Clocked, it presents each sample at the graph's start
// time plus the sample's start: it waits until then (flush, stop or pause end the
// wait), holds its first sample while paused (the cue), and drops a sample that comes
// more than one frame late. Free-running, it takes each sample at once. At end of
// stream (for a clocked sink once the last stop time has come) it reports EC_COMPLETE.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "karvo/media/base_pins.h"

namespace karvo::media {

class RendererBase;

class RendererInputPin final : public BaseInputPin {
public:
    RendererInputPin(RendererBase* renderer, CritSec* lock, const wchar_t* name);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    RendererBase* const m_renderer;
};

class RendererBase : public BaseFilter {
public:
    RendererBase(const wchar_t* name, IUnknown* outer, REFCLSID clsid, bool clocked);
    ~RendererBase() override;

    int PinCount() override { return 1; }
    BasePin* PinAt(int index) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME startTime) override;
    // A clocked sink with a connected input is intermediate while paused without a cue.
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    ULONG GetMiscFlags() override;

    // What derived sinks decide.
    virtual HRESULT CheckMediaType(const MediaType& type) = 0;
    virtual HRESULT SetMediaType(const MediaType&) { return S_OK; }
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    virtual HRESULT BreakConnect() { return S_OK; }
    // On the streaming thread, at presentation time, without the sink's locks.
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
    // On the streaming thread, before the segment passes.
    virtual void OnNewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {}
    virtual void OnEndOfStream() {}

    bool IsClocked() const { return m_clocked; }
    long PresentedCount() const;
    long DroppedCount() const;
    RendererInputPin* InputPin() { return m_input.get(); }

    // The streaming side, called by the pin.
    HRESULT Receive(IMediaSample* sample);
    HRESULT EndOfStream();
    HRESULT BeginFlush();
    HRESULT EndFlush();

protected:
    CritSec m_stateLock;

private:
    enum class WaitResult { Present, Drop, Abandon };
    // Waits until the sample may be presented. Called with m_renderLock held.
    WaitResult WaitForPresentation(std::unique_lock<std::mutex>& lock, IMediaSample* sample);
    bool Abandoned() const { return m_flushing || m_streamState == State_Stopped; }

    const bool m_clocked;
    std::unique_ptr<RendererInputPin> m_input;

    std::mutex m_receiveLock;   // held by the streaming thread for a whole Receive or EndOfStream
    mutable std::mutex m_renderLock;
    std::condition_variable m_changed;                    // any of the fields below changed
    FILTER_STATE m_streamState = State_Stopped;           // guarded by m_renderLock
    REFERENCE_TIME m_streamStart = 0;                     // guarded by m_renderLock
    bool m_flushing = false;                              // guarded by m_renderLock
    bool m_cued = false;                                  // guarded by m_renderLock
    bool m_endOfStream = false;                           // guarded by m_renderLock
    bool m_completeSent = false;                          // guarded by m_renderLock
    bool m_firstSinceStart = true;                        // guarded by m_renderLock: never dropped
    REFERENCE_TIME m_lastStop = 0;                        // guarded by m_renderLock
    long m_presented = 0;                                 // guarded by m_renderLock
    long m_dropped = 0;                                   // guarded by m_renderLock
};

}  // namespace karvo::media
