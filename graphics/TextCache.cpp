/*
 * Turns a text in a font into a coverage mask. TextFrame sizes a box around the advance and the
 * ink, RenderText draws white glyphs on a transparent layer, and CachedShape thresholds that
 * layer's alpha into one byte per pixel. Up to 64 shapes are kept in a function-static vector,
 * keyed by QFont::key() and the text. Once the vector is full, entries are replaced in turn.
 */
#include "graphics/TextCache.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace raster {

namespace {

// Larger texts are rendered each time, and only where they meet the bitmap.
constexpr i64 MaxShapePixels = 1 << 16;
constexpr size_t ShapeCacheSize = 64;

}  // namespace

Box TextFrame(const QFontMetrics& Metrics, const QString& Text)
{
    const QRect Ink = Metrics.boundingRect(Text);
    const i64 Ascent = Metrics.ascent();
    const i64 Margin = 2;
    // Ink top from boundingRect is measured from the baseline, so adding the ascent makes it
    // relative to the line top. With an advance of 30, a height of 13 and ink inside both, the
    // result is (-2, -2, 32, 15), which is 34 x 17 pixels.
    return Box{
        std::min<i64>(0, Ink.left()) - Margin,
        std::min<i64>(0, Ascent + Ink.top()) - Margin,
        std::max<i64>(Metrics.horizontalAdvance(Text), Ink.right() + 1) + Margin,
        std::max<i64>(Metrics.height(), Ascent + Ink.bottom() + 1) + Margin,
    };
}

QImage RenderText(const QFont& Font, const QFontMetrics& Metrics, const QString& Text, i64 OriginX, i64 OriginY, i64 W,
                  i64 H)
{
    // Because the layer starts transparent, the alpha channel carries the glyph coverage whatever
    // the pen colour.
    QImage Layer(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    Layer.fill(Qt::transparent);
    QPainter Painter(&Layer);
    Painter.setFont(Font);
    Painter.setPen(Qt::white);
    Painter.drawText(QPointF(double(OriginX), double(OriginY + Metrics.ascent())), Text);
    return Layer;
}

const TTextShape* CachedShape(const QFont& Font, const QString& Text)
{
    static std::vector<TTextShape> Cache;
    static size_t Next = 0;  // the entry to replace when the cache is full
    const QString Key = Font.key();
    // A linear search over at most 64 entries; both text and font key must match.
    for (const TTextShape& S : Cache)
        if (S.Text == Text && S.Font == Key)
            return &S;
    const QFontMetrics Metrics(Font);
    const Box Frame = TextFrame(Metrics, Text);
    // A 34 x 17 frame (578 pixels) is kept, but a 700 x 100 frame (70000 pixels) returns null and
    // is never cached.
    if (Frame.W() * Frame.H() > MaxShapePixels)
        return nullptr;
    TTextShape Shape{Key, Text, Frame, std::vector<std::uint8_t>(size_t(Frame.W() * Frame.H()))};
    const QImage Layer = RenderText(Font, Metrics, Text, -Frame.L, -Frame.T, Frame.W(), Frame.H());
    for (int LY = 0; LY < Layer.height(); ++LY) {
        const QRgb* Src = reinterpret_cast<const QRgb*>(Layer.constScanLine(LY));
        for (int LX = 0; LX < Layer.width(); ++LX)
            Shape.Ink[size_t(LY * Frame.W() + LX)] = qAlpha(Src[LX]) >= 128;
    }
    if (Cache.size() < ShapeCacheSize) {
        Cache.push_back(std::move(Shape));
        return &Cache.back();
    }
    // Next cycles through 0 to 63, so the oldest entry added is replaced first.
    TTextShape& Slot = Cache[Next];
    Next = (Next + 1) % ShapeCacheSize;
    Slot = std::move(Shape);
    return &Slot;
}

}  // namespace raster
