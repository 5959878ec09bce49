/*
 * Compares two QImages for tests: MaxChannelDifference converts both to RGB888 and takes the
 * largest byte gap, SamePixels asks that it be zero, and DifferentPixels counts pixels whose QRgb
 * values differ.
 */
#include "support/Pixels.h"

#include <cstdlib>

int MaxChannelDifference(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return -1;
    const QImage X = A.convertToFormat(QImage::Format_RGB888);
    const QImage Y = B.convertToFormat(QImage::Format_RGB888);
    int Max = 0;
    for (int Row = 0; Row < X.height(); ++Row) {
        const uchar* P = X.constScanLine(Row);
        const uchar* Q = Y.constScanLine(Row);
        // Only Width*3 bytes per row are read, so row padding never counts.
        for (int I = 0; I < X.width() * 3; ++I)
            Max = std::max(Max, std::abs(int(P[I]) - int(Q[I])));
    }
    return Max;
}

bool SamePixels(const QImage& A, const QImage& B)
{
    return MaxChannelDifference(A, B) == 0;
}

int DifferentPixels(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return -1;
    int Count = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            Count += A.pixel(X, Y) != B.pixel(X, Y);
    return Count;
}
