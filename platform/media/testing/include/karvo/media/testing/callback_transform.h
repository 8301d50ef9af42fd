// An in-place transform that calls a function with each RGB frame: stands in for the
// lyric filter in tests and benchmarks.
#pragma once

#include <functional>

#include "karvo/media/frame_view.h"
#include "karvo/media/transform_in_place.h"

namespace karvo::media::testing {

class CallbackTransform final : public TransformInPlaceFilter {
public:
    using Callback = std::function<void(const FrameView& frame, REFERENCE_TIME start)>;
    explicit CallbackTransform(Callback callback);
    // A new filter with one reference.
    static CallbackTransform* Create(Callback callback);

    HRESULT CheckInputType(const MediaType* type) override;
    HRESULT Transform(IMediaSample* sample) override;

private:
    const Callback m_callback;
};

}  // namespace karvo::media::testing
