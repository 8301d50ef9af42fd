// The slide show's output pin: type, buffers, the frames and seeking.
#include "photo_slider_pin.h"

#include <cstring>

#include "karvo/filters/slide_show.h"

using karvo::media::AutoLock;
using karvo::media::MediaType;
using karvo::media::VideoInfoHeader;

namespace {

// Progress moves in steps of 1/80 = 0.0125, so only the exact 0 that starts a step falls at or
// below this bound.
constexpr float kFirstFrameOfStep = 0.0001f;

// The pin's one type, complete, as the connection carries it.
MediaType SlideVideoType() {
    MediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = true;
    type.bTemporalCompression = false;
    type.lSampleSize = kSlidePhotoBytes;
    type.AllocFormat(karvo::media::kVideoInfoSize);
    VideoInfoHeader header;
    header.AvgTimePerFrame = CPhotoSliderPin::kFrameDuration;
    header.bmiHeader.biSize = 40;
    header.bmiHeader.biWidth = kSlidePhotoWidth;
    // A positive height means rows stored bottom-up, which is how the photo bytes are passed on.
    header.bmiHeader.biHeight = kSlidePhotoHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = karvo::media::BI_RGB;
    header.bmiHeader.biSizeImage = kSlidePhotoBytes;
    type.SetVideoInfo(header);
    return type;
}

// Wraps the bytes without copying, so they must outlive the picture. Rows are taken in memory
// order, so bottom-up data appears upside down to QImage, alike for both pictures of a transition.
QImage MemoryView(uint8_t* bits) {
    return QImage(bits, kSlidePhotoWidth, kSlidePhotoHeight, kSlidePhotoWidth * 3, QImage::Format_BGR888);
}

}  // namespace

CPhotoSliderPin::CPhotoSliderPin(karvo::media::SourceFilter* filter, HRESULT* hr)
    : SourceStreamPin(L"Out Pin", filter, hr), SourceSeeking(&m_pinLock), m_transitions(SlideTransitionTable()) {}

CPhotoSliderPin::~CPhotoSliderPin() = default;

HRESULT CPhotoSliderPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking) return kvcom::GetInterface(static_cast<IMediaSeeking*>(this), object);
    return SourceStreamPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CPhotoSliderPin::GetMediaType(MediaType* type) {
    if (!type) return E_POINTER;
    AutoLock lock(*m_lock);
    *type = SlideVideoType();
    return S_OK;
}

// Asks for two buffers when the downstream side named no count, each one full frame: 640 x 480 x 3
// = 921600 bytes. An allocator that settles for smaller buffers is refused.
HRESULT CPhotoSliderPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    if (!allocator || !request) return E_POINTER;
    AutoLock lock(*m_lock);
    const std::optional<VideoInfoHeader> header = CurrentMediaType().VideoInfo();
    if (!header) return E_FAIL;
    if (request->cBuffers == 0) request->cBuffers = 2;
    request->cbBuffer = static_cast<long>(header->bmiHeader.biSizeImage);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CPhotoSliderPin::OnThreadCreate() {
    AutoLock lock(m_pinLock);
    m_photoIndex = 0;
    m_frameNumber = 0;
    return S_OK;
}

HRESULT CPhotoSliderPin::OnThreadStartPlay() {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    double rate = 1.0;
    {
        // The values are copied under the lock and delivered after it is released, so the
        // downstream call does not run with m_pinLock held.
        AutoLock lock(m_pinLock);
        m_discontinuity = true;
        start = m_rtStart;
        stop = m_rtStop;
        rate = m_dRateSeeking;
    }
    return DeliverNewSegment(start, stop, rate);
}

// Makes the view on first use and keeps it until SetPhotos clears the cache. A null photo yields a
// null picture and is looked up again next time.
const QImage& CPhotoSliderPin::PictureOf(int64_t index) {
    QImage& picture = m_pictureCache[static_cast<size_t>(index)];
    if (picture.isNull() && m_photos[index]) picture = MemoryView(static_cast<uint8_t*>(m_photos[index]));
    return picture;
}

// A photo the host lent as null shows as black rather than taking the process down.
void CPhotoSliderPin::CopyPhoto(int64_t index, uint8_t* target, size_t size) const {
    const void* photo = m_photos[index];
    if (photo)
        std::memcpy(target, photo, size);
    else
        std::memset(target, 0, size);
}

