#pragma once

// Internal to the drawing layer; not installed.

#include "graphics/PixelBox.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace raster {

// The pixels a text's glyphs cover in one font, wherever it is drawn: a box relative to the
// text's origin and one byte per pixel of it. Panel texts repeat at every redraw (names,
// units, states), and shaping and rendering them is most of a text's cost.
struct TTextShape {
    QString Font;  // QFont::key()
    QString Text;
    Box Frame;  // relative to the origin
    std::vector<std::uint8_t> Ink;
};

// The advance box and the ink box together, with a little room for overhanging glyphs.
Box TextFrame(const QFontMetrics& Metrics, const QString& Text);

// Renders Text with its origin at (OriginX, OriginY) of a transparent layer of W x H pixels;
// the glyphs' pixels are those with at least half coverage.
QImage RenderText(const QFont& Font, const QFontMetrics& Metrics, const QString& Text, i64 OriginX, i64 OriginY, i64 W,
                  i64 H);

// The shape of Text in Font, kept for the next call; null for a text too large to keep, which
// is then rendered each time. Valid until the next call. The cache is unguarded: call it from
// the UI thread only.
const TTextShape* CachedShape(const QFont& Font, const QString& Text);

}  // namespace raster
