#include "pictureview/ScaledPaint.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The source coordinate each view coordinate of [First, First + Count) shows.
std::vector<int> Samples(int First, int Count, double Zoom, int Limit)
{
    std::vector<int> Index(size_t(std::max(Count, 0)));
    for (int I = 0; I < Count; ++I)
        Index[size_t(I)] = std::clamp(int(std::floor((First + I + 0.5) / Zoom)), 0, Limit - 1);
    return Index;
}

// The two source pixels a view pixel blends, and the far one's weight out of 256.
struct TTap {
    int Near, Far;
    unsigned Weight;
};

std::vector<TTap> Taps(int First, int Count, double Ratio, int Limit)
{
    std::vector<TTap> List(size_t(std::max(Count, 0)));
    for (int I = 0; I < Count; ++I) {
        // The view pixel's centre in source pixels, counted from the first source pixel's centre.
        const double At = std::max((First + I + 0.5) / Ratio - 0.5, 0.0);
        const int Near = std::min(int(At), Limit - 1);
        const int Far = std::min(Near + 1, Limit - 1);
        const unsigned Weight = Far > Near ? unsigned(std::lround((At - Near) * 256)) : 0;
        List[size_t(I)] = {Near, Far, Weight};
    }
    return List;
}

// The columns' taps as offsets into a blended row: what the inner loop reads, and no more.
struct TColumns {
    size_t First = 0;  // byte offset of the first source pixel read
    size_t Span = 0;   // channels from there to the last one read
    std::vector<int> Near, Step, Weight;

    explicit TColumns(const std::vector<TTap>& Taps)
        : First(size_t(Taps.front().Near) * 3),
          Span(size_t(Taps.back().Far - Taps.front().Near + 1) * 3),
          Near(Taps.size()),
          Step(Taps.size()),
          Weight(Taps.size())
    {
        for (size_t I = 0; I < Taps.size(); ++I) {
            Near[I] = (Taps[I].Near - Taps.front().Near) * 3;
            Step[I] = (Taps[I].Far - Taps[I].Near) * 3;
            Weight[I] = int(Taps[I].Weight);
        }
    }
};

// Two source rows blended, in 256ths.
void BlendRows(const uchar* __restrict A, const uchar* __restrict B, unsigned WeightB, quint16* __restrict Out,
               size_t Count)
{
    const unsigned WeightA = 256 - WeightB;
    // In blocks of a fixed length, which the compiler turns into vector code at any optimisation.
    constexpr size_t Block = 16;
    size_t I = 0;
    for (; I + Block <= Count; I += Block)
        for (size_t K = I; K < I + Block; ++K)
            Out[K] = quint16(A[K] * WeightA + B[K] * WeightB);
    for (; I < Count; ++I)
        Out[I] = quint16(A[I] * WeightA + B[I] * WeightB);
}

void MixColumns(const quint16* __restrict Blend, const TColumns& Cols, QRgb* __restrict Line)
{
    const size_t Count = Cols.Near.size();
    for (size_t X = 0; X < Count; ++X) {
        const quint16* P = Blend + Cols.Near[X];
        const quint16* Q = P + Cols.Step[X];
        const int W = Cols.Weight[X];
        const int R = (P[0] * 256 + (Q[0] - P[0]) * W + 32768) >> 16;
        const int G = (P[1] * 256 + (Q[1] - P[1]) * W + 32768) >> 16;
        const int B = (P[2] * 256 + (Q[2] - P[2]) * W + 32768) >> 16;
        Line[X] = 0xFF000000u | QRgb(R << 16) | QRgb(G << 8) | QRgb(B);
    }
}

}  // namespace

QImage ScreenPart(const QImage& Source, const QRect& Part)
{
    const QImage View(Source.constScanLine(Part.top()) + qsizetype(Part.left()) * (Source.depth() / 8), Part.width(),
                      Part.height(), Source.bytesPerLine(), Source.format());
    return View.convertToFormat(QImage::Format_RGB32);
}

void PaintMagnified(QPainter& Painter, const QImage& Source, double Zoom, const QRect& Shown)
{
    if (Shown.isEmpty() || Source.isNull())
        return;
    const std::vector<int> Cols = Samples(Shown.left(), Shown.width(), Zoom, Source.width());
    const std::vector<int> Rows = Samples(Shown.top(), Shown.height(), Zoom, Source.height());
    QImage Out(Shown.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < Out.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Out.scanLine(Y));
        // A row that shows the same picture row as the one above is that row again.
        if (Y > 0 && Rows[size_t(Y)] == Rows[size_t(Y - 1)]) {
            std::memcpy(Line, Out.constScanLine(Y - 1), size_t(Out.width()) * 4);
            continue;
        }
        const uchar* In = Source.constScanLine(Rows[size_t(Y)]);
        for (int X = 0; X < Out.width(); ++X) {
            const uchar* P = In + size_t(Cols[size_t(X)]) * 3;
            Line[X] = qRgb(P[0], P[1], P[2]);
        }
    }
    Painter.drawImage(Shown.topLeft(), Out);
}

void ReduceInto(QImage& Target, QPoint At, const QImage& Source, double Ratio, const QRect& Area)
{
    if (Area.isEmpty() || Source.isNull())
        return;
    // Bilinear, one axis after the other, straight from the 24-bit copy into the screen's format.
    const std::vector<TTap> Rows = Taps(Area.top(), Area.height(), Ratio, Source.height());
    const TColumns Cols(Taps(Area.left(), Area.width(), Ratio, Source.width()));
    std::vector<quint16> Blend(Cols.Span);
    for (int Y = 0; Y < Area.height(); ++Y) {
        const TTap& Row = Rows[size_t(Y)];
        BlendRows(Source.constScanLine(Row.Near) + Cols.First, Source.constScanLine(Row.Far) + Cols.First, Row.Weight,
                  Blend.data(), Blend.size());
        MixColumns(Blend.data(), Cols, reinterpret_cast<QRgb*>(Target.scanLine(At.y() + Y)) + At.x());
    }
}
