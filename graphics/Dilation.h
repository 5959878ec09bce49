#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/PixelMask.h"

namespace raster {

// A pen stamps a square of Width pixels on every pixel of the 1-pixel path: Before pixels to
// the left and above, After to the right and below (for width 2: the path and one pixel up/left).
struct PenShape {
    i64 Before = 0;
    i64 After = 0;
};

// The pixels of Bitmap that the pen covers when it runs along Path. Picks the cheaper of the
// two algorithms below; both give the same pixels.
Mask Dilate(const Mask& Path, const PenShape& S, const Box& Bitmap);

// Stamps the pen's square on each path pixel: cheap for a thin path in a large box.
Mask DilateByStamps(const Mask& Path, const PenShape& S, const Box& Bitmap);
// Two sweeps over the whole box, rows then columns: cost independent of the pen's width.
Mask DilateBySweeps(const Mask& Path, const PenShape& S, const Box& Bitmap);

}  // namespace raster
