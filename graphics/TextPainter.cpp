/*
 * Draws a text onto a bitmap pixel by pixel. It places the text's frame at (X, Y), intersects it
 * with the bitmap, and writes the font colour with Mix in pmCopy mode to each covered pixel of
 * that intersection. It then reports the bounding box of the written pixels through Changed.
 * Coverage comes from the cached shape when there is one, otherwise from a layer rendered for the
 * visible area alone.
 */
#include "graphics/TextPainter.h"
#include "graphics/PixelMix.h"
#include "graphics/TBitmap.h"
#include "graphics/TCanvas.h"
#include "graphics/TextCache.h"

#include <algorithm>
#include <optional>

namespace raster {

void PaintText(TBitmap& Bitmap, const TFont& Style, int X, int Y, const QString& Text)
{
    const Box Bm{0, 0, Bitmap.Width(), Bitmap.Height()};
    if (Text.isEmpty() || Bm.Empty())
        return;
    const QFont Font = Style.ToQFont();
    const TTextShape* Shape = CachedShape(Font, Text);
    // Metrics are built only when no cached shape exists, because the cached frame already holds
    // the box; RenderText then uses the same metrics.
    std::optional<QFontMetrics> Metrics;
    const Box Frame = Shape ? Shape->Frame : TextFrame(Metrics.emplace(Font), Text);
    // Done in i64 so that adding the frame to X or Y near the int limits cannot overflow.
    const Box Placed{i64(X) + Frame.L, i64(Y) + Frame.T, i64(X) + Frame.R, i64(Y) + Frame.B};
    const Box Area = Intersect(Placed, Bm);
    if (Area.Empty())
        return;
    // Without a cached shape the glyphs are rendered into a transparent layer the size of the
    // visible part only, so the painter never sees far-away coordinates.
    QImage Layer;
    if (!Shape)
        Layer = RenderText(Font, *Metrics, Text, i64(X) - Area.L, i64(Y) - Area.T, Area.W(), Area.H());
    auto Covered = [&](i64 PX, i64 PY) {
        if (Shape)
            return Shape->Ink[size_t((PY - Placed.T) * Frame.W() + (PX - Placed.L))] != 0;
        // The layer was rendered with its origin shifted by -Area.L and -Area.T, so layer column 0
        // is bitmap column Area.L.
        return qAlpha(reinterpret_cast<const QRgb*>(Layer.constScanLine(int(PY - Area.T)))[PX - Area.L]) >= 128;
    };
    const TColor Color = Style.Color();
    QImage& Image = Bitmap.Image();
    uchar* Bits = Image.bits();
    const qsizetype Stride = Image.bytesPerLine();
    Box Touched{};
    for (i64 PY = Area.T; PY < Area.B; ++PY)
        for (i64 PX = Area.L; PX < Area.R; ++PX) {
            if (!Covered(PX, PY))
                continue;
            Mix(Bits + PY * Stride + PX * 3, Color, pmCopy);
            // Rows are visited in increasing order, so T keeps the first covered row and B becomes
            // the latest row plus one. Covered pixels (5, 3) and then (2, 4) give (2, 3, 6, 5).
            Touched = Touched.Empty() ? Box{PX, PY, PX + 1, PY + 1}
                                      : Box{std::min(Touched.L, PX), Touched.T, std::max(Touched.R, PX + 1), PY + 1};
        }
    if (!Touched.Empty())
        Bitmap.Changed(ToRect(Touched));
}

}  // namespace raster
