#pragma once

// Internal to the drawing layer; not installed.

#include <QString>

class TBitmap;
class TFont;

namespace raster {

// Puts the glyphs of Text in the font's colour with the top left of its line at (X, Y), over a
// clear background; only the part on the bitmap is rendered.
void PaintText(TBitmap& Bitmap, const TFont& Style, int X, int Y, const QString& Text);

}  // namespace raster
