#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/PixelMask.h"

class TBitmap;

namespace raster {

// Paints the pen's pixels over the brush's (either mask may be null) and reports the
// rectangle touched to the bitmap. In not-xor mode every pixel changes at most once.
void PaintMasks(TBitmap& Bitmap, const Mask* Pen, TColor PenColor, const Mask* Fill, TColor BrushColor, TPenMode Mode);

}  // namespace raster
