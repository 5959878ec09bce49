#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// The 24-bit Source's rectangle Part as an image the screen takes without conversion.
QImage ScreenPart(const QImage& Source, const QRect& Part);

// Draws the view pixels Shown of Source (Format_RGB888) magnified by Zoom > 1: each view pixel
// takes the picture pixel under its centre, so pixels stay crisp.
void PaintMagnified(QPainter& Painter, const QImage& Source, double Zoom, const QRect& Shown);

// Writes the view pixels Area of Source (Format_RGB888) reduced by Ratio in (0.5, 1] into Target
// (Format_RGB32) at At. Each view pixel blends the two-by-two source pixels around its centre,
// which the view pixel alone decides: a part made on its own has the pixels of the whole.
void ReduceInto(QImage& Target, QPoint At, const QImage& Source, double Ratio, const QRect& Area);
