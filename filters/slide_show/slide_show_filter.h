// CSlideShowFilter: a source of one pin that turns the host's photos into an endless
// video with transitions between them.
#pragma once

#include "karvo/filters/slide_show.h"
#include "karvo/media/source_filter.h"

class CPhotoSliderPin;

class CSlideShowFilter final : public karvo::media::SourceFilter, public ISlideShowFilter {
public:
    CSlideShowFilter(IUnknown* outer, HRESULT* hr);
    ~CSlideShowFilter() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // ISlideShowFilter: S_OK always; each takes the pin's lock.
    HRESULT EnableTransitions(int on) override;
    HRESULT SetSlideOption(int option) override;
    HRESULT SetPhotos(int count, void** photos) override;

private:
    CPhotoSliderPin* m_pin = nullptr;   // owned by the source's pin list
};
