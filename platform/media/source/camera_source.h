// A camera: one live "Capture" pin of bottom-up RGB24 at the device's size. It delivers
// only while the graph runs, each frame stamped with the stream time it arrived at, and
// it cannot seek.
#pragma once

#include <atomic>

#include "ffmpeg/media_input.h"
#include "karvo/media/capture_interfaces.h"
#include "karvo/media/source_filter.h"
#include "karvo/media/source_seeking.h"
#include "source/capture_devices.h"

namespace karvo::media {

class CameraSource final : public SourceFilter {
public:
    // Opens the device (640 x 480 at 20 frames a second when it offers that, MJPEG before
    // YUYV) and hands out the filter with one reference; MEDIA_E_CANNOT_CONNECT when the
    // device does not open.
    static HRESULT Open(const CaptureDevice& device, IBaseFilter** filter);

private:
    // Named after the device until a graph names it.
    explicit CameraSource(const std::wstring& name);
};

class CameraCapturePin final : public SourceStreamPin, public IPinCategory {
public:
    CameraCapturePin(CameraSource* filter, std::unique_ptr<MediaInput> input);

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    HRESULT GetCategory(GUID* category) override;

    HRESULT GetMediaType(MediaType* type) override;
    using BaseOutputPin::GetMediaType;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadStartPlay() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

private:
    const VideoStreamInfo m_info;
    std::atomic<bool> m_stopping{false};   // set before the thread is told to stop
    // The streaming thread's own.
    std::unique_ptr<MediaInput> m_input;
    RgbLayout m_layout;
    bool m_discontinuity = true;
    int64_t m_frames = 0;                  // delivered since the start, for a graph without a clock
};

}  // namespace karvo::media
