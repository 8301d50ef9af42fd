// A source: a filter of output pins, each with a streaming thread that gets a buffer,
// has the pin fill it and delivers it, until the pin says the stream ended.
#pragma once

#include <memory>
#include <vector>

#include "karvo/media/base_pins.h"
#include "karvo/media/command_thread.h"

namespace karvo::media {

class SourceStreamPin;

class SourceFilter : public BaseFilter {
public:
    SourceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid);
    ~SourceFilter() override;

    int PinCount() override;
    BasePin* PinAt(int index) override;
    ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

    // Pins add themselves from their constructor; the filter owns them from then on.
    void AddPin(SourceStreamPin* pin);

protected:
    CritSec m_stateLock;

private:
    std::vector<std::unique_ptr<SourceStreamPin>> m_pins;   // guarded by m_stateLock
};

class SourceStreamPin : public BaseOutputPin {
public:
    // Adds itself to filter.
    SourceStreamPin(const wchar_t* name, SourceFilter* filter, HRESULT* hr);
    ~SourceStreamPin() override;

    // The one type this pin offers and accepts; derived pins answer it (held with the
    // filter lock). A pin with several types overrides GetMediaTypeAt and CheckMediaType.
    virtual HRESULT GetMediaType(MediaType* type);
    using BaseOutputPin::GetMediaType;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT CheckMediaType(const MediaType& type) override;

    // On the streaming thread: S_OK delivers the sample, S_FALSE ends the stream (end of
    // stream downstream), a failure ends it too and reports EC_ERRORABORT.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    // On the streaming thread: when it starts, when it ends, and at every start of
    // streaming (after a pause from stopped and after each restart).
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    // Starts the thread when the filter pauses from stopped; ends it at stop, after its
    // current delivery (the allocator is decommitted first, so a wait for a buffer ends).
    HRESULT Active() override;
    HRESULT Inactive() override;

    bool ThreadExists() const { return m_thread.ThreadExists(); }

    // Stops streaming and starts it again from OnThreadStartPlay, flushing downstream in
    // between; nothing unless the thread exists. Seeking pins call it after they moved.
    void RestartStream();

protected:
    enum Command : DWORD { kCmdInit, kCmdPause, kCmdRun, kCmdStop, kCmdExit };

    // The streaming loop of one start: returns when a stop or exit command is waiting,
    // or when the stream ended.
    virtual HRESULT DoBufferProcessingLoop();

private:
    void ThreadProc();

    CommandThread m_thread;
};

}  // namespace karvo::media
