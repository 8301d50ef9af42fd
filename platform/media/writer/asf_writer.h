// The WMV writer: one input pin per profile stream, in the profile's order. It encodes
// each sample on the thread that delivers it and finishes the file at the end of every
// connected stream, or at Stop. It counts towards the graph's completion.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ffmpeg/wmv_file_writer.h"
#include "karvo/media/base_pins.h"

namespace karvo::media {

class AsfWriter;

class AsfInputPin final : public BaseInputPin {
public:
    AsfInputPin(AsfWriter* writer, CritSec* lock, const wchar_t* name, const WmStreamInfo& stream);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    const WmStreamInfo& Stream() const { return m_stream; }

private:
    friend class AsfWriter;
    AsfWriter* const m_writer;
    const WmStreamInfo m_stream;
    std::mutex m_receiveLock;                     // held for a whole Receive or EndOfStream
    int m_fileStream = -1;                        // set while stopped
    std::atomic<bool> m_finished{false};          // its end of stream came
    std::atomic<REFERENCE_TIME> m_lastStop{0};    // how far it got
};

class AsfWriter final : public BaseFilter, public IFileSinkFilter, public IConfigAsfWriter2, public IMediaSeeking {
public:
    AsfWriter(IUnknown* outer, HRESULT* hr);
    ~AsfWriter() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    int PinCount() override;
    BasePin* PinAt(int index) override;
    ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    // Stopped to paused creates the file and writes its header; stop finishes it.
    HRESULT Pause() override;
    HRESULT Stop() override;

    // IFileSinkFilter
    HRESULT SetFileName(const wchar_t* fileName, const MediaType* type) override;
    // IConfigAsfWriter2
    HRESULT ConfigureFilterUsingProfile(IWMProfile* profile) override;
    HRESULT GetCurrentProfile(IWMProfile** profile) override;
    HRESULT SetParam(DWORD param, DWORD value1, DWORD value2) override;
    HRESULT GetParam(DWORD param, DWORD* value1, DWORD* value2) override;
    // IMediaSeeking: the duration upstream and how far the file got.
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override { return rate == 1.0 ? S_OK : E_NOTIMPL; }
    HRESULT GetRate(double* rate) override;

    // The streaming side, called by the pins.
    HRESULT WriteSample(AsfInputPin& pin, IMediaSample* sample);
    void StreamEnded(AsfInputPin& pin);

private:
    HRESULT MakePins(const std::vector<WmStreamInfo>& streams);
    HRESULT OpenFile();
    void FinishFile(bool report);
    void ReportFailure(HRESULT hr);

    CritSec m_stateLock;
    std::vector<std::unique_ptr<AsfInputPin>> m_pins;      // guarded by m_stateLock
    std::vector<std::unique_ptr<AsfInputPin>> m_oldPins;   // kept: callers may still hold them
    IWMProfile* m_profile = nullptr;                       // guarded by m_stateLock; with a reference
    std::wstring m_fileName;                               // guarded by m_stateLock
    DWORD m_params[4] = {0, 0, 0, 0};                      // guarded by m_stateLock: SetParam values

    std::mutex m_fileLock;                         // after any pin's receive lock
    std::unique_ptr<WmvFileWriter> m_file;         // guarded by m_fileLock
    bool m_failed = false;                         // guarded by m_fileLock
    bool m_completed = false;                      // guarded by m_fileLock
};

}  // namespace karvo::media
