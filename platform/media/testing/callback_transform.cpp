/*
 * Lends the pixels and start time of each RGB sample to a callback as it passes through the graph;
 * the view covers the sample's own bytes, so whatever the callback draws travels on downstream.
 */
#include "karvo/media/testing/callback_transform.h"

namespace karvo::media::testing {

namespace {
const CLSID kCallbackTransformClass = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-0000000000F1");
}  // namespace

CallbackTransform::CallbackTransform(Callback callback)
    : TransformInPlaceFilter(L"Callback Transform", nullptr, kCallbackTransformClass), m_callback(std::move(callback)) {}

CallbackTransform* CallbackTransform::Create(Callback callback) {
    auto* filter = new CallbackTransform(std::move(callback));
    // This reference belongs to the caller, who must release it.
    filter->NonDelegatingAddRef();
    return filter;
}

HRESULT CallbackTransform::CheckInputType(const MediaType* type) {
    if (!type) return E_POINTER;
    return RgbLayoutOf(*type) ? S_OK : E_INVALIDARG;
}

HRESULT CallbackTransform::Transform(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    // Looked up for each sample, so the view follows the pin's current type.
    std::optional<RgbLayout> layout = RgbLayoutOf(InputPin()->CurrentMediaType());
    uint8_t* bits = nullptr;
    sample->GetPointer(&bits);
    std::optional<FrameView> frame =
        layout ? FrameView::Of(bits, static_cast<size_t>(sample->GetActualDataLength()), *layout) : std::nullopt;
    // A sample that carries no time reaches the callback with start 0.
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    // A sample that yields no view skips the callback but still passes on.
    if (frame && m_callback) m_callback(*frame, start);
    return S_OK;
}

}  // namespace karvo::media::testing
