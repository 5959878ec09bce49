#include "graphics/PicturePyramid.h"

#include <algorithm>
#include <new>

namespace {

int Half(int N)
{
    return (N + 1) / 2;
}

// The pixels of Dest in [X0, X1) x [Y0, Y1), each from the block of Source it covers.
void Reduce(const QImage& Source, QImage& Dest, int X0, int Y0, int X1, int Y1)
{
    const int SW = Source.width(), SH = Source.height();
    for (int Y = Y0; Y < Y1; ++Y) {
        const uchar* Top = Source.constScanLine(2 * Y);
        const bool TwoRows = 2 * Y + 1 < SH;
        const uchar* Bottom = TwoRows ? Source.constScanLine(2 * Y + 1) : Top;
        uchar* Out = Dest.scanLine(Y) + size_t(X0) * 3;
        // The full blocks first: the one loop that runs over nearly every pixel.
        const int FullEnd = std::min(X1, SW / 2);
        const unsigned Rows = TwoRows ? 2 : 1;
        for (int X = X0; X < FullEnd; ++X, Out += 3) {
            const uchar* A = Top + size_t(X) * 6;
            const uchar* B = Bottom + size_t(X) * 6;
            for (int C = 0; C < 3; ++C) {
                const unsigned Sum = TwoRows ? unsigned(A[C]) + A[C + 3] + B[C] + B[C + 3] : 2u * (A[C] + A[C + 3]);
                Out[C] = uchar((Sum + 2) / 4);
            }
        }
        // The last column of an odd width covers one source column.
        for (int X = std::max(X0, FullEnd); X < X1; ++X, Out += 3) {
            const uchar* A = Top + size_t(X) * 6;
            const uchar* B = Bottom + size_t(X) * 6;
            for (int C = 0; C < 3; ++C)
                Out[C] = uchar((unsigned(A[C]) + (TwoRows ? B[C] : 0u) + Rows / 2) / Rows);
        }
    }
}

QImage NewLevel(int Width, int Height)
{
    QImage Level(Width, Height, QImage::Format_RGB888);
    if (Level.isNull())
        throw std::bad_alloc();
    return Level;
}

}  // namespace

void TPicturePyramid::Clear()
{
    FLevels.clear();
    FSourceSize = QSize();
}

void TPicturePyramid::Rebuild(const QImage& Source)
{
    Clear();
    FSourceSize = Source.size();
    // Each level reads the one before it in place.
    FLevels.reserve(MaxLevels);
    const QImage* Above = &Source;
    while (Levels() < MaxLevels && !Above->isNull() && (Above->width() > 1 || Above->height() > 1)) {
        FLevels.push_back(NewLevel(Half(Above->width()), Half(Above->height())));
        QImage& Level = FLevels.back();
        Reduce(*Above, Level, 0, 0, Level.width(), Level.height());
        Above = &Level;
    }
}

void TPicturePyramid::Update(const QImage& Source, const TRect& R)
{
    if (Source.size() != FSourceSize) {
        Rebuild(Source);
        return;
    }
    int L = std::max(R.Left, 0), T = std::max(R.Top, 0);
    int Rt = std::min(R.Right, Source.width()), B = std::min(R.Bottom, Source.height());
    const QImage* Above = &Source;
    for (QImage& Level : FLevels) {
        if (L >= Rt || T >= B)
            return;
        // The blocks that hold a changed pixel of the level above.
        L /= 2;
        T /= 2;
        Rt = std::min(Half(Rt), Level.width());
        B = std::min(Half(B), Level.height());
        Reduce(*Above, Level, L, T, Rt, B);
        Above = &Level;
    }
}
