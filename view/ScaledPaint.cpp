/*
 * Paints an RGB888 picture into a view at a given scale, touching only the view rectangle it is
 * asked for. For enlargement, the shown pixels are built by nearest sampling: a source column is
 * computed once for each view column and a source row for each view row. For reduction, the source
 * part that is covered is cut out with a small margin and converted to RGB32. QPainter then scales
 * it smoothly under a clip to the shown rectangle.
 */
#include "view/ScaledPaint.h"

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

}  // namespace

QImage ScreenPart(const QImage& Source, const QRect& Part)
{
    // The view shares Source's bytes: it starts at Part's first pixel and steps by Source's
    // stride. convertToFormat makes the owned copy that is returned.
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
            // Three bytes per pixel, read as red, green and blue, which matches the RGB888 layout
            // this function takes.
            const uchar* P = In + size_t(Cols[size_t(X)]) * 3;
            Line[X] = qRgb(P[0], P[1], P[2]);
        }
    }
    Painter.drawImage(Shown.topLeft(), Out);
}

void PaintReduced(QPainter& Painter, const QImage& Source, double Ratio, const QRect& Shown)
{
    if (Shown.isEmpty() || Source.isNull())
        return;
    // The source pixels under Shown, with a margin for the filter's neighbours.
    const int Margin = 2;
    const int L = std::max(0, int(std::floor(Shown.left() / Ratio)) - Margin);
    const int T = std::max(0, int(std::floor(Shown.top() / Ratio)) - Margin);
    // Example: with Ratio 0.75 and Shown ending at x = 299, the source part ends at ceil(300 /
    // 0.75) + 2 = 402, cut back to the picture width.
    const int R = std::min(Source.width(), int(std::ceil((Shown.right() + 1) / Ratio)) + Margin);
    const int B = std::min(Source.height(), int(std::ceil((Shown.bottom() + 1) / Ratio)) + Margin);
    if (L >= R || T >= B)
        return;
    const QImage Part = ScreenPart(Source, QRect(L, T, R - L, B - T));
    Painter.save();
    Painter.setClipRect(Shown);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, Ratio != 1.0);
    Painter.drawImage(QRectF(L * Ratio, T * Ratio, (R - L) * Ratio, (B - T) * Ratio), Part);
    Painter.restore();
}
