#pragma once

#include "graphics/GraphicsTypes.h"

#include <QRect>
#include <QSize>

// The zooms a view shows a picture at, and the mapping between its pixels and the picture's.
inline constexpr double MinZoom = 1.0 / 32;
inline constexpr double MaxZoom = 8;

double ClampZoom(double Zoom);
// The next step of the zoom ladder above Zoom, and the one below it (the limits stay).
double ZoomStepIn(double Zoom);
double ZoomStepOut(double Zoom);
// The largest zoom at which a picture of size Picture fits in Room, within the limits.
double FitZoom(QSize Picture, QSize Room);

// View pixels covered by N picture pixels, the partly covered last one included.
int ScaledExtent(int N, double Zoom);
// The picture coordinate under the view coordinate V.
int PictureCoordinate(double V, double Zoom);
// The view pixels that show anything of the picture rectangle R.
QRect ScreenRectOf(const TRect& R, double Zoom);
// The pyramid level to draw from at Zoom below 1 (the smallest reduction at or above Zoom),
// 0 for the picture itself, never beyond Levels.
int PyramidLevelFor(double Zoom, int Levels);
