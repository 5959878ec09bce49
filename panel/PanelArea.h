#pragma once

#include "graphics/GraphicsTypes.h"

#include <vector>

// The geometry of recomposing part of a panel. Internal to the panel library.
namespace panelarea {

bool Empty(const TRect& R);
bool Overlap(const TRect& A, const TRect& B);
TRect Clip(const TRect& R, int Width, int Height);
// Inner lies wholly in Outer; an empty Inner lies in anything.
bool Contains(const TRect& Outer, const TRect& Inner);
TRect Intersect(const TRect& A, const TRect& B);  // empty when they do not overlap

// Which of Rects (an empty one: an indicator that covers nothing) are joined to the Seeds through
// overlaps, directly or through one another. Area receives the Seeds and the joined rectangles:
// everything a recomposition must rebuild.
std::vector<bool> Closure(const std::vector<TRect>& Rects, const std::vector<TRect>& Seeds, std::vector<TRect>& Area);

}  // namespace panelarea
