#include "codecs/BmpIndexed.h"

#include "codecs/BmpFile.h"
#include "codecs/PictureFault.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <new>

namespace {

constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;

[[noreturn]] void Fail(const QString& FileName, TPictureFault Fault, const QString& Detail)
{
    FailPicture(FileName, Fault, QStringLiteral("BMP"), Detail);
}

struct TPalette {
    std::array<uchar, 256 * 3> Rgb{};
    int Count = 0;
};

// The palette the header describes: as many entries as it says it uses (all the bit count allows
// when it says none), but never more than fit between the headers and the pixels. An old core
// header has no count at all, so there the room alone tells.
TPalette ReadPalette(const QByteArray& Bytes, const TBmpHeader& Header, const QString& FileName)
{
    const bool Core = Header.InfoSize == 12;
    const int EntrySize = Core ? 3 : 4;
    const int Most = 1 << Header.BitCount;
    std::int64_t Count = Header.ColoursUsed > 0 ? std::min<std::int64_t>(Header.ColoursUsed, Most) : Most;
    Count = std::clamp<std::int64_t>(Bytes.size() / EntrySize, 0, Count);
    if (Count == 0)
        Fail(FileName, TPictureFault::Damaged,
             QStringLiteral("нет палитры при %1 битах на точку").arg(Header.BitCount));
    TPalette Palette;
    Palette.Count = int(Count);
    const auto* Entries = reinterpret_cast<const uchar*>(Bytes.constData());
    for (int I = 0; I < Palette.Count; ++I) {
        const uchar* E = Entries + std::int64_t(I) * EntrySize;  // blue, green, red
        Palette.Rgb[std::size_t(I) * 3] = E[2];
        Palette.Rgb[std::size_t(I) * 3 + 1] = E[1];
        Palette.Rgb[std::size_t(I) * 3 + 2] = E[0];
    }
    return Palette;
}

// Writes palette colours into the picture, checking every index against the palette.
class TPixelWriter {
public:
    TPixelWriter(QImage& Image, const TPalette& Palette, const QString& FileName)
        : FBits(Image.bits()),
          FStride(Image.bytesPerLine()),
          FPalette(Palette),
          FFileName(FileName)
    {}
    void Put(int X, int Y, int Index)
    {
        if (Index >= FPalette.Count)
            Fail(FFileName, TPictureFault::Damaged,
                 QStringLiteral("у точки (%1, %2) цвет номер %3, а в палитре %4 цветов")
                     .arg(X)
                     .arg(Y)
                     .arg(Index)
                     .arg(FPalette.Count));
        uchar* P = FBits + qsizetype(Y) * FStride + qsizetype(X) * 3;
        const uchar* C = FPalette.Rgb.data() + std::size_t(Index) * 3;
        P[0] = C[0];
        P[1] = C[1];
        P[2] = C[2];
    }

private:
    uchar* FBits;
    qsizetype FStride;
    const TPalette& FPalette;
    const QString& FFileName;
};

std::int64_t PlainRowBytes(const TBmpHeader& Header)
{
    return (Header.Width * Header.BitCount + 31) / 32 * 4;
}

void DecodePlain(const QByteArray& Bytes, const TBmpHeader& Header, TPixelWriter& Out, const QString& FileName)
{
    const int Bits = Header.BitCount;
    const std::int64_t RowBytes = PlainRowBytes(Header);
    if (Bytes.size() < RowBytes * Header.Height)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("точки изображения обрываются"));
    const int Mask = (1 << Bits) - 1;
    const auto* Pixels = reinterpret_cast<const uchar*>(Bytes.constData());
    for (std::int64_t R = 0; R < Header.Height; ++R) {
        const uchar* Row = Pixels + R * RowBytes;
        const int Y = int(Header.TopDown ? R : Header.Height - 1 - R);
        for (std::int64_t X = 0; X < Header.Width; ++X) {
            const std::int64_t Bit = X * Bits;
            const int Shift = 8 - Bits - int(Bit % 8);
            Out.Put(int(X), Y, (Row[Bit / 8] >> Shift) & Mask);
        }
    }
}

// The codes of a run-length stream: a count and a value, or after a zero count an escape.
enum TRunLengthEscape : uchar { rlEndOfRow = 0, rlEndOfPicture = 1, rlMove = 2 };

// Rows of a run-length stream count from the bottom of the picture. A move may reach the end of a
// row or the row past the last one, as an end code does; only writing pixels there is an overrun.
class TRunLengthDecoder {
public:
    TRunLengthDecoder(const TIndexedBmpBytes& Bytes, const TBmpHeader& Header, TPixelWriter& Out,
                      const QString& FileName)
        : FData(reinterpret_cast<const uchar*>(Bytes.Pixels.constData())),
          FSize(Bytes.Pixels.size()),
          FClipped(Bytes.PixelsClipped),
          FFourBit(Header.Compression == BiRle4),
          FWidth(Header.Width),
          FHeight(Header.Height),
          FOut(Out),
          FFileName(FileName)
    {}

