#include "trend/TrendReduce.h"

#include <algorithm>

namespace {

// The pixel column a time falls in; times outside [From, To) fall outside [0, Width).
qint64 PixelOf(qint64 T, qint64 FromMs, qint64 ToMs, int Width)
{
    const long double Part = (long double)(T - FromMs) / (long double)(ToMs - FromMs);
    const long double X = Part * Width;
    return X < 0 ? -1 : qint64(X);
}

}  // namespace

std::vector<TTrendPixel> ReduceTrend(const TTrend& Trend, qint64 FromMs, qint64 ToMs, int Width)
{
    if (Width <= 0 || ToMs <= FromMs)
        return {};
    std::vector<TTrendPixel> Pixels(static_cast<std::size_t>(Width));
    for (const TTrendColumn& C : Trend.Columns) {
        const qint64 X = PixelOf(C.FromMs, FromMs, ToMs, Width);
        if (X < 0 || X >= Width || C.Count <= 0)
            continue;
        TTrendPixel& P = Pixels[std::size_t(X)];
        P.Min = P.Has ? std::min(P.Min, C.Min) : C.Min;
        P.Max = P.Has ? std::max(P.Max, C.Max) : C.Max;
        P.Has = true;
    }
    for (const TTrendGap& G : Trend.Gaps) {
        if (G.ToMs <= FromMs || G.FromMs >= ToMs)
            continue;
        const qint64 First = std::max<qint64>(0, PixelOf(std::max(G.FromMs, FromMs), FromMs, ToMs, Width));
        // The gap's end is the first good value: the column it falls in is touched only when the
        // gap reaches into it.
        const qint64 Last = std::min<qint64>(Width - 1, PixelOf(std::min(G.ToMs, ToMs) - 1, FromMs, ToMs, Width));
        for (qint64 X = First; X <= Last; ++X)
            Pixels[std::size_t(X)].Gap = true;
    }
    return Pixels;
}
