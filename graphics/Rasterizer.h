#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/PixelBox.h"

class TBitmap;
class TBrush;
class TPen;

// Figures are rasterised here rather than by QPainter: every pixel gets exactly the pen or
// brush colour, the mix mode applies per pixel, and only the part of a figure that lies on
// the bitmap is ever computed, however far its coordinates reach.
namespace raster {

void DrawLine(TBitmap& Bitmap, const TPen& Pen, i64 X0, i64 Y0, i64 X1, i64 Y1);  // without its end point
void DrawRectangle(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig);
void DrawEllipse(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig);
// Counter-clockwise on the screen from the ray through (X3, Y3) to the ray through (X4, Y4).
void DrawArc(TBitmap& Bitmap, const TPen& Pen, const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4);
void DrawPie(TBitmap& Bitmap, const TPen& Pen, const TBrush& Brush, const Box& Fig, i64 X3, i64 Y3, i64 X4, i64 Y4);

}  // namespace raster
