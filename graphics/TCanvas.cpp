/*
 * Turns canvas calls into raster functions, passing the owning bitmap with the current pen and
 * brush. Figures given as two corners go through Corners before drawing. Text sizes are measured
 * with QFontMetrics of the font's QFont and do not depend on any bitmap.
 */
#include "graphics/TCanvas.h"
#include "graphics/Rasterizer.h"
#include "graphics/StretchCopy.h"
#include "graphics/TBitmap.h"
#include "graphics/TextPainter.h"

#include <QFontMetrics>

// The canvas keeps the pen, brush, font and pen position; the drawing itself is done by the
// rasteriser, the text painter and the stretching copy.

using raster::Corners;

TCanvas::TCanvas(TBitmap& Owner) : FOwner(Owner) {}

void TCanvas::MoveTo(int X, int Y)
{
    FPenX = X;
    FPenY = Y;
}

void TCanvas::LineTo(int X, int Y)
{
    // The old position is taken before the pen moves, so the line starts at the previous pen
    // position. The pen ends at (X, Y) even when no pixel of the line lies on the bitmap.
    const int X0 = FPenX, Y0 = FPenY;
    FPenX = X;
    FPenY = Y;
    raster::DrawLine(FOwner, FPen, X0, Y0, X, Y);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    raster::DrawRectangle(FOwner, FPen, FBrush, Corners(X1, Y1, X2, Y2));
}

void TCanvas::Rectangle(const TRect& R)
{
    // Each TRect overload passes its edges on as the two corners.
    Rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    raster::DrawEllipse(FOwner, FPen, FBrush, Corners(X1, Y1, X2, Y2));
}

void TCanvas::Ellipse(const TRect& R)
{
    Ellipse(R.Left, R.Top, R.Right, R.Bottom);
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    raster::DrawArc(FOwner, FPen, Corners(X1, Y1, X2, Y2), X3, Y3, X4, Y4);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    raster::DrawPie(FOwner, FPen, FBrush, Corners(X1, Y1, X2, Y2), X3, Y3, X4, Y4);
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    raster::PaintText(FOwner, FFont, X, Y, Text);
}

int TCanvas::TextWidth(const QString& Text) const
{
    return QFontMetrics(FFont.ToQFont()).horizontalAdvance(Text);
}

// Text is ignored: every string in one font reports the same line height.
int TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(FFont.ToQFont()).height();
}

void TCanvas::CopyRect(const TRect& DestRect, TCanvas& Source, const TRect& SourceRect)
{
    // Source may be this canvas; StretchCopy then reads the source rows from a snapshot before
    // writing.
    raster::StretchCopy(FOwner, DestRect, Source.FOwner, SourceRect);
}
