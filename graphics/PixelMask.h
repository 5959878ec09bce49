#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/PixelBox.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace raster {

// One byte per pixel over a rectangle, 0 or 1; outside it nothing is set.
struct Mask {
    Box Area;
    std::vector<std::uint8_t> Bits;

    explicit Mask(const Box& A) : Area(A.Empty() ? Box{} : A), Bits(size_t(Area.W() * Area.H()), 0) {}

    std::uint8_t* Row(i64 Y) { return Bits.data() + (Y - Area.T) * Area.W(); }
    const std::uint8_t* Row(i64 Y) const { return Bits.data() + (Y - Area.T) * Area.W(); }
    void Set(i64 X, i64 Y)
    {
        if (X >= Area.L && X < Area.R && Y >= Area.T && Y < Area.B)
            Bits[size_t((Y - Area.T) * Area.W() + (X - Area.L))] = 1;
    }
    // Inclusive span, clipped.
    void SetSpan(i64 Y, i64 X0, i64 X1)
    {
        if (Y < Area.T || Y >= Area.B)
            return;
        X0 = std::max(X0, Area.L);
        X1 = std::min(X1, Area.R - 1);
        if (X0 <= X1)
            std::memset(Row(Y) + (X0 - Area.L), 1, size_t(X1 - X0 + 1));
    }
};

}  // namespace raster
