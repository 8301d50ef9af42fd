// Finding the seeking of the stream that feeds a pin.
#pragma once

#include "karvo/media/interfaces.h"

namespace karvo::media {

// The IMediaSeeking (with a reference) of the output pin upstream of inputPin that
// answers it, following connections through filters that do not; null when none does.
IMediaSeeking* FindUpstreamSeeking(IPin* inputPin);

}  // namespace karvo::media
