/*
 * Builds deterministic test pictures and turns them into JPEG and BMP bytes. NoisePicture and
 * SmoothPicture give RGB888 images; EncodeJpeg runs one through libjpeg with chosen changes to its
 * defaults and returns the in-memory file. MakeBmp writes BMP files by hand in each TBmpLayout,
 * and BmpPicture gives the same pixels as a QImage, so a loaded file can be compared with it: both
 * pick each pixel's colour through ColourIndex into PureColours. WriteBytes and ReadBytes move
 * bytes to and from disk.
 */
#include "support/TestPictures.h"

#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

QImage NoisePicture(int Width, int Height, std::uint32_t Seed)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    std::uint32_t State = Seed * 2654435761u + 1;
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Row = Image.scanLine(Y);
        for (int X = 0; X < Width * 3; ++X) {
            // Each channel byte takes a fresh linear congruential step and keeps its top byte,
            // since the low bits of such a generator repeat with short periods.
            State = State * 1664525u + 1013904223u;
            Row[X] = uchar(State >> 24);
        }
    }
    return Image;
}

QImage SmoothPicture(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    for (int Y = 0; Y < Height; ++Y) {
        uchar* Row = Image.scanLine(Y);
        for (int X = 0; X < Width; ++X) {
            // Red runs from 40 to 200 across, green from 200 down to 50, blue from 90 to 150 along
            // the diagonal; for Width 5 and X 4, red is 40 + 160*4/4 = 200. The max(1, ...) keeps
            // a width or height of 1 from dividing by zero.
            Row[X * 3] = uchar(40 + 160 * X / std::max(1, Width - 1));
            Row[X * 3 + 1] = uchar(200 - 150 * Y / std::max(1, Height - 1));
            Row[X * 3 + 2] = uchar(90 + 60 * (X + Y) / std::max(1, Width + Height - 2));
        }
    }
    return Image;
}

