// Writes the starting corpus of the picture-loader fuzzers: small, valid BMP and JPEG files of
// every layout the loaders accept or refuse on purpose, and a few broken ones.
// Usage: make_fuzz_seeds <folder>   (files go to <folder>/jpeg and <folder>/bmp)

#include "support/TestPictures.h"

#include <QDir>
#include <QtEndian>

#include <cstdio>

namespace {

// One JPEG seed kind: Name starts the seed's file name and Options go unchanged to EncodeJpeg.
struct TJpegKind {
    const char* Name;
    TJpegEncodeOptions Options;
};

// The old 12-byte core header with a 24-bit picture, which the writers in the tests do not make.
QByteArray CoreHeaderBmp(int Width, int Height)
{
    // Each pixel row is padded to a multiple of four bytes: for Width 5, 15 bytes round up to (15
    // + 3) / 4 * 4 = 16.
    const int RowBytes = (Width * 3 + 3) / 4 * 4;
    // The 14-byte file header, the 12-byte core header, then the rows: 26 + 16 * 3 = 74 bytes for
    // 5 x 3.
    QByteArray D(14 + 12 + RowBytes * Height, '\0');
    char* P = D.data();
    P[0] = 'B';
    P[1] = 'M';
    qToLittleEndian<std::uint32_t>(std::uint32_t(D.size()), P + 2);
    // The pixels start at offset 26, straight after both headers.
    qToLittleEndian<std::uint32_t>(26, P + 10);
    // A header size of 12 marks the core header, whose width and height are 16-bit fields.
    qToLittleEndian<std::uint32_t>(12, P + 14);
    qToLittleEndian<std::uint16_t>(std::uint16_t(Width), P + 18);
    qToLittleEndian<std::uint16_t>(std::uint16_t(Height), P + 20);
    qToLittleEndian<std::uint16_t>(1, P + 22);
    qToLittleEndian<std::uint16_t>(24, P + 24);
    // The pixel bytes take the fixed pattern I * 29 cut to a char, so every run writes the same
    // file and the picture is not one flat colour.
    for (int I = 26; I < D.size(); ++I)
        P[I] = char(I * 29);
    return D;
}

// Reports the failure and returns false instead of stopping, so main goes on writing the other
// seeds.
bool Write(const QString& Path, const QByteArray& Bytes)
{
    if (WriteBytes(Path, Bytes))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
}

}  // namespace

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
    // Each write is "Write(...) && Ok", with Write first, so a failure never skips the seeds after
    // it.
    bool Ok = true;

    const TJpegKind JpegKinds[] = {
        {"baseline-q75", {.Quality = 75}},
        {"baseline-q100-444", {.Quality = 100, .Full444 = true}},
        {"baseline-q10-optimized", {.Quality = 10, .Optimize = true}},
        {"progressive-q75", {.Quality = 75, .Progressive = true}},
        {"progressive-q90-444", {.Quality = 90, .Progressive = true, .Full444 = true}},
        {"grey-q80", {.Quality = 80, .Grey = true}},
        {"grey-progressive-q60", {.Quality = 60, .Progressive = true, .Grey = true}},
        {"restart-q70", {.Quality = 70, .RestartRows = 1}},
        {"arithmetic-q75", {.Quality = 75, .Arithmetic = true}},
        {"arithmetic-progressive-q75", {.Quality = 75, .Progressive = true, .Arithmetic = true}},
    };
    // A single pixel and two sizes that are not multiples of 8, so the pictures end in partial
    // blocks.
    const QSize Sizes[] = {{1, 1}, {9, 7}, {33, 17}};
    for (const TJpegKind& K : JpegKinds)
        for (const QSize S : Sizes) {
            // Pictures wider than 8 are smooth; the smaller ones are noise.
            const QImage Picture =
                S.width() > 8 ? SmoothPicture(S.width(), S.height()) : NoisePicture(S.width(), S.height(), 3);
            const QByteArray Bytes = EncodeJpeg(Picture, K.Options);
            const QString Base =
                JpegDir + QStringLiteral("/%1-%2x%3").arg(QLatin1String(K.Name)).arg(S.width()).arg(S.height());
            Ok = Write(Base + QStringLiteral(".jpg"), Bytes) && Ok;
            // Only the 33-wide seeds also get a copy cut to two thirds of its size: 900 bytes keep
            // 600.
            if (S.width() == 33)  // cut inside the entropy data
                Ok = Write(Base + QStringLiteral("-cut.jpg"), Bytes.left(Bytes.size() * 2 / 3)) && Ok;
        }
    // One extra seed from the other EncodeJpeg overload.
    Ok = Write(JpegDir + QStringLiteral("/noise-q95-24x16.jpg"), EncodeJpeg(NoisePicture(24, 16, 9), 95, false)) && Ok;

    const TBmpLayout Layouts[] = {
        TBmpLayout::Bits1,
        TBmpLayout::Bits4,
        TBmpLayout::Bits8,
        TBmpLayout::Rle8,
        TBmpLayout::Bits16,
        TBmpLayout::Bits16Bitfields555,
        TBmpLayout::Bits16Bitfields565,
        TBmpLayout::Bits16OddMasks,
        TBmpLayout::Bits24,
        TBmpLayout::Bits24TopDown,
        TBmpLayout::Bits32,
        TBmpLayout::Bits32Bitfields,
    };
    // Index follows the list order, so the files are named layout0 to layout11, each in both
    // sizes.
    int Index = 0;
    for (const TBmpLayout L : Layouts) {
        for (const QSize S : {QSize(1, 1), QSize(7, 5)})
            Ok = Write(BmpDir + QStringLiteral("/layout%1-%2x%3.bmp").arg(Index).arg(S.width()).arg(S.height()),
                       MakeBmp(L, S.width(), S.height()))
              && Ok;
        ++Index;
    }
    Ok = Write(BmpDir + QStringLiteral("/core-header-5x3.bmp"), CoreHeaderBmp(5, 3)) && Ok;
    // A BMP with a header and no pixel data.
    Ok = Write(BmpDir + QStringLiteral("/header-only-8x8.bmp"), BmpHeaderOnly(8, 8)) && Ok;
    Ok = Write(BmpDir + QStringLiteral("/rle8-header-only-8x8.bmp"), BmpHeaderOnly(8, 8, 8, 1)) && Ok;
    const QByteArray Cut = MakeBmp(TBmpLayout::Bits24, 6, 6);
    // Dropping the last 10 bytes leaves the final pixel row short.
    Ok = Write(BmpDir + QStringLiteral("/cut-6x6.bmp"), Cut.left(Cut.size() - 10)) && Ok;
    // Exits 1 if any seed could not be written, though all the others were still written.
    return Ok ? 0 : 1;
}
