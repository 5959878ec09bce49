#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// The 24-bit Source's rectangle Part as an image the screen takes without conversion.
QImage ScreenPart(const QImage& Source, const QRect& Part);

// Draws the view pixels Shown of Source (Format_RGB888) magnified by Zoom > 1: each view pixel
// takes the picture pixel under its centre, so pixels stay crisp.
void PaintMagnified(QPainter& Painter, const QImage& Source, double Zoom, const QRect& Shown);

// Draws the view pixels Shown of Source (Format_RGB888) reduced by Ratio in (0.5, 1], smoothly.
// Only the part of Source that Shown covers is read.
void PaintReduced(QPainter& Painter, const QImage& Source, double Ratio, const QRect& Shown);