QByteArray EncodeJpeg(const QImage& Rgb888, const TJpegEncodeOptions& Options)
{
    const bool Grey = Options.Grey;
    jpeg_compress_struct Info;
    jpeg_error_mgr Err;
    // On a fatal error libjpeg's standard manager prints a message and exits, so this function has
    // no failure return.
    Info.err = jpeg_std_error(&Err);
    jpeg_create_compress(&Info);
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    // The memory destination allocates Buffer itself and sets Size when compression finishes; the
    // bytes are copied out before Buffer is freed.
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = JDIMENSION(Rgb888.width());
    Info.image_height = JDIMENSION(Rgb888.height());
    Info.input_components = Grey ? 1 : 3;
    Info.in_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults must follow in_color_space, from which it picks the file's colour space
    // and component count; every later setting overrides those defaults.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Options.Quality, TRUE);
    // Sampling factor 1 on every component keeps chroma at full resolution; a grey file has a
    // single component, so nothing is changed.
    if (Options.Full444 && !Grey)
        for (int C = 0; C < Info.num_components; ++C)
            Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor = 1;
    if (Options.RestartRows > 0)
        Info.restart_in_rows = Options.RestartRows;
    if (Options.Arithmetic)
        Info.arith_code = TRUE;
    if (Options.Optimize)
        Info.optimize_coding = TRUE;
    if (Options.Progressive)
        jpeg_simple_progression(&Info);
    // Script lives to the end of the function, because Info.scan_info points into it during
    // compression.
    std::vector<jpeg_scan_info> Script;
    for (const TJpegScan& S : Options.Scans) {
        jpeg_scan_info Scan{};
        Scan.comps_in_scan = int(S.Components.size());
        for (std::size_t I = 0; I < S.Components.size() && I < MAX_COMPS_IN_SCAN; ++I)
            Scan.component_index[I] = S.Components[I];
        // Ss and Se bound the band of coefficients; Ah and Al are the previous and current
        // successive-approximation bit positions.
        Scan.Ss = S.Ss;
        Scan.Se = S.Se;
        Scan.Ah = S.Ah;
        Scan.Al = S.Al;
        Script.push_back(Scan);
    }
    if (!Script.empty()) {
        // A non-empty Scans replaces any script jpeg_simple_progression installed.
        Info.scan_info = Script.data();
        Info.num_scans = int(Script.size());
    }
    jpeg_start_compress(&Info, TRUE);
    std::vector<unsigned char> GreyRow(std::size_t(Rgb888.width()));
    while (Info.next_scanline < Info.image_height) {
        const uchar* Src = Rgb888.constScanLine(int(Info.next_scanline));
        // libjpeg takes a non-const row pointer but only reads from it.
        JSAMPROW Row = const_cast<JSAMPROW>(Src);
        if (Grey) {
            for (int X = 0; X < Rgb888.width(); ++X)
                GreyRow[std::size_t(X)] = Src[X * 3 + 1];
            Row = GreyRow.data();
        }
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_compress(&Info);
    // Copied before destroying and freeing: Buffer was allocated by the memory destination and is
    // released with free.
    QByteArray Result(reinterpret_cast<const char*>(Buffer), qsizetype(Size));
    jpeg_destroy_compress(&Info);
    std::free(Buffer);
    return Result;
}

QByteArray EncodeJpeg(const QImage& Rgb888, int Quality, bool Progressive, bool Grey)
{
    TJpegEncodeOptions Options;
    Options.Quality = Quality;
    Options.Progressive = Progressive;
    Options.Grey = Grey;
    return EncodeJpeg(Rgb888, Options);
}

namespace {

// Colours whose channels are 0 or 255 only; palette entries 0 to 7 repeat them in this order, so a
// pixel's index and its colour agree.
const QRgb PureColours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

int ColourIndex(TBmpLayout Layout, int X, int Y)
{
    // Bits1 alternates the first two colours as a checkerboard; the others cycle all eight, e.g. X
    // 2, Y 1 gives (6 + 5) % 8 = 3, green.
    return Layout == TBmpLayout::Bits1 ? (X + Y) % 2 : (X * 3 + Y * 5) % 8;
}

void Put16(QByteArray& D, std::uint16_t V)
{
    char B[2];
    // BMP fields are little-endian whatever the host is.
    qToLittleEndian(V, B);
    D.append(B, 2);
}
void Put32(QByteArray& D, std::uint32_t V)
{
    char B[4];
    qToLittleEndian(V, B);
    D.append(B, 4);
}

// File header and a 40-byte info header; offsets and sizes filled in by the caller's layout.
QByteArray Headers(std::int32_t Width, std::int32_t Height, int BitCount, std::uint32_t Compression,
                   std::uint32_t Extra, std::uint32_t DataSize)
{
    QByteArray D;
    D.append("BM", 2);
    // File size: 14-byte file header, 40-byte info header, then masks and palette (Extra), then
    // pixel data; the offset two fields on points past Extra.
    Put32(D, 14 + 40 + Extra + DataSize);
    Put32(D, 0);
    Put32(D, 14 + 40 + Extra);
    Put32(D, 40);
    Put32(D, std::uint32_t(Width));
    // A negative height keeps its two's-complement bits when cast.
    Put32(D, std::uint32_t(Height));
    Put16(D, 1);
    Put16(D, std::uint16_t(BitCount));
    Put32(D, Compression);
    Put32(D, DataSize);
    Put32(D, 2835);
    Put32(D, 2835);
    // Zero colours used and important: the palette length follows from the bit count.
    Put32(D, 0);
    Put32(D, 0);
    return D;
}

}  // namespace

QImage BmpPicture(TBmpLayout Layout, int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB888);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, PureColours[ColourIndex(Layout, X, Y)]);
    return Image;
}

