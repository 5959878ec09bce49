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
TPalette ReadPalette(const uchar* File, std::int64_t Size, const TBmpHeader& Header, const QString& FileName)
{
    const bool Core = Header.InfoSize == 12;
    const int EntrySize = Core ? 3 : 4;
    const std::int64_t Start = 14 + std::int64_t(Header.InfoSize);
    const int Most = 1 << Header.BitCount;
    std::int64_t Count = Header.ColoursUsed > 0 ? std::min<std::int64_t>(Header.ColoursUsed, Most) : Most;
    const std::int64_t End = std::min<std::int64_t>(Header.DataOffset, Size);
    Count = std::clamp<std::int64_t>((End - Start) / EntrySize, 0, Count);
    if (Count == 0)
        Fail(FileName, TPictureFault::Damaged,
             QStringLiteral("BMP file of %1 bits per pixel has no palette").arg(Header.BitCount));
    TPalette Palette;
    Palette.Count = int(Count);
    for (int I = 0; I < Palette.Count; ++I) {
        const uchar* E = File + Start + std::int64_t(I) * EntrySize;  // blue, green, red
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
                 QStringLiteral("pixel (%1, %2) has colour index %3, past the palette of %4 colours")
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

void DecodePlain(const uchar* File, std::int64_t Size, const TBmpHeader& Header, TPixelWriter& Out,
                 const QString& FileName)
{
    const int Bits = Header.BitCount;
    const std::int64_t RowBytes = (Header.Width * Bits + 31) / 32 * 4;
    if (Size < std::int64_t(Header.DataOffset) + RowBytes * Header.Height)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("BMP file is cut short"));
    const int Mask = (1 << Bits) - 1;
    for (std::int64_t R = 0; R < Header.Height; ++R) {
        const uchar* Row = File + Header.DataOffset + R * RowBytes;
        const int Y = int(Header.TopDown ? R : Header.Height - 1 - R);
        for (std::int64_t X = 0; X < Header.Width; ++X) {
            const std::int64_t Bit = X * Bits;
            const int Shift = 8 - Bits - int(Bit % 8);
            Out.Put(int(X), Y, (Row[Bit / 8] >> Shift) & Mask);
        }
    }
}

// Rows of a run-length stream count from the bottom of the picture. A move may reach the end of a
// row or the row past the last one, as an end code does; only writing pixels there is an overrun.
void DecodeRunLength(const uchar* File, std::int64_t Size, const TBmpHeader& Header, TPixelWriter& Out,
                     const QString& FileName)
{
    const bool FourBit = Header.Compression == BiRle4;
    const std::int64_t Width = Header.Width;
    const std::int64_t Height = Header.Height;
    std::int64_t At = Header.DataOffset;
    std::int64_t X = 0;
    std::int64_t Row = 0;
    const auto CutShort = [&] {
        Fail(FileName, TPictureFault::CutShort,
             QStringLiteral("run-length data ends at row %1 of %2").arg(Row).arg(Height));
    };
    const auto CheckWrite = [&](std::int64_t Count) {
        if (Row >= Height)
            Fail(FileName, TPictureFault::Damaged,
                 QStringLiteral("run-length data writes pixels below the last of %1 rows").arg(Height));
        if (X + Count > Width)
            Fail(FileName, TPictureFault::Damaged,
                 QStringLiteral("run-length data writes %1 pixels from column %2 of a row of %3 (row %4)")
                     .arg(Count)
                     .arg(X)
                     .arg(Width)
                     .arg(Row));
    };
    const auto Put = [&](int Index) {
        Out.Put(int(X), int(Height - 1 - Row), Index);
        ++X;
    };
    for (;;) {
        if (At + 2 > Size) {
            if (Row >= Height)
                return;  // every row is there; the end code alone is missing
            CutShort();
        }
        const int Count = File[At];
        const int Code = File[At + 1];
        At += 2;
        if (Count > 0) {  // a run of one value, or of two alternating ones at 4 bits
            CheckWrite(Count);
            for (int I = 0; I < Count; ++I)
                Put(FourBit ? ((I % 2 == 0) ? Code >> 4 : Code & 15) : Code);
        } else if (Code == 0) {  // end of row
            ++Row;
            X = 0;
            if (Row > Height)
                Fail(FileName, TPictureFault::Damaged,
                     QStringLiteral("run-length data has more than %1 rows").arg(Height));
        } else if (Code == 1) {  // end of picture
            return;
        } else if (Code == 2) {  // move right, then down
            if (At + 2 > Size)
                CutShort();
            X += File[At];
            Row += File[At + 1];
            At += 2;
            if (X > Width || Row > Height || (Row == Height && X > 0))
                Fail(FileName, TPictureFault::Damaged,
                     QStringLiteral("run-length move to column %1 of row %2 is outside the picture of %3 x %4")
                         .arg(X)
                         .arg(Row)
                         .arg(Width)
                         .arg(Height));
        } else {  // Code literal pixels, padded to a whole word
            const std::int64_t Bytes = FourBit ? (Code + 1) / 2 : Code;
            if (At + Bytes > Size)
                CutShort();
            CheckWrite(Code);
            for (int I = 0; I < Code; ++I)
                Put(FourBit ? ((I % 2 == 0) ? File[At + I / 2] >> 4 : File[At + I / 2] & 15) : File[At + I]);
            At += (Bytes + 1) & ~std::int64_t(1);
        }
    }
}

}  // namespace

QImage ReadIndexedBmp(const uchar* File, std::int64_t Size, const TBmpHeader& Header, const QString& FileName)
{
    const bool RunLength = Header.Compression == BiRle8 || Header.Compression == BiRle4;
    if (RunLength && Header.TopDown)
        Fail(FileName, TPictureFault::Damaged, QStringLiteral("run-length BMP file claims rows stored top-down"));
    if (std::int64_t(Header.DataOffset) >= Size)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("BMP file ends before its pixels"));
    const TPalette Palette = ReadPalette(File, Size, Header, FileName);

    QImage Image;
    try {
        Image = QImage(int(Header.Width), int(Header.Height), QImage::Format_RGB888);
    } catch (const std::bad_alloc&) {
        Image = QImage();
    }
    if (Image.isNull())
        Fail(FileName, TPictureFault::TooLarge,
             QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(Header.Width).arg(Header.Height));

    TPixelWriter Out(Image, Palette, FileName);
    if (RunLength) {
        // Skipped pixels are colour 0.
        for (int Y = 0; Y < Image.height(); ++Y) {
            uchar* P = Image.scanLine(Y);
            for (int X = 0; X < Image.width(); ++X, P += 3)
                std::copy_n(Palette.Rgb.data(), 3, P);
        }
        DecodeRunLength(File, Size, Header, Out, FileName);
    } else {
        DecodePlain(File, Size, Header, Out, FileName);
    }
    return Image;
}
