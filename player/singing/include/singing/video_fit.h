// Where a graph's video goes inside its host's client area, by fit mode.
#pragma once

#include "karvo/media/graph_host.h"

// Fit modes.
inline constexpr int kFitVideoFill = 3;             // the whole client area
inline constexpr int kFitVideoKeepProportions = 4;  // as large as fits, centred
// Any other mode places the video in an empty rectangle.

// The video rectangle for a video of the native size in the client rectangle. A video
// without a size (0 x 0 before it connected) gets the empty rectangle.
RECT FitVideoRect(const RECT& client, SIZE video, int fitMode);

// Places the video: through the presenter when there is one, else the picture through the
// basic video and the video window over the client rectangle; nothing without either.
void FitGraphVideo(const RECT& client, int fitMode, IVideoPresenter* presenter, IBasicVideo* basicVideo,
                   IVideoWindow* videoWindow);
