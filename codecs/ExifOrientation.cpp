/*
 * Reads the orientation tag from the first directory of an Exif block's TIFF data and builds an
 * upright RGB888 copy of a picture. ExifOrientation checks the prefix, the byte order letters and
 * the TIFF header value, then scans the directory's 12-byte entries, bounds-checking reads through
 * TTiffReader; any doubt answers 1. OrientedPicture maps each shown pixel back to a stored one
 * with TSourceOf and copies it tile by tile.
 */
#include "codecs/ExifOrientation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The tag number, and the TIFF type code for a 16-bit unsigned value, the only type accepted for
// it.
constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;

class TTiffReader {
public:
    TTiffReader(const unsigned char* Data, std::size_t Size, bool BigEndian) : FData(Data), FSize(Size), FBig(BigEndian)
    {}
    // Written as a subtraction so that a huge At or Count cannot wrap around; true when Count
    // bytes from At lie inside the data.
    bool Has(std::size_t At, std::size_t Count) const { return At <= FSize && Count <= FSize - At; }
    std::uint16_t U16(std::size_t At) const
    {
        return FBig ? std::uint16_t(FData[At] << 8 | FData[At + 1]) : std::uint16_t(FData[At + 1] << 8 | FData[At]);
    }
    std::uint32_t U32(std::size_t At) const
    {
        const std::uint32_t A = U16(At), B = U16(At + 2);
        // Joins two 16-bit halves; in little-endian data the later half is the high one, so bytes
        // 08 00 00 00 give 8.
        return FBig ? (A << 16 | B) : (B << 16 | A);
    }

private:
    const unsigned char* FData;
    std::size_t FSize;
    bool FBig;
};

// Where the stored pixel of a shown one lies, for a stored picture of Width x Height.
struct TSourceOf {
    int Orientation, Width, Height;
    // Maps a shown pixel to its stored one; orientation 6 on a stored 4 x 3 picture sends shown
    // (2, 0) to stored (0, 0) and shown (0, 0) to stored (0, 2).
    void operator()(int X, int Y, int& SX, int& SY) const
    {
        switch (Orientation) {
        case 2:
            SX = Width - 1 - X;
            SY = Y;
            break;
        case 3:
            SX = Width - 1 - X;
            SY = Height - 1 - Y;
            break;
        case 4:
            SX = X;
            SY = Height - 1 - Y;
            break;
        case 5:
            SX = Y;
            SY = X;
            break;
        case 6:
            SX = Y;
            SY = Height - 1 - X;
            break;
        case 7:
            SX = Width - 1 - Y;
            SY = Height - 1 - X;
            break;
        case 8:
            SX = Width - 1 - Y;
            SY = X;
            break;
        default:
            SX = X;
            SY = Y;
            break;
        }
    }
};

}  // namespace

int ExifOrientation(const unsigned char* Data, std::size_t Size)
{
    constexpr std::size_t Head = 6;  // "Exif" and two zero bytes
    if (!Data || Size < Head + 8 || std::memcmp(Data, "Exif\0\0", Head) != 0)
        return 1;
    const unsigned char* Tiff = Data + Head;
    const std::size_t TiffSize = Size - Head;
    const bool Big = Tiff[0] == 'M' && Tiff[1] == 'M';
    if (!Big && !(Tiff[0] == 'I' && Tiff[1] == 'I'))
        return 1;
    const TTiffReader R(Tiff, TiffSize, Big);
    // 42 is the TIFF header's fixed value, after the two byte order letters.
    if (R.U16(2) != 42)
        return 1;
    // The directory's offset counts from the TIFF header, not from the Exif prefix.
    const std::size_t Ifd = R.U32(4);
    if (!R.Has(Ifd, 2))
        return 1;
    const std::size_t Count = R.U16(Ifd);
    for (std::size_t I = 0; I < Count; ++I) {
        const std::size_t Entry = Ifd + 2 + I * 12;
        if (!R.Has(Entry, 12))
            return 1;
        if (R.U16(Entry) != OrientationTag)
            continue;
        // The tag found but not one SHORT ends the search with 1; a later duplicate entry is never
        // read.
        if (R.U16(Entry + 2) != ShortType || R.U32(Entry + 4) != 1)
            return 1;
        // A single SHORT sits in the first two bytes of the value field in either byte order.
        const int Value = R.U16(Entry + 8);
        return Value >= 1 && Value <= 8 ? Value : 1;
    }
    return 1;
}

namespace {

// One tile of the shown picture, Tile pixels square or what is left of it at the edges.
void CopyTile(const QImage& Image, const TSourceOf& Source, QImage& Shown, int TX, int TY, int Tile)
{
    const uchar* Src = Image.constBits();
    const qsizetype SrcStride = Image.bytesPerLine();
    for (int Y = TY; Y < std::min(TY + Tile, Shown.height()); ++Y) {
        uchar* Out = Shown.scanLine(Y) + qsizetype(TX) * 3;
        for (int X = TX; X < std::min(TX + Tile, Shown.width()); ++X, Out += 3) {
            int SX = 0, SY = 0;
            Source(X, Y, SX, SY);
            const uchar* In = Src + qsizetype(SY) * SrcStride + qsizetype(SX) * 3;
            Out[0] = In[0];
            Out[1] = In[1];
            Out[2] = In[2];
        }
    }
}

}  // namespace

QImage OrientedPicture(const QImage& Image, int Orientation)
{
    // Other formats come back unchanged, since CopyTile assumes 3 bytes a pixel.
    if (Orientation < 2 || Orientation > 8 || Image.format() != QImage::Format_RGB888)
        return Image;
    const int Width = Image.width();
    const int Height = Image.height();
    // Values 5 to 8 exchange the sides: a stored 4 x 3 picture shows as 3 x 4.
    const bool Swap = Orientation >= 5;
    QImage Shown(Swap ? Height : Width, Swap ? Width : Height, QImage::Format_RGB888);
    if (Shown.isNull())
        throw std::bad_alloc();
    const TSourceOf Source{Orientation, Width, Height};
    // In tiles, so that the rows read across by a turn stay in the cache.
    constexpr int Tile = 32;
    for (int TY = 0; TY < Shown.height(); TY += Tile)
        for (int TX = 0; TX < Shown.width(); TX += Tile)
            CopyTile(Image, Source, Shown, TX, TY, Tile);
    return Shown;
}
