#include "pictureview/ZoomMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Steps that land on whole pixels every two or three picture pixels, so the picture keeps an
// even look; 100 % is one of them.
const double ZoomSteps[] = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
                            2.0 / 3,  1.0,      1.5,      2.0,      3.0,     4.0,     6.0,     8.0};
// Zooms this close count as one, so a fitted zoom a hair below a step steps past it.
constexpr double Tolerance = 1e-9;

}  // namespace

double ClampZoom(double Zoom)
{
    if (!std::isfinite(Zoom))
        return 1.0;
    return std::clamp(Zoom, MinZoom, MaxZoom);
}

double ZoomStepIn(double Zoom)
{
    for (const double Step : ZoomSteps)
        if (Step > Zoom * (1 + Tolerance))
            return Step;
    return MaxZoom;
}

double ZoomStepOut(double Zoom)
{
    for (auto Step = std::rbegin(ZoomSteps); Step != std::rend(ZoomSteps); ++Step)
        if (*Step < Zoom * (1 - Tolerance))
            return *Step;
    return MinZoom;
}

double FitZoom(QSize Picture, QSize Room)
{
    if (Picture.isEmpty() || Room.isEmpty())
        return 1.0;
    return ClampZoom(std::min(double(Room.width()) / Picture.width(), double(Room.height()) / Picture.height()));
}

int ScaledExtent(int N, double Zoom)
{
    if (Zoom == 1.0 || N <= 0)
        return std::max(N, 0);
    // A product a rounding error above a whole number is that number.
    return int(std::ceil(N * Zoom - Tolerance));
}

int PictureCoordinate(double V, double Zoom)
{
    return int(std::floor(V / Zoom));
}

QRect ScreenRectOf(const TRect& R, double Zoom)
{
    if (Zoom == 1.0)
        return QRect(R.Left, R.Top, R.Width(), R.Height());
    const int L = int(std::floor(R.Left * Zoom)), T = int(std::floor(R.Top * Zoom));
    const int Rt = int(std::ceil(R.Right * Zoom)), B = int(std::ceil(R.Bottom * Zoom));
    return QRect(L, T, Rt - L, B - T);
}

int PyramidLevelFor(double Zoom, int Levels)
{
    int Level = 0;
    while (Level < Levels && std::ldexp(1.0, -(Level + 1)) >= Zoom * (1 - Tolerance))
        ++Level;
    return Level;
}
