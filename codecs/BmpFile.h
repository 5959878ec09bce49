#pragma once

#include "graphics/GraphicsTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class QFile;
class QIODevice;

// What a BMP file's headers say about it.
struct TBmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // rows, whichever way they are stored
    TPixelFormat PixelFormat = pfCustom;
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t DataOffset = 0;   // where the pixels start
    std::uint32_t InfoSize = 0;     // of the info header; 12 for the old core header
    std::uint32_t ColoursUsed = 0;  // palette entries the header states; 0: as many as the bit count allows
    bool TopDown = false;           // rows stored from the top
};

// Reads the file header and the info header at the start of Data (at least the first 66 bytes of
// the file, or all of a shorter file). Raises EPictureFault naming FileName when Data is not
// a BMP file or its headers are cut short or of a kind not read here.
TBmpHeader ParseBmpHeader(const QByteArray& Data, const QString& FileName);

// Decodes a BMP file of at most MaxPicturePixels pixels, with the pixel format its header states:
// palette files by our own decoder as Format_RGB888, the others as Qt reads them (no conversion
// yet). Raises EPictureFault when the file cannot be read. Leaves Qt's image allocation limit as it
// found it.
QImage ReadBmpFile(const QString& FileName, TPixelFormat& PixelFormat);
// The same for a file already open for reading, named by its file name.
QImage ReadBmpFile(QFile& File, TPixelFormat& PixelFormat);

// Qt widens 5- and 6-bit channels by a shift alone, so white comes out as 248; repeats the top
// bits into the empty low ones (pf15bit and pf16bit files, Image already Format_RGB888).
void WidenHighColour(QImage& Image, TPixelFormat Format);

// Writes Image (Format_RGB888) as a 24-bit BMP file to Device; false when a write fails.
bool WriteBmp24(const QImage& Image, QIODevice& Device);
