#pragma once

#include "history/HistoryRows.h"

#include <vector>

// One pixel column of a trend: the least and greatest value of the time it covers, and whether
// the quality was not good for some of it (no line is drawn into or out of such a column).
struct TTrendPixel {
    bool Has = false;
    double Min = 0;
    double Max = 0;
    bool Gap = false;
    bool operator==(const TTrendPixel&) const = default;
};

// A trend over [FromMs, ToMs) folded into Width pixel columns: each column takes the exact min and
// max of every store column that starts within it, so a spike is never lost, whatever the range.
// A column any gap touches is marked. Width 0 or an empty range: none.
std::vector<TTrendPixel> ReduceTrend(const TTrend& Trend, qint64 FromMs, qint64 ToMs, int Width);