QByteArray MakeBmp(TBmpLayout Layout, int Width, int Height)
{
    // Defaults describe an uncompressed 24-bit file; each layout overrides what differs.
    int Bits = 24;
    std::uint32_t Compression = 0;
    int PaletteSize = 0;
    QByteArray Masks;
    // Pixels of Depth bits whose red, green and blue lie under the given masks.
    auto Bitfields = [&](int Depth, std::uint32_t Red, std::uint32_t Green, std::uint32_t Blue) {
        Bits = Depth;
        // Compression 3 with three masks, written between the info header and the palette; Headers
        // counts them as part of Extra.
        Compression = 3;
        Put32(Masks, Red);
        Put32(Masks, Green);
        Put32(Masks, Blue);
    };
    switch (Layout) {
    case TBmpLayout::Bits1:
        Bits = 1;
        PaletteSize = 2;
        break;
    case TBmpLayout::Bits4:
        Bits = 4;
        PaletteSize = 16;
        break;
    case TBmpLayout::Bits8:
        Bits = 8;
        PaletteSize = 256;
        break;
    case TBmpLayout::Rle8:
        Bits = 8;
        PaletteSize = 256;
        // Compression 1 is 8-bit run-length encoding.
        Compression = 1;
        break;
    // 16 bits without masks means 5-5-5, which the pixel loop writes for this layout.
    case TBmpLayout::Bits16: Bits = 16; break;
    case TBmpLayout::Bits16Bitfields555: Bitfields(16, 0x7C00, 0x03E0, 0x001F); break;
    case TBmpLayout::Bits16Bitfields565: Bitfields(16, 0xF800, 0x07E0, 0x001F); break;
    // Four-bit channels with red lowest and blue highest, the reverse of the usual order.
    case TBmpLayout::Bits16OddMasks: Bitfields(16, 0x000F, 0x00F0, 0x0F00); break;
    case TBmpLayout::Bits24:
    case TBmpLayout::Bits24TopDown: break;
    case TBmpLayout::Bits32: Bits = 32; break;
    case TBmpLayout::Bits32Bitfields: Bitfields(32, 0xFF0000, 0x00FF00, 0x0000FF); break;
    }
    QByteArray Palette;
    for (int I = 0; I < PaletteSize; ++I) {
        // Entries past 7 are grey and no pixel uses them.
        const QRgb C = I < 8 ? PureColours[I] : 0x808080;
        Palette.append(char(qBlue(C))).append(char(qGreen(C))).append(char(qRed(C))).append(char(0));
    }

    const bool TopDown = Layout == TBmpLayout::Bits24TopDown;
    QByteArray Data;
    for (int R = 0; R < Height; ++R) {
        // Rows go bottom-up unless TopDown, which the negative height below announces.
        const int Y = TopDown ? R : Height - 1 - R;
        QByteArray Row;
        // Each RLE pixel is its own run of count 1; each row ends with 0,0 and the picture with
        // 0,1.
        if (Layout == TBmpLayout::Rle8) {
            for (int X = 0; X < Width; ++X)
                Row.append(char(1)).append(char(ColourIndex(Layout, X, Y)));
            Row.append(char(0)).append(char(0));  // end of line
            Data.append(Row);
            continue;
        }
        std::uint32_t Acc = 0;
        int AccBits = 0;
        for (int X = 0; X < Width; ++X) {
            const int I = ColourIndex(Layout, X, Y);
            const QRgb C = PureColours[I];
            // Each channel is 0 or 255, so it reduces to on or off; a full mask stands for 255.
            const bool Rr = qRed(C), G = qGreen(C), B = qBlue(C);
            switch (Bits) {
            case 1:
            case 4:
            case 8:
                // Indices pack most significant first: for 4 bits, indices 0 and 3 at X 0 and X 1
                // give the byte 0x03.
                Acc = (Acc << Bits) | std::uint32_t(I);
                AccBits += Bits;
                if (AccBits == 8) {
                    Row.append(char(Acc));
                    Acc = 0;
                    AccBits = 0;
                }
                break;
            case 16: {
                std::uint16_t V = 0;
                if (Layout == TBmpLayout::Bits16Bitfields565)
                    V = std::uint16_t((Rr ? 0xF800 : 0) | (G ? 0x07E0 : 0) | (B ? 0x001F : 0));
                else if (Layout == TBmpLayout::Bits16OddMasks)
                    V = std::uint16_t((Rr ? 0x000F : 0) | (G ? 0x00F0 : 0) | (B ? 0x0F00 : 0));
                else
                    V = std::uint16_t((Rr ? 0x7C00 : 0) | (G ? 0x03E0 : 0) | (B ? 0x001F : 0));
                Put16(Row, V);
                break;
            }
            default:
                Row.append(char(qBlue(C))).append(char(qGreen(C))).append(char(qRed(C)));
                if (Bits == 32)
                    Row.append(char(0));  // as most writers leave it
            }
        }
        // A partial last byte is shifted so its pixels sit in the high bits: three 1-bit pixels
        // 0,1,0 give 0b010 << 5 = 0x40.
        if (AccBits > 0)
            Row.append(char(Acc << (8 - AccBits)));
        // Every row is padded to a multiple of 4 bytes; RLE rows skip this.
        while (Row.size() % 4)
            Row.append(char(0));
        Data.append(Row);
    }
    if (Layout == TBmpLayout::Rle8)
        Data.append(char(0)).append(char(1));  // end of picture

    QByteArray File = Headers(Width, TopDown ? -Height : Height, Bits, Compression,
                              std::uint32_t(Masks.size() + Palette.size()), std::uint32_t(Data.size()));
    File.append(Masks).append(Palette).append(Data);
    return File;
}

QByteArray BmpHeaderOnly(std::int32_t Width, std::int32_t Height, int BitCount, std::uint32_t Compression)
{
    QByteArray File = Headers(Width, Height, BitCount, Compression, 0, 0);
    // Data size 0 and 64 zero bytes: the headers claim Width x Height pixels that the file does
    // not hold.
    File.append(QByteArray(64, '\0'));
    return File;
}

bool WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    // False when the file cannot be opened or fewer bytes are written.
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

QByteArray ReadBytes(const QString& Path)
{
    QFile File(Path);
    // An unreadable file and an empty one both give an empty array.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}
