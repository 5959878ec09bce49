#pragma once

#include "graphics/GraphicsTypes.h"

class TCanvas;

// Outlines R in Outline with the canvas's current pen width and brush, then draws the bottom and
// right edges again in Edge: white over black looks raised, black over white sunken.
void Bevel(TCanvas& C, const TRect& R, TColor Outline, TColor Edge);
