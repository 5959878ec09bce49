#pragma once

#include <cstddef>
#include <cstring>
#include <limits>

// The bytes of a long double that hold its value: the x87 format keeps 80 bits in 12 or 16
// bytes, and what the padding holds is nobody's business; the other formats fill theirs.
inline constexpr std::size_t LongDoubleValueBytes =
    std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

// Whether two long doubles are the same bits, which == does not say: -0 and 0 are equal to it
// but print differently, and a NaN is never equal to itself.
inline bool SameBits(long double A, long double B)
{
    return std::memcmp(&A, &B, LongDoubleValueBytes) == 0;
}
