// The slide show's output pin: an endless 640 x 480 RGB24 video at 20 frames a second.
// Each photo lasts 80 frames; with transitions on, its step carries the picture over to
// the next photo with the step's transition. Seekable; a seek restarts the stream.
#pragma once

#include <QImage>
#include <vector>

#include "karvo/media/source_filter.h"
#include "karvo/media/source_seeking.h"
#include "slide_transitions.h"

class CPhotoSliderPin final : public karvo::media::SourceStreamPin, public karvo::media::SourceSeeking {
public:
    static constexpr REFERENCE_TIME kFrameDuration = 500000;   // 100 ns: 20 frames a second
    static constexpr int64_t kFramesPerPhoto = 80;

    CPhotoSliderPin(karvo::media::SourceFilter* filter, HRESULT* hr);
    ~CPhotoSliderPin() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The one type: a 1128-byte VIDEOINFO of 640 x 480, 24 bits, bottom-up.
    HRESULT GetMediaType(karvo::media::MediaType* type) override;
    using SourceStreamPin::GetMediaType;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadStartPlay() override;
    HRESULT SetRate(double rate) override;

    // The property interface's settings, between samples.
    void EnableTransitions(int on);
    void SetSlideOption(int option);
    void SetPhotos(int count, void** photos);

protected:
    HRESULT ChangeStart() override;
    HRESULT ChangeStop() override;
    HRESULT ChangeRate() override { return S_OK; }

private:
    const QImage& PictureOf(int64_t index);
    void CopyPhoto(int64_t index, uint8_t* target, size_t size) const;

    karvo::media::CritSec m_pinLock;   // also the seeking lock
    // Everything below is guarded by m_pinLock.
    int m_transitionsOn = 0;
    int m_slideOption = 3;
    int m_photoCount = 0;
    void** m_photos = nullptr;              // lent by the host with the pictures it points to
    std::vector<QImage> m_pictureCache;     // views over the photos, made on first use
    std::vector<uint8_t> m_workBuffer;
    QImage m_workPicture;                   // a view over m_workBuffer in memory order
    karvo::media::BitmapInfoHeader m_workHeader;   // the connection's, as the transitions read it
    float m_progress = 0;
    int64_t m_photoIndex = 0;
    int64_t m_frameNumber = 0;              // the next sample's
    const std::vector<SlideTransition> m_transitions;
    int m_transitionIndex = 0;
    REFERENCE_TIME m_seekPosition = 0;
    bool m_discontinuity = false;
    bool m_restart = false;
};
