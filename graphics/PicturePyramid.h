#pragma once

#include "graphics/GraphicsTypes.h"

#include <QImage>
#include <vector>

// Reduced copies of a picture for drawing it zoomed out: each level half the size of the one
// before (rounded up), every pixel the rounded mean of the two-by-two block it covers (of the
// one, two or four pixels at a right or bottom edge). Kept current rectangle by rectangle, so
// no frame ever has to reduce the whole picture; whole integers throughout, so an update gives
// the same bytes as a rebuild.
class TPicturePyramid {
public:
    // Down to 1/32, the smallest zoom a view shows.
    static constexpr int MaxLevels = 5;

    // Drops every level: the next Rebuild starts from nothing.
    void Clear();
    // Every level anew from Source (Format_RGB888), as far as either side stays above 1 pixel.
    void Rebuild(const QImage& Source);
    // The levels where the rectangle R of Source changed. Source must have the size of the last
    // rebuild; R is clipped to it.
    void Update(const QImage& Source, const TRect& R);

    // Levels held: 0 when cleared or the picture is too small to reduce.
    int Levels() const { return int(FLevels.size()); }
    // Level N (1 .. Levels()) is reduced N times: 1/2, 1/4, ...
    const QImage& Level(int N) const { return FLevels[size_t(N - 1)]; }
    // The size of the picture the levels were made from.
    QSize SourceSize() const { return FSourceSize; }

private:
    std::vector<QImage> FLevels;
    QSize FSourceSize;
};
