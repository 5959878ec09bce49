#pragma once

#include "graphics/GraphicsTypes.h"

#include <QString>
#include <cstdint>

// R + 256·G + 65536·B.
constexpr TColor RGBColor(std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16);
}

// Nearest integer, an exact half to the even neighbour; saturates at the int64 limits
// (a NaN gives 0).
std::int64_t Round(long double X);

// Round, saturated to the 32-bit range.
std::int32_t Round32(long double X);

// Sine and cosine from one joint evaluation.
void SinCos(long double Angle, long double& Sin, long double& Cos);

// The extended-precision constants the indicators compute with.
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;
// Rounded from the exact numbers, not computed from Pi: the dial's dot count depends on it.
inline constexpr long double PiDiv20 = 0.157079632679489661923132169163975144L;
inline constexpr long double ThreePiDiv2 = 4.712388980384689857693965074919254326L;

// Like printf's "%W.Df" (right-aligned in at least Width characters, Decimals decimals), with the
// decimal separator of the user's locale (QLocale()).
QString FormatFloat(long double Value, int Width, int Decimals);