HRESULT CPhotoSliderPin::FillBuffer(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    AutoLock lock(m_pinLock);
    uint8_t* bits = nullptr;
    if (FAILED(sample->GetPointer(&bits)) || !bits || sample->GetSize() < kSlidePhotoBytes) return E_FAIL;
    const size_t size = kSlidePhotoBytes;
    // Sized once and never resized, because m_workPicture points into this buffer.
    if (m_workBuffer.empty()) {
        m_workBuffer.resize(static_cast<size_t>(sample->GetSize()));
        m_workPicture = MemoryView(m_workBuffer.data());
        m_workHeader = CurrentMediaType().VideoInfo().value_or(VideoInfoHeader{}).bmiHeader;
    }

    // Times count from the seek start. After a seek to 5 s, frame 100 gets time 0; a seek to 5.03
    // s also picks frame 100, which then starts at -30 ms.
    REFERENCE_TIME start = m_frameNumber * kFrameDuration - m_rtStart;
    REFERENCE_TIME stop = start + kFrameDuration;
    // Frame 200 is in step 2 with progress 40 / 80 = 0.5. The step picks both the photo and the
    // transition, each wrapping at its own count.
    const int64_t step = m_frameNumber / kFramesPerPhoto;
    m_progress = static_cast<float>(m_frameNumber % kFramesPerPhoto) / static_cast<float>(kFramesPerPhoto);
    m_transitionIndex = static_cast<int>(step % static_cast<int64_t>(m_transitions.size()));

    if (m_photoCount == 0) {
        // No photos were accepted: black frames keep the graph going.
        std::memset(bits, 0, size);
    } else {
        m_photoIndex = step % m_photoCount;
        if (!m_transitionsOn) {
            CopyPhoto(m_photoIndex, bits, size);
        } else {
            const QImage& next = PictureOf((m_photoIndex + 1) % m_photoCount);
            // The work picture carries over from frame to frame and the transition draws onto it.
            // It is therefore reset to the whole current photo at the start of a step, and after a
            // seek that may land in the middle of one.
            if (m_progress <= kFirstFrameOfStep || m_restart) {
                CopyPhoto(m_photoIndex, m_workBuffer.data(), size);
                m_restart = false;
            } else {
                m_transitions[static_cast<size_t>(m_transitionIndex)](m_workHeader, m_workPicture, next, m_progress);
            }
            std::memcpy(bits, m_workBuffer.data(), size);
        }
    }

    sample->SetActualDataLength(static_cast<long>(size));
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    if (m_discontinuity) {
        sample->SetDiscontinuity(TRUE);
        m_discontinuity = false;
    }
    ++m_frameNumber;
    return S_OK;
}

void CPhotoSliderPin::EnableTransitions(int on) {
    AutoLock lock(m_pinLock);
    m_transitionsOn = on;
}

void CPhotoSliderPin::SetSlideOption(int option) {
    AutoLock lock(m_pinLock);
    m_slideOption = option;
}

// Null or a count of 2 or less leaves the earlier photos in place. Only the pointer is stored, so
// the host's array and pictures must stay valid while frames are made. The cached views are
// dropped because they point at the previous photos.
void CPhotoSliderPin::SetPhotos(int count, void** photos) {
    if (!photos || count <= 2) return;
    AutoLock lock(m_pinLock);
    m_photoCount = count;
    m_photos = photos;
    m_pictureCache.assign(static_cast<size_t>(count), QImage());
}

// ChangeRate does nothing, so the restart happens here, and only for a rate the base accepts.
// OnThreadStartPlay reads the rate for the new segment.
HRESULT CPhotoSliderPin::SetRate(double rate) {
    const HRESULT hr = SourceSeeking::SetRate(rate);
    if (FAILED(hr)) return hr;
    RestartStream();
    return S_OK;
}

HRESULT CPhotoSliderPin::ChangeStart() {
    {
        AutoLock lock(m_pinLock);
        m_seekPosition = m_rtStart;
        // Division rounds down to the frame that contains the start.
        m_frameNumber = m_rtStart / kFrameDuration;
        m_restart = true;
    }
    // Called with the lock released, since the streaming thread needs m_pinLock to finish a
    // FillBuffer in progress.
    RestartStream();
    return S_OK;
}

HRESULT CPhotoSliderPin::ChangeStop() {
    bool restart = false;
    {
        AutoLock lock(m_pinLock);
        // m_seekPosition is the start set by the last seek, or 0 before one; a stop beyond it
        // leaves the stream running.
        restart = m_rtStop <= m_seekPosition;
    }
    if (restart) RestartStream();
    return S_OK;
}
