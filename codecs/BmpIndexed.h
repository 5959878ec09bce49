#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

struct TBmpHeader;

// What of a 1-, 4- or 8-bit BMP file the decoder reads, read from the file rather than mapped.
struct TIndexedBmpBytes {
    std::int64_t FileSize = 0;
    QByteArray Palette;          // from the end of the headers up to the pixels, at most a full palette
    QByteArray Pixels;           // from the header's data offset on, at most what the picture can need
    bool PixelsClipped = false;  // the file goes on past Pixels
};

// The most pixel bytes a file of this header can need: its rows, or for run-length data the
// longest stream that writes or passes over each pixel once. Only moves that go nowhere make
// a stream longer.
std::int64_t MostIndexedPixelBytes(const TBmpHeader& Header);

// Decodes a 1-, 4- or 8-bit BMP file, plain or run-length coded, into a Format_RGB888 picture.
// Every pixel is defined: pixels a run-length stream skips (moves, early ends of a row or of the
// picture) take palette colour 0. Raises EPictureFault naming FileName for a stream that writes
// past a row or the last row or runs on past what the picture can need, an index past the
// palette, a run-length file stored top-down, or a file that ends too soon.
QImage ReadIndexedBmp(const TIndexedBmpBytes& Bytes, const TBmpHeader& Header, const QString& FileName);
