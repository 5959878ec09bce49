/*
 * Draws R's outline, then redraws the bottom and right inner lines in Edge, which wins where they
 * overlap.
 */
#include "scopes/Bevel.h"

#include "graphics/TCanvas.h"

void Bevel(TCanvas& C, const TRect& R, TColor Outline, TColor Edge)
{
    C.Pen().SetColor(Outline);
    C.Rectangle(R);
    C.Pen().SetColor(Edge);
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Right - 1, R.Bottom - 1);
    C.MoveTo(R.Right - 1, R.Top);
    C.LineTo(R.Right - 1, R.Bottom);
}
