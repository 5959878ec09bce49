#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/GraphicsTypes.h"

#include <algorithm>
#include <cstdint>

namespace raster {

// All geometry is 64-bit, so coordinates far outside the bitmap never overflow.
using i64 = std::int64_t;
using i128 = __int128;

// A half-open rectangle of pixels.
struct Box {
    i64 L = 0, T = 0, R = 0, B = 0;
    bool Empty() const { return L >= R || T >= B; }
    i64 W() const { return Empty() ? 0 : R - L; }
    i64 H() const { return Empty() ? 0 : B - T; }
};

inline Box Intersect(const Box& A, const Box& B)
{
    return {std::max(A.L, B.L), std::max(A.T, B.T), std::min(A.R, B.R), std::min(A.B, B.B)};
}

inline Box Grow(const Box& A, i64 Before, i64 After)
{
    return {A.L - Before, A.T - Before, A.R + After, A.B + After};
}

// Normalised bounding box of two opposite corners.
inline Box Corners(i64 X1, i64 Y1, i64 X2, i64 Y2)
{
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

inline TRect ToRect(const Box& A)
{
    return Rect(int(A.L), int(A.T), int(A.R), int(A.B));
}

}  // namespace raster
