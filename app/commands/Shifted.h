#pragma once

#include <algorithm>
#include <climits>

// A coordinate moved By pixels, held within int rather than wrapped.
inline int Shifted(int Value, long long By)
{
    return int(std::clamp<long long>(Value + By, INT_MIN, INT_MAX));
}
