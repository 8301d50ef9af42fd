// The slide transitions: each draws part of the next photo into the work picture, over
// what the previous frame left there, for a progress p from 0 to 1. Pictures are the
// frames' bytes in memory order; rectangles are given top-down and mirrored for
// bottom-up rows, never drawn through a flipping transform.
#pragma once

#include <QImage>
#include <vector>

#include "karvo/media/media_type.h"

// header: the connection's bitmap header (width, height and row order of both pictures).
using SlideTransition = void (*)(const karvo::media::BitmapInfoHeader& header, QImage& work, const QImage& next,
                                 float progress);

void SlideFromLeft(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void SlideFromRight(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void SlideFromTop(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void SlideFromBottom(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void WipeFromLeft(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void WipeFromRight(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void WipeFromTop(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void WipeFromBottom(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BoxFromBottomLeft(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BoxFromBottomRight(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BoxFromTopLeft(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BoxFromCentre(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BandFromCentreVertical(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BandFromCentreHorizontal(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BlindsVertical(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BlindsHorizontal(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void FadeIn(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void BoxIn(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void CircleOut(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);
void CircleIn(const karvo::media::BitmapInfoHeader&, QImage&, const QImage&, float);

// The 28 entries the slide show walks, one per photo step.
std::vector<SlideTransition> SlideTransitionTable();
