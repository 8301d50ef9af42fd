// The slide show filter: its pin and its property interface.
#include "slide_show_filter.h"

#include "photo_slider_pin.h"

// Builds the source around a single pin and forwards the three property calls to it, so no slide
// setting is kept here.
CSlideShowFilter::CSlideShowFilter(IUnknown* outer, HRESULT* hr)
    : SourceFilter(L"Karvona Slide Show Filter", outer, CLSID_SlideShowFilter) {
    m_pin = new CPhotoSliderPin(this, hr);
}

CSlideShowFilter::~CSlideShowFilter() = default;

HRESULT CSlideShowFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
    // Answered before the base, which gets every other identifier.
    if (iid == IID_ISlideShowFilter) return kvcom::GetInterface(static_cast<ISlideShowFilter*>(this), object);
    return SourceFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CSlideShowFilter::EnableTransitions(int on) {
    if (m_pin) m_pin->EnableTransitions(on);
    return S_OK;
}

HRESULT CSlideShowFilter::SetSlideOption(int option) {
    if (m_pin) m_pin->SetSlideOption(option);
    return S_OK;
}

HRESULT CSlideShowFilter::SetPhotos(int count, void** photos) {
    if (m_pin) m_pin->SetPhotos(count, photos);
    // S_OK says only that the call was passed on, not that the pin took the photos.
    return S_OK;
}