    void Decode()
    {
        for (;;) {
            if (FAt + 2 > FSize) {
                if (FRow >= FHeight)
                    return;  // every row is there; the end code alone is missing
                RanOut();
            }
            const int Count = FData[FAt];
            const int Code = FData[FAt + 1];
            FAt += 2;
            if (Count > 0)
                Run(Count, Code);
            else if (Code == rlEndOfRow)
                EndOfRow();
            else if (Code == rlEndOfPicture)
                return;
            else if (Code == rlMove)
                Move();
            else
                Literal(Code);
        }
    }

private:
    [[noreturn]] void RanOut() const
    {
        if (FClipped)
            Fail(FFileName, TPictureFault::Damaged,
                 QStringLiteral("сжатых данных больше, чем может занять изображение %1 x %2").arg(FWidth).arg(FHeight));
        Fail(FFileName, TPictureFault::CutShort,
             QStringLiteral("сжатые данные кончаются на строке %1 из %2").arg(FRow).arg(FHeight));
    }

    void CheckWrite(std::int64_t Count) const
    {
        if (FRow >= FHeight)
            Fail(FFileName, TPictureFault::Damaged,
                 QStringLiteral("сжатые данные пишут точки ниже последней из %1 строк").arg(FHeight));
        if (FX + Count > FWidth)
            Fail(FFileName, TPictureFault::Damaged,
                 QStringLiteral("сжатые данные пишут %1 точек со столбца %2 в строку из %3 (строка %4)")
                     .arg(Count)
                     .arg(FX)
                     .arg(FWidth)
                     .arg(FRow));
    }

    void Put(int Index)
    {
        FOut.Put(int(FX), int(FHeight - 1 - FRow), Index);
        ++FX;
    }

    // Count pixels of one value, or of two alternating ones at 4 bits.
    void Run(int Count, int Value)
    {
        CheckWrite(Count);
        for (int I = 0; I < Count; ++I)
            Put(FFourBit ? ((I % 2 == 0) ? Value >> 4 : Value & 15) : Value);
    }

    void EndOfRow()
    {
        ++FRow;
        FX = 0;
        if (FRow > FHeight)
            Fail(FFileName, TPictureFault::Damaged, QStringLiteral("в сжатых данных больше %1 строк").arg(FHeight));
    }

    // Right, then down.
    void Move()
    {
        if (FAt + 2 > FSize)
            RanOut();
        FX += FData[FAt];
        FRow += FData[FAt + 1];
        FAt += 2;
        if (FX > FWidth || FRow > FHeight || (FRow == FHeight && FX > 0))
            Fail(FFileName, TPictureFault::Damaged,
                 QStringLiteral("переход к столбцу %1 строки %2 выходит за изображение %3 x %4")
                     .arg(FX)
                     .arg(FRow)
                     .arg(FWidth)
                     .arg(FHeight));
    }

    // Count literal pixels, padded to a whole word.
    void Literal(int Count)
    {
        const std::int64_t Bytes = FFourBit ? (Count + 1) / 2 : Count;
        if (FAt + Bytes > FSize)
            RanOut();
        CheckWrite(Count);
        const uchar* P = FData + FAt;
        for (int I = 0; I < Count; ++I)
            Put(FFourBit ? ((I % 2 == 0) ? P[I / 2] >> 4 : P[I / 2] & 15) : P[I]);
        FAt += (Bytes + 1) & ~std::int64_t(1);
    }

    const uchar* FData;
    std::int64_t FSize;
    bool FClipped;
    bool FFourBit;
    std::int64_t FWidth;
    std::int64_t FHeight;
    TPixelWriter& FOut;
    const QString& FFileName;
    std::int64_t FAt = 0;
    std::int64_t FX = 0;
    std::int64_t FRow = 0;
};

}  // namespace

std::int64_t MostIndexedPixelBytes(const TBmpHeader& Header)
{
    if (Header.Compression != BiRle8 && Header.Compression != BiRle4)
        return PlainRowBytes(Header) * Header.Height;
    // At most four bytes a pixel (a move one to the right), two for each row's end and move down,
    // and the end code: generously rounded up.
    return 4 * (Header.Width + 2) * (Header.Height + 2) + 16;
}

QImage ReadIndexedBmp(const TIndexedBmpBytes& Bytes, const TBmpHeader& Header, const QString& FileName)
{
    const bool RunLength = Header.Compression == BiRle8 || Header.Compression == BiRle4;
    if (RunLength && Header.TopDown)
        Fail(FileName, TPictureFault::Damaged, QStringLiteral("сжатый файл заявляет строки сверху вниз"));
    if (std::int64_t(Header.DataOffset) >= Bytes.FileSize)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("файл кончается раньше точек изображения"));
    const TPalette Palette = ReadPalette(Bytes.Palette, Header, FileName);

    QImage Image;
    try {
        Image = QImage(int(Header.Width), int(Header.Height), QImage::Format_RGB888);
    } catch (const std::bad_alloc&) {
        Image = QImage();
    }
    if (Image.isNull())
        Fail(FileName, TPictureFault::TooLarge,
             QStringLiteral("недостаточно памяти для изображения %1 x %2 точек").arg(Header.Width).arg(Header.Height));

    TPixelWriter Out(Image, Palette, FileName);
    if (RunLength) {
        // Skipped pixels are colour 0.
        for (int Y = 0; Y < Image.height(); ++Y) {
            uchar* P = Image.scanLine(Y);
            for (int X = 0; X < Image.width(); ++X, P += 3)
                std::copy_n(Palette.Rgb.data(), 3, P);
        }
        TRunLengthDecoder(Bytes, Header, Out, FileName).Decode();
    } else {
        DecodePlain(Bytes.Pixels, Header, Out, FileName);
    }
    return Image;
}
