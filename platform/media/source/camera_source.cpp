/*
 * Turns a capture device, or a generated test pattern, into a live source of 24-bit RGB pictures.
 * Open finds a device format that works, selects the video stream and hands the input to the
 * capture pin. The pin offers one media type, sizes its buffers for it, and on its streaming
 * thread decodes each frame directly into the sample's memory. Inactive signals a waiting fill
 * through m_stopping, which Active clears for the next run.
 */
#include "source/camera_source.h"

#include <algorithm>
#include <thread>

namespace karvo::media {

namespace {

// How a fake camera makes its picture: a moving test pattern paced to real time.
constexpr const char* kFakeCameraGraph = "testsrc2=size=640x480:rate=20,realtime";
// A device with no frame yet is asked again after this.
constexpr auto kCameraPollInterval = std::chrono::milliseconds(5);
constexpr long kCameraBuffers = 3;

HRESULT OpenCameraInput(const CaptureDevice& device, std::unique_ptr<MediaInput>* input) {
    if (device.fake) return MediaInput::OpenDevice("lavfi", kFakeCameraGraph, {}, input);
    const InputOptions attempts[] = {
        {{"input_format", "mjpeg"}, {"video_size", "640x480"}, {"framerate", "20"}},
        {{"input_format", "yuyv422"}, {"video_size", "640x480"}, {"framerate", "20"}},
        {},   // whatever the device gives
    };
    HRESULT hr = MEDIA_E_CANNOT_CONNECT;
    // The formats are tried in order and the first that opens wins; if all fail, the caller gets
    // the error of the last, least demanding attempt.
    for (const InputOptions& options : attempts) {
        hr = MediaInput::OpenDevice("video4linux2", device.path, options, input);
        if (SUCCEEDED(hr)) return hr;
    }
    return hr;
}

}  // namespace

CameraSource::CameraSource(const std::wstring& name) : SourceFilter(name.c_str(), nullptr, CLSID_CameraSource) {}

HRESULT CameraSource::Open(const CaptureDevice& device, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    std::unique_ptr<MediaInput> input;
    HRESULT hr = OpenCameraInput(device, &input);
    if (FAILED(hr)) return MEDIA_E_CANNOT_CONNECT;
    // The stream must be selected before the pin is made, as the pin's constructor dereferences
    // the input's video description.
    hr = input->Select(StreamKind::Video);
    if (FAILED(hr)) return MEDIA_E_CANNOT_CONNECT;
    auto* source = new CameraSource(device.name);
    // This reference is the one the caller receives and has to release.
    source->NonDelegatingAddRef();
    new CameraCapturePin(source, std::move(input));
    *filter = source;
    return S_OK;
}

// m_info must be copied before input is moved from. The order in which the class declares the two
// members decides that, not the order of this list.
CameraCapturePin::CameraCapturePin(CameraSource* filter, std::unique_ptr<MediaInput> input)
    : SourceStreamPin(L"Capture", filter, nullptr), m_info(*input->Video()), m_input(std::move(input)) {}

HRESULT CameraCapturePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IPinCategory) return kvcom::GetInterface(static_cast<IPinCategory*>(this), object);
    return SourceStreamPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CameraCapturePin::GetCategory(GUID* category) {
    if (!category) return E_POINTER;
    *category = PIN_CATEGORY_CAPTURE;
    return S_OK;
}

HRESULT CameraCapturePin::GetMediaType(MediaType* type) {
    if (!type) return E_POINTER;
    *type = MakeRgbVideoType(m_info.width, m_info.height, 24, m_info.frameDuration);
    return S_OK;
}

HRESULT CameraCapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
    if (!layout) return E_FAIL;
    // Each buffer holds one whole picture: 640 x 480 at 3 bytes a pixel is 921600 bytes.
    return SetBufferSizes(allocator, request, kCameraBuffers, static_cast<long>(layout->imageSize));
}

HRESULT CameraCapturePin::Active() {
    // Cleared before the base class activates the pin; left over from the last stop, the flag
    // would end the first fill at once.
    m_stopping = false;
    return SourceStreamPin::Active();
}

HRESULT CameraCapturePin::Inactive() {
    // A fill waiting for the device gives up, so the stop does not wait for a frame.
    m_stopping = true;
    return SourceStreamPin::Inactive();
}

HRESULT CameraCapturePin::OnThreadCreate() {
    std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
    if (!layout) return E_UNEXPECTED;
    m_layout = *layout;
    return S_OK;
}

HRESULT CameraCapturePin::OnThreadStartPlay() {
    m_discontinuity = true;
    m_frames = 0;
    // A live source has no known end, so the segment runs from 0 to the largest time at normal
    // speed.
    return DeliverNewSegment(0, kMaxTime, 1.0);
}

HRESULT CameraCapturePin::FillBuffer(IMediaSample* sample) {
    uint8_t* bits = nullptr;
    sample->GetPointer(&bits);
    // The frame is a view of the sample's own buffer, checked against its full size, so ReadVideo
    // needs no copy afterwards.
    std::optional<FrameView> frame = FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), m_layout);
    if (!frame) return E_UNEXPECTED;
    for (;;) {
        if (m_stopping) return S_FALSE;
        DecodedTimes decoded;
        HRESULT hr = m_input->ReadVideo(*frame, &decoded);
        // Tested before the general check below, which would take "no frame yet" for the end of
        // the stream.
        if (hr == kInputNotReady) {
            std::this_thread::sleep_for(kCameraPollInterval);
            continue;
        }
        if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;   // the device went away
        // Live: frames while paused are read (so none wait in the device) and dropped.
        if (m_filter->State() != State_Running) continue;
        // Without a clock the times come from the count of delivered frames: at 20 frames a second
        // frame 40 starts at 40 x 500000 = 2 s.
        REFERENCE_TIME start = m_frames * m_info.frameDuration;
        // With a clock, a frame starts at the time since the run began; one read before the start
        // time would be negative and is set to 0.
        if (m_filter->HasClock()) start = std::max<REFERENCE_TIME>(0, m_filter->ClockTime() - m_filter->StartTime());
        REFERENCE_TIME stop = start + m_info.frameDuration;
        sample->SetTime(&start, &stop);
        sample->SetActualDataLength(static_cast<long>(m_layout.imageSize));
        sample->SetSyncPoint(TRUE);
        sample->SetDiscontinuity(m_discontinuity ? TRUE : FALSE);
        // Cleared only once a sample carries the mark, so frames dropped while paused do not use
        // it up.
        m_discontinuity = false;
        ++m_frames;
        return S_OK;
    }
}

}  // namespace karvo::media
