#pragma once

#include "graphics/TBitmap.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <optional>
#include <random>
#include <vector>

// Small helpers to look at the pixels of a bitmap or a picture.
namespace pixels {

inline void Fill(TBitmap& B, TColor C)
{
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            B.SetPixel(X, Y, C);
}

inline void FillRandom(TBitmap& B, unsigned Seed)
{
    std::mt19937 Gen(Seed);
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            B.SetPixel(X, Y, Gen() & 0xFFFFFF);
}

inline QImage Snapshot(const TBitmap& B)
{
    return B.Image().copy();
}

inline TColor At(const QImage& I, int X, int Y)
{
    const uchar* P = I.constScanLine(Y) + X * 3;
    return TColor(P[0]) | TColor(P[1]) << 8 | TColor(P[2]) << 16;
}

// Bounding box of the pixels for which Pick(X, Y) holds; nullopt when none does.
template <typename F> std::optional<TRect> BoundingBox(const TBitmap& B, F Pick)
{
    std::optional<TRect> Box;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X) {
            if (!Pick(X, Y))
                continue;
            if (!Box)
                Box = Rect(X, Y, X + 1, Y + 1);
            else
                Box = Rect(std::min(Box->Left, X), std::min(Box->Top, Y), std::max(Box->Right, X + 1),
                           std::max(Box->Bottom, Y + 1));
        }
    return Box;
}

// Bounding box of the pixels that differ from Before.
inline std::optional<TRect> Changed(const QImage& Before, const TBitmap& After)
{
    return BoundingBox(After, [&](int X, int Y) { return At(Before, X, Y) != After.Pixel(X, Y); });
}

// Bounding box of the pixels that are not Background.
inline std::optional<TRect> Painted(const TBitmap& B, TColor Background)
{
    return BoundingBox(B, [&](int X, int Y) { return B.Pixel(X, Y) != Background; });
}

inline int Count(const TBitmap& B, TColor C)
{
    int N = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            N += B.Pixel(X, Y) == C;
    return N;
}

}  // namespace pixels

inline std::ostream& operator<<(std::ostream& Os, const TRect& R)
{
    return Os << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

// Largest difference of one channel between two pictures of the same size; -1 when sizes differ.
int MaxChannelDifference(const QImage& A, const QImage& B);
// Pixels of the two pictures as RGB888, compared exactly.
bool SamePixels(const QImage& A, const QImage& B);
// Pixels that differ between two pictures of the same size; -1 when sizes differ.
int DifferentPixels(const QImage& A, const QImage& B);
