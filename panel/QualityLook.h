#pragma once

#include "graphics/TBitmap.h"
#include "panel/ValueQuality.h"

#include <QImage>

// The look of an indicator whose value is not good: its pixels greyed (lightened luminance) and a
// small dark badge with the quality's mark in the top right corner. Grey is never a zone colour,
// so the look cannot be taken for a warning or an alarm.
//
// Area is the indicator's footprint on Picture, already painted; Under is Area as it was before
// the indicator painted (Area's size). With OwnPixelsOnly (a transparent indicator) only the
// pixels the indicator changed are greyed; otherwise the whole footprint. Good draws nothing.
void PaintQualityLook(TBitmap& Picture, const TRect& Area, const QImage& Under, bool OwnPixelsOnly,
                      TValueQuality Quality);

// The grey a pixel of this colour becomes (R = G = B).
int QualityGrey(int Red, int Green, int Blue);
