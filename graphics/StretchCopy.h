#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/GraphicsTypes.h"

class TBitmap;

namespace raster {

// Copies SourceRect of Src into DestRect of Dest, stretching when the sizes differ; Src
// may be Dest itself.
void StretchCopy(TBitmap& Dest, const TRect& DestRect, const TBitmap& Src, const TRect& SourceRect);

}  // namespace raster
