#include "graphics/Dilation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace raster {

namespace {

// The result's box: where the pen can reach from the path, on the bitmap.
Box OutArea(const Mask& Path, const PenShape& S, const Box& Bitmap)
{
    return Intersect(Grow(Path.Area, S.Before, S.After), Bitmap);
}

}  // namespace

Mask Dilate(const Mask& Path, const PenShape& S, const Box& Bitmap)
{
    const Box& P = Path.Area;
    const Box Out = OutArea(Path, S, Bitmap);
    if (Out.Empty() || P.Empty())
        return Mask(Out);
    // A one-pixel pen covers just the path: the rows are copied over.
    if (S.Before == 0 && S.After == 0) {
        Mask Result(Out);
        for (i64 Y = Out.T; Y < Out.B; ++Y)
            std::memcpy(Result.Row(Y), Path.Row(Y) + (Out.L - P.L), size_t(Out.W()));
        return Result;
    }
    // An outline is a thin path in a large box: stamping the pen's square on each of its pixels
    // costs far less than the two sweeps over the whole box.
    const i64 Side = S.Before + S.After + 1;
    i64 PathPixels = 0;
    for (const std::uint8_t B : Path.Bits)
        PathPixels += B;
    if (PathPixels * Side * Side < P.W() * P.H())
        return DilateByStamps(Path, S, Bitmap);
    return DilateBySweeps(Path, S, Bitmap);
}

Mask DilateByStamps(const Mask& Path, const PenShape& S, const Box& Bitmap)
{
    const Box& P = Path.Area;
    const Box Out = OutArea(Path, S, Bitmap);
    Mask Result(Out);
    if (Out.Empty() || P.Empty())
        return Result;
    for (i64 Y = P.T; Y < P.B; ++Y) {
        const std::uint8_t* Src = Path.Row(Y);
        const i64 Y0 = std::max(Y - S.Before, Out.T), Y1 = std::min(Y + S.After, Out.B - 1);
        for (i64 I = 0; I < P.W(); ++I) {
            if (!Src[I])
                continue;
            const i64 X = P.L + I;
            const i64 X0 = std::max(X - S.Before, Out.L), X1 = std::min(X + S.After, Out.R - 1);
            if (X0 > X1)
                continue;
            for (i64 Q = Y0; Q <= Y1; ++Q)
                std::memset(Result.Row(Q) + (X0 - Out.L), 1, size_t(X1 - X0 + 1));
        }
    }
    return Result;
}

Mask DilateBySweeps(const Mask& Path, const PenShape& S, const Box& Bitmap)
{
    const Box& P = Path.Area;
    const Box Out = OutArea(Path, S, Bitmap);
    Mask Result(Out);
    if (Out.Empty() || P.Empty())
        return Result;
    // Rows first: a pixel q of a row is set when the path has a pixel in [q - After, q + Before].
    Mask Wide(Box{Out.L, P.T, Out.R, P.B});
    std::vector<int> Prefix(size_t(P.W() + 1));
    for (i64 Y = P.T; Y < P.B; ++Y) {
        const std::uint8_t* Src = Path.Row(Y);
        Prefix[0] = 0;
        for (i64 I = 0; I < P.W(); ++I)
            Prefix[size_t(I + 1)] = Prefix[size_t(I)] + Src[I];
        if (Prefix[size_t(P.W())] == 0)
            continue;
        std::uint8_t* Dst = Wide.Row(Y);
        for (i64 Q = Out.L; Q < Out.R; ++Q) {
            const i64 A = std::max(Q - S.After, P.L), Z = std::min(Q + S.Before, P.R - 1);
            if (A <= Z && Prefix[size_t(Z + 1 - P.L)] != Prefix[size_t(A - P.L)])
                Dst[Q - Out.L] = 1;
        }
    }
    // Then columns, with a running count over the window of rows [y - After, y + Before].
    std::vector<int> Count(size_t(Out.W()), 0);
    auto Add = [&](i64 Y, int Sign) {
        if (Y < P.T || Y >= P.B)
            return;
        const std::uint8_t* Src = Wide.Row(Y);
        for (i64 I = 0; I < Out.W(); ++I)
            Count[size_t(I)] += Sign * Src[I];
    };
    for (i64 Y = Out.T - S.After; Y < Out.T + S.Before; ++Y)
        Add(Y, +1);
    for (i64 Y = Out.T; Y < Out.B; ++Y) {
        Add(Y + S.Before, +1);
        std::uint8_t* Dst = Result.Row(Y);
        for (i64 I = 0; I < Out.W(); ++I)
            Dst[I] = Count[size_t(I)] != 0;
        Add(Y - S.After, -1);
    }
    return Result;
}

}  // namespace raster
