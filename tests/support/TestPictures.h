#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// A deterministic Format_RGB888 picture; Smooth gives gradients that JPEG keeps close.
QImage NoisePicture(int Width, int Height, std::uint32_t Seed);
QImage SmoothPicture(int Width, int Height);

// One scan of a progressive file's scan script: components by index, spectral band, bit positions.
struct TJpegScan {
    std::vector<int> Components;
    int Ss = 0, Se = 0, Ah = 0, Al = 0;
};

// What to change from libjpeg's defaults when encoding.
struct TJpegEncodeOptions {
    int Quality = 75;
    bool Progressive = false;
    bool Grey = false;     // the green channel only
    bool Full444 = false;  // no chroma subsampling
    int RestartRows = 0;   // 0: no restart markers
    bool Arithmetic = false;
    bool Optimize = false;         // optimized Huffman tables
    std::vector<TJpegScan> Scans;  // a progressive file with these scans when not empty
};

// JPEG bytes straight from libjpeg, with its defaults except for the given options.
QByteArray EncodeJpeg(const QImage& Rgb888, const TJpegEncodeOptions& Options);
QByteArray EncodeJpeg(const QImage& Rgb888, int Quality, bool Progressive, bool Grey = false);

// BMP files written by hand, in layouts Qt's writer does not produce.
enum class TBmpLayout {
    Bits1,
    Bits4,
    Bits8,
    Rle8,
    Bits16,
    Bits16Bitfields555,
    Bits16Bitfields565,
    Bits16OddMasks,
    Bits24,
    Bits24TopDown,
    Bits32,
    Bits32Bitfields,
};
// The picture every layout holds: pure colours only (channels 0 or 255), two of them for 1 bit.
QImage BmpPicture(TBmpLayout Layout, int Width, int Height);
QByteArray MakeBmp(TBmpLayout Layout, int Width, int Height);
// Only the headers of a 24-bit file claiming the given size.
QByteArray BmpHeaderOnly(std::int32_t Width, std::int32_t Height, int BitCount = 24, std::uint32_t Compression = 0);

bool WriteBytes(const QString& Path, const QByteArray& Bytes);
QByteArray ReadBytes(const QString& Path);
