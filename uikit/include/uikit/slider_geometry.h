// Where a bitmap slider's thumb stands: the linear mapping between its range and the pixel
// of the thumb's centre inside the channel (less its margins and half a thumb at each
// end), along one axis. A range without width or a channel shorter than the thumb maps
// everything to the channel's start and the minimum.
#pragma once

struct SliderGeometry {
    int minimum = 0;
    int maximum = 100;
    int clientStart = 0;   // client left (top for a vertical slider)
    int clientEnd = 0;     // client right (bottom)
    int marginStart = 0;   // left (top) margin
    int marginEnd = 0;     // right (bottom) margin
    int thumbLength = 0;   // thumb width (height)

    // The thumb centre's travel: client end - end margin - client start - start margin - thumb.
    int Track() const;
    // start margin + trunc(track x (position - minimum) / (maximum - minimum)) + thumb / 2.
    int PosToPixel(int position) const;
    // trunc((pixel - thumb / 2 - start margin) / track x (maximum - minimum) + minimum).
    int PixelToPos(int pixel) const;
    // A dragged thumb centre held inside the channel.
    int HoldInChannel(int pixel) const;
    // The position limited to the maximum, then to the minimum.
    int Clamp(int position) const;
};
