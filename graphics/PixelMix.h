#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/GraphicsTypes.h"

#include <cstdint>

namespace raster {

// Puts Color on one pixel of a 24-bit line by the pen's mode.
inline __attribute__((always_inline)) void Mix(std::uint8_t* P, TColor Color, TPenMode Mode)
{
    const std::uint8_t C[3] = {std::uint8_t(Color), std::uint8_t(Color >> 8), std::uint8_t(Color >> 16)};
    if (Mode == pmNotXor) {
        for (int I = 0; I < 3; ++I)
            P[I] = std::uint8_t(~(C[I] ^ P[I]));
    } else {
        P[0] = C[0];
        P[1] = C[1];
        P[2] = C[2];
    }
}

}  // namespace raster
