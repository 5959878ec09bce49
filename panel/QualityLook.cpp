/*
 * Paints the not-good look onto an indicator's footprint. It first greys pixels directly in the
 * picture's 3-byte-per-pixel image, then draws a badge through the canvas. The canvas pen and
 * brush are saved before the badge and restored afterwards, so the caller's drawing state
 * survives.
 */
#include "panel/QualityLook.h"

#include "graphics/TCanvas.h"
#include "scopes/ScopeUTL.h"

#include <algorithm>
#include <cstring>

namespace {

// Dark enough to stand out on any greyed pixel (they are 112 or lighter).
constexpr TColor BadgeColor = RGBColor(48, 48, 48);
constexpr TColor MarkColor = RGBColor(255, 255, 255);

void Grey(QImage& Picture, const TRect& Area, const QImage& Under, bool OwnPixelsOnly)
{
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        // Row starts at Area.Left in picture coordinates. Was starts at column 0 of Under, because
        // Under is only Area's size.
        uchar* Row = Picture.scanLine(Y) + Area.Left * 3;
        const uchar* Was = Under.constScanLine(Y - Area.Top);
        for (int X = 0; X < Area.Width(); ++X, Row += 3, Was += 3) {
            // A pixel byte-for-byte equal to Under was not drawn by the indicator, so it keeps its
            // background colour.
            if (OwnPixelsOnly && std::memcmp(Row, Was, 3) == 0)
                continue;
            const uchar G = uchar(QualityGrey(Row[0], Row[1], Row[2]));
            Row[0] = Row[1] = Row[2] = G;
        }
    }
}

// stale: a clock; bad: a cross; offline: a dash.
void Mark(TCanvas& Canvas, const TRect& Badge, TValueQuality Quality)
{
    // The mark is inset 2 pixels inside the badge box.
    const int L = Badge.Left + 2, T = Badge.Top + 2, R = Badge.Right - 2, B = Badge.Bottom - 2;
    const int CX = (L + R) / 2, CY = (T + B) / 2;
    Canvas.Pen().SetColor(MarkColor);
    switch (Quality) {
    case TValueQuality::Stale:
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Ellipse(L, T, R, B);
        Canvas.MoveTo(CX, CY);
        Canvas.LineTo(CX, T + 1);
        Canvas.MoveTo(CX, CY);
        Canvas.LineTo(R - 1, CY);
        break;
    case TValueQuality::Bad:
        Canvas.MoveTo(L, T);
        Canvas.LineTo(R, B);
        Canvas.MoveTo(R - 1, T);
        Canvas.LineTo(L - 1, B);
        break;
    // Offline, or any value not listed, gets the dash, drawn as two adjacent lines for thickness.
    default:
        Canvas.MoveTo(L, CY);
        Canvas.LineTo(R, CY);
        Canvas.MoveTo(L, CY + 1);
        Canvas.LineTo(R, CY + 1);
        break;
    }
}

void Badge(TCanvas& Canvas, const TRect& Area, TValueQuality Quality)
{
    // Side is a third of the shorter side clamped to 9..13, but never more than the area less 2. A
    // 60×30 area gives 10. A 20×8 area gives 9 from the clamp but only 6 from the height, so no
    // badge is drawn.
    const int Side =
        std::min({Area.Width() - 2, Area.Height() - 2, std::clamp(std::min(Area.Width(), Area.Height()) / 3, 9, 13)});
    if (Side < 7)
        return;  // too small to read: the grey alone says it
    // The box sits 1 pixel in from the area's top and right edges.
    const TRect Box = Rect(Area.Right - 1 - Side, Area.Top + 1, Area.Right - 1, Area.Top + 1 + Side);
    Canvas.Pen().SetColor(BadgeColor);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetMode(pmCopy);
    Canvas.Brush().SetColor(BadgeColor);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Rectangle(Box);
    Mark(Canvas, Box, Quality);
}

}  // namespace

int QualityGrey(int Red, int Green, int Blue)
{
    // Black maps to 112 and white to 112 + 143 = 255, so every grey lands in 112..255.
    const int Luma = (Red * 299 + Green * 587 + Blue * 114) / 1000;
    return 112 + Luma * 143 / 255;
}

void PaintQualityLook(TBitmap& Picture, const TRect& Area, const QImage& Under, bool OwnPixelsOnly,
                      TValueQuality Quality)
{
    // For Good, or an area with no width or height, nothing is touched and Under is not read.
    if (Quality == TValueQuality::Good || Area.Width() <= 0 || Area.Height() <= 0)
        return;
    Grey(Picture.Image(), Area, Under, OwnPixelsOnly);
    TCanvas& Canvas = Picture.Canvas();
    // These are copies, so the badge's colours and styles cannot leak into later drawing.
    const TPen Pen = Canvas.Pen();
    const TBrush Brush = Canvas.Brush();
    Badge(Canvas, Area, Quality);
    Canvas.Pen() = Pen;
    Canvas.Brush() = Brush;
}
