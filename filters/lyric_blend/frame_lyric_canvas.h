// Where the lyric filter's renderers draw: straight into the video frame, blending the
// premultiplied bands over its rows (mirrored for bottom-up frames by the frame view).
#pragma once

#include "karvo/lyric/raner_lyric.h"
#include "karvo/media/frame_view.h"

class FrameLyricCanvas final : public LyricCanvas {
public:
    explicit FrameLyricCanvas(const karvo::media::FrameView& frame) : m_frame(frame) {}

    void DrawBand(kvgdi::Bitmap& bands, const kvgdi::Rect& source, int x, int y) override {
        karvo::media::BlendPremultiplied(m_frame, QPoint(x, y), bands.GetQImage(),
                                         QRect(source.X, source.Y, source.Width, source.Height));
    }

    // Frames are never cleared to black; a video frame has no line of its own to blank.
    void ClearRect(const kvgdi::Rect&) override {}

private:
    const karvo::media::FrameView& m_frame;
};
