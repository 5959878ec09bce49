// Writes the starting corpus of the picture-loader fuzzers: small, valid BMP and JPEG files of
// every layout the loaders accept or refuse on purpose, and a few broken ones.
// Usage: make_fuzz_seeds <folder>   (files go to <folder>/jpeg and <folder>/bmp)

#include "TestPictures.h"

#include <QDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

struct TJpegOptions {
    const char* Name;
    int Quality;
    bool Progressive;
    bool Grey;
    bool Full444;        // no chroma subsampling
    int RestartRows;     // 0: no restart markers
    bool Arithmetic;
    bool Optimize;
};

QByteArray Encode(const QImage& Rgb, const TJpegOptions& O)
{
    jpeg_compress_struct Info;
    jpeg_error_mgr Err;
    Info.err = jpeg_std_error(&Err);
    jpeg_create_compress(&Info);
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = JDIMENSION(Rgb.width());
    Info.image_height = JDIMENSION(Rgb.height());
    Info.input_components = O.Grey ? 1 : 3;
    Info.in_color_space = O.Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, O.Quality, TRUE);
    if (O.Full444 && !O.Grey)
        for (int C = 0; C < Info.num_components; ++C)
            Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor = 1;
    Info.restart_in_rows = O.RestartRows;
    Info.arith_code = O.Arithmetic ? TRUE : FALSE;
    Info.optimize_coding = O.Optimize ? TRUE : FALSE;
    if (O.Progressive)
        jpeg_simple_progression(&Info);
    jpeg_start_compress(&Info, TRUE);
    std::vector<unsigned char> Row(std::size_t(Rgb.width()) * 3);
    while (Info.next_scanline < Info.image_height) {
        const uchar* Src = Rgb.constScanLine(int(Info.next_scanline));
        for (int X = 0; X < Rgb.width(); ++X)
            if (O.Grey)
                Row[std::size_t(X)] = Src[X * 3 + 1];
            else
                for (int C = 0; C < 3; ++C)
                    Row[std::size_t(X * 3 + C)] = Src[X * 3 + C];
        JSAMPROW Rows[1] = {Row.data()};
        jpeg_write_scanlines(&Info, Rows, 1);
    }
    jpeg_finish_compress(&Info);
    QByteArray Result(reinterpret_cast<const char*>(Buffer), qsizetype(Size));
    jpeg_destroy_compress(&Info);
    std::free(Buffer);
    return Result;
}

// The old 12-byte core header with a 24-bit picture, which the writers in the tests do not make.
QByteArray CoreHeaderBmp(int Width, int Height)
{
    const int RowBytes = (Width * 3 + 3) / 4 * 4;
    QByteArray D(14 + 12 + RowBytes * Height, '\0');
    char* P = D.data();
    P[0] = 'B';
    P[1] = 'M';
    qToLittleEndian<std::uint32_t>(std::uint32_t(D.size()), P + 2);
    qToLittleEndian<std::uint32_t>(26, P + 10);
    qToLittleEndian<std::uint32_t>(12, P + 14);
    qToLittleEndian<std::uint16_t>(std::uint16_t(Width), P + 18);
    qToLittleEndian<std::uint16_t>(std::uint16_t(Height), P + 20);
    qToLittleEndian<std::uint16_t>(1, P + 22);
    qToLittleEndian<std::uint16_t>(24, P + 24);
    for (int I = 26; I < D.size(); ++I)
        P[I] = char(I * 29);
    return D;
}

bool Write(const QString& Path, const QByteArray& Bytes)
{
    if (WriteBytes(Path, Bytes))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
}

}   // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", Argv[0]);
        return 2;
    }
    const QString Root = QString::fromLocal8Bit(Argv[1]);
    const QString JpegDir = Root + QStringLiteral("/jpeg");
    const QString BmpDir = Root + QStringLiteral("/bmp");
    if (!QDir().mkpath(JpegDir) || !QDir().mkpath(BmpDir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(Root));
        return 1;
    }
    bool Ok = true;

    const TJpegOptions JpegKinds[] = {
        {"baseline-q75", 75, false, false, false, 0, false, false},
        {"baseline-q100-444", 100, false, false, true, 0, false, false},
        {"baseline-q10-optimized", 10, false, false, false, 0, false, true},
        {"progressive-q75", 75, true, false, false, 0, false, false},
        {"progressive-q90-444", 90, true, false, true, 0, false, false},
        {"grey-q80", 80, false, true, false, 0, false, false},
        {"grey-progressive-q60", 60, true, true, false, 0, false, false},
        {"restart-q70", 70, false, false, false, 1, false, false},
        {"arithmetic-q75", 75, false, false, false, 0, true, false},
        {"arithmetic-progressive-q75", 75, true, false, false, 0, true, false},
    };
    const QSize Sizes[] = {{1, 1}, {9, 7}, {33, 17}};
    for (const TJpegOptions& O : JpegKinds)
        for (const QSize S : Sizes) {
            const QImage Picture = S.width() > 8 ? SmoothPicture(S.width(), S.height()) : NoisePicture(S.width(), S.height(), 3);
            const QByteArray Bytes = Encode(Picture, O);
            const QString Base = JpegDir + QStringLiteral("/%1-%2x%3").arg(QLatin1String(O.Name)).arg(S.width()).arg(S.height());
            Ok = Write(Base + QStringLiteral(".jpg"), Bytes) && Ok;
            if (S.width() == 33)   // cut inside the entropy data
                Ok = Write(Base + QStringLiteral("-cut.jpg"), Bytes.left(Bytes.size() * 2 / 3)) && Ok;
        }
    Ok = Write(JpegDir + QStringLiteral("/noise-q95-24x16.jpg"), EncodeJpeg(NoisePicture(24, 16, 9), 95, false)) && Ok;

    const TBmpLayout Layouts[] = {
        TBmpLayout::Bits1, TBmpLayout::Bits4, TBmpLayout::Bits8, TBmpLayout::Rle8, TBmpLayout::Bits16,
        TBmpLayout::Bits16Bitfields555, TBmpLayout::Bits16Bitfields565, TBmpLayout::Bits16OddMasks,
        TBmpLayout::Bits24, TBmpLayout::Bits24TopDown, TBmpLayout::Bits32, TBmpLayout::Bits32Bitfields,
    };
    int Index = 0;
    for (const TBmpLayout L : Layouts) {
        for (const QSize S : {QSize(1, 1), QSize(7, 5)})
            Ok = Write(BmpDir + QStringLiteral("/layout%1-%2x%3.bmp").arg(Index).arg(S.width()).arg(S.height()),
                       MakeBmp(L, S.width(), S.height())) && Ok;
        ++Index;
    }
    Ok = Write(BmpDir + QStringLiteral("/core-header-5x3.bmp"), CoreHeaderBmp(5, 3)) && Ok;
    Ok = Write(BmpDir + QStringLiteral("/header-only-8x8.bmp"), BmpHeaderOnly(8, 8)) && Ok;
    Ok = Write(BmpDir + QStringLiteral("/rle8-header-only-8x8.bmp"), BmpHeaderOnly(8, 8, 8, 1)) && Ok;
    const QByteArray Cut = MakeBmp(TBmpLayout::Bits24, 6, 6);
    Ok = Write(BmpDir + QStringLiteral("/cut-6x6.bmp"), Cut.left(Cut.size() - 10)) && Ok;
    return Ok ? 0 : 1;
}
