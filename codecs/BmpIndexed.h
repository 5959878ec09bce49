#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

struct TBmpHeader;

// Decodes a 1-, 4- or 8-bit BMP file, plain or run-length coded, held whole in File (Size bytes),
// into a Format_RGB888 picture. Every pixel is defined: pixels a run-length stream skips (moves,
// early ends of a row or of the picture) take palette colour 0. Raises EPictureFault naming
// FileName for a stream that writes past a row or the last row, an index past the palette, a
// run-length file stored top-down, or a file that ends too soon.
QImage ReadIndexedBmp(const uchar* File, std::int64_t Size, const TBmpHeader& Header, const QString& FileName);
