#include "codecs/BmpFile.h"

#include "codecs/EarlyWriteback.h"

#include "codecs/BmpIndexed.h"
#include "codecs/PictureFault.h"
#include "codecs/SystemReason.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int FileHeaderSize = 14;
constexpr std::int64_t MaxPaletteBytes = 256 * 4;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiAlphaBitfields = 6;

std::uint16_t U16(const QByteArray& D, int At)
{
    return qFromLittleEndian<std::uint16_t>(D.constData() + At);
}
std::uint32_t U32(const QByteArray& D, int At)
{
    return qFromLittleEndian<std::uint32_t>(D.constData() + At);
}

[[noreturn]] void Fail(const QString& FileName, TPictureFault Fault, const QString& Detail)
{
    FailPicture(FileName, Fault, QStringLiteral("BMP"), Detail);
}

// The bit counts and codings a BMP reader is asked for; anything else is a kind we do not read,
// not a cut or damaged file.
bool KnownVariant(int BitCount, std::uint32_t Compression)
{
    switch (BitCount) {
    case 1:
    case 24: return Compression == BiRgb;
    case 4: return Compression == BiRgb || Compression == BiRle4;
    case 8: return Compression == BiRgb || Compression == BiRle8;
    case 16:
    case 32: return Compression == BiRgb || Compression == BiBitfields || Compression == BiAlphaBitfields;
    default: return false;
    }
}

TPixelFormat FormatOf(int BitCount, std::uint32_t Compression, std::uint32_t R, std::uint32_t G, std::uint32_t B)
{
    const bool Masked = Compression == BiBitfields || Compression == BiAlphaBitfields;
    switch (BitCount) {
    case 1: return Compression == BiRgb ? pf1bit : pfCustom;
    case 4: return Compression == BiRgb || Compression == BiRle4 ? pf4bit : pfCustom;
    case 8: return Compression == BiRgb || Compression == BiRle8 ? pf8bit : pfCustom;
    case 16:
        if (Compression == BiRgb)
            return pf15bit;
        if (Masked && R == 0x7C00 && G == 0x03E0 && B == 0x001F)
            return pf15bit;
        if (Masked && R == 0xF800 && G == 0x07E0 && B == 0x001F)
            return pf16bit;
        return pfCustom;
    case 24: return Compression == BiRgb ? pf24bit : pfCustom;
    case 32:
        if (Compression == BiRgb)
            return pf32bit;
        if (Masked && R == 0xFF0000 && G == 0x00FF00 && B == 0x0000FF)
            return pf32bit;
        return pfCustom;
    default: return pfCustom;
    }
}

// Raises Qt's image allocation limit, which is global, to at least NeededMB for as long as it
// lives; the host program finds its own limit again on every way out of a load.
class TAllocationLimitScope {
public:
    explicit TAllocationLimitScope(int NeededMB) : FSaved(QImageReader::allocationLimit())
    {
        if (FSaved != 0 && FSaved < NeededMB)
            QImageReader::setAllocationLimit(NeededMB);
    }
    ~TAllocationLimitScope() { QImageReader::setAllocationLimit(FSaved); }
    TAllocationLimitScope(const TAllocationLimitScope&) = delete;
    TAllocationLimitScope& operator=(const TAllocationLimitScope&) = delete;

private:
    const int FSaved;
};

}  // namespace

TBmpHeader ParseBmpHeader(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() < FileHeaderSize + 12 || Data.at(0) != 'B' || Data.at(1) != 'M')
        Fail(FileName, TPictureFault::NotThisFormat, QStringLiteral("нет подписи BM в начале файла"));
    const std::uint32_t InfoSize = U32(Data, FileHeaderSize);
    TBmpHeader Header;
    Header.DataOffset = U32(Data, 10);
    Header.InfoSize = InfoSize;
    int BitCount = 0;
    std::uint32_t Compression = BiRgb;
    std::uint32_t R = 0, G = 0, B = 0;
    if (InfoSize == 12) {  // the old core header: 16-bit sizes, no compression
        Header.Width = U16(Data, 18);
        Header.Height = U16(Data, 20);
        BitCount = U16(Data, 24);
    } else if (InfoSize >= 40 && Data.size() >= FileHeaderSize + 40) {
        Header.Width = qint32(U32(Data, 18));
        Header.TopDown = qint32(U32(Data, 22)) < 0;
        Header.Height = std::llabs(qint32(U32(Data, 22)));
        BitCount = U16(Data, 28);
        Compression = U32(Data, 30);
        Header.ColoursUsed = U32(Data, 46);
        // The colour masks follow a 40-byte header, or sit at the same place inside a longer one.
        if (Data.size() >= FileHeaderSize + 52) {
            R = U32(Data, 54);
            G = U32(Data, 58);
            B = U32(Data, 62);
        }
    } else if (InfoSize >= 40) {
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("заголовок обрывается"));
    } else {
        Fail(FileName, TPictureFault::UnsupportedVariant,
             QStringLiteral("заголовок длиной %1 байт не поддерживается").arg(InfoSize));
    }
    if (Header.Width <= 0 || Header.Height <= 0)
        Fail(FileName, TPictureFault::Damaged,
             QStringLiteral("недопустимый размер %1 x %2 точек").arg(Header.Width).arg(Header.Height));
    Header.PixelFormat = FormatOf(BitCount, Compression, R, G, B);
    Header.BitCount = BitCount;
    Header.Compression = Compression;
    return Header;
}

namespace {

// Count bytes of File from At, read rather than mapped: a file another program cuts short
// meanwhile is then refused, where a mapping would end in a bus error.
QByteArray ReadAt(QFile& File, std::int64_t At, std::int64_t Count, const QString& FileName)
{
    QByteArray Bytes;
    try {
        Bytes.resize(qsizetype(Count));
    } catch (const std::bad_alloc&) {
        Fail(FileName, TPictureFault::TooLarge,
             QStringLiteral("недостаточно памяти, чтобы прочитать %1 байт").arg(Count));
    }
    if (!File.seek(At))
        Fail(FileName, TPictureFault::Unreadable, DeviceErrorText(File));
    const qint64 Got = File.read(Bytes.data(), Count);
    if (Got < 0)
        Fail(FileName, TPictureFault::Unreadable, DeviceErrorText(File));
    if (Got != Count)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("файл стал короче во время чтения"));
    return Bytes;
}

// What of a palette file its decoder needs: the palette and the pixel data, each no longer than
// the header allows, so that the sizes are known before any memory is taken.
TIndexedBmpBytes ReadIndexedBytes(QFile& File, const TBmpHeader& Header, const QString& FileName)
{
    TIndexedBmpBytes Bytes;
    Bytes.FileSize = File.size();
    const std::int64_t Offset = Header.DataOffset;
    const std::int64_t PaletteAt = FileHeaderSize + std::int64_t(Header.InfoSize);
    const std::int64_t PaletteEnd = std::min({Offset, Bytes.FileSize, PaletteAt + MaxPaletteBytes});
    if (PaletteEnd > PaletteAt)
        Bytes.Palette = ReadAt(File, PaletteAt, PaletteEnd - PaletteAt, FileName);
    if (Offset < Bytes.FileSize) {
        const std::int64_t Most = MostIndexedPixelBytes(Header);
        Bytes.PixelsClipped = Bytes.FileSize - Offset > Most;
        Bytes.Pixels = ReadAt(File, Offset, std::min(Bytes.FileSize - Offset, Most), FileName);
    }
    return Bytes;
}

// A file of 16 bits a pixel or more through Qt's reader.
QImage ReadWithQt(QFile& File, const TBmpHeader& Header, const QString& FileName)
{
    // Qt fills missing rows of a cut file silently; a picture with made-up rows must not pass.
    const std::int64_t RowBytes = (Header.Width * Header.BitCount + 31) / 32 * 4;
    const std::int64_t Need = std::int64_t(Header.DataOffset) + RowBytes * Header.Height;
    if (File.size() < Need)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("точки изображения обрываются"));

    // Qt refuses images above its own limit (256 MB by default); ours is the pixel cap, which
    // Qt may hold at 4 bytes a pixel while reading.
    const TAllocationLimitScope Limit(int(MaxPicturePixels * 4 / (1024 * 1024)) + 1);

    // The extension decides the format, never the contents.
    File.seek(0);
    QImageReader Reader(&File, "bmp");
    Reader.setAutoTransform(false);
    QImage Image;
    try {
        Image = Reader.read();
    } catch (const std::bad_alloc&) {
        Fail(FileName, TPictureFault::TooLarge,
             QStringLiteral("недостаточно памяти для изображения %1 x %2 точек").arg(Header.Width).arg(Header.Height));
    }
    if (Image.isNull())
        Fail(FileName, TPictureFault::Damaged, ImageReaderErrorText(Reader));
    // Cut short by another program while Qt read it: its rows would be made up as well.
    if (File.size() < Need)
        Fail(FileName, TPictureFault::CutShort, QStringLiteral("файл стал короче во время чтения"));
    return Image;
}

}  // namespace

QImage ReadBmpFile(const QString& FileName, TPixelFormat& PixelFormat)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        Fail(FileName, TPictureFault::Unreadable, DeviceErrorText(File));
    return ReadBmpFile(File, PixelFormat);
}

QImage ReadBmpFile(QFile& File, TPixelFormat& PixelFormat)
{
    const QString FileName = File.fileName();
    const TBmpHeader Header = ParseBmpHeader(File.peek(FileHeaderSize + 52), FileName);
    if (!KnownVariant(Header.BitCount, Header.Compression))
        Fail(FileName, TPictureFault::UnsupportedVariant,
             QStringLiteral("%1 бит на точку, сжатие %2").arg(Header.BitCount).arg(Header.Compression));
    if (Header.Width * Header.Height > MaxPicturePixels)
        Fail(FileName, TPictureFault::TooLarge,
             QStringLiteral("%1 x %2 точек, допустимо не больше %3 точек")
                 .arg(Header.Width)
                 .arg(Header.Height)
                 .arg(MaxPicturePixels));
    // Palette pictures by our own decoder: Qt leaves pixels that a run-length stream skips as
    // whatever memory held, clips writes past a row, and takes indices past the palette.
    QImage Image = Header.BitCount <= 8 ? ReadIndexedBmp(ReadIndexedBytes(File, Header, FileName), Header, FileName)
                                        : ReadWithQt(File, Header, FileName);
    PixelFormat = Header.PixelFormat;
    return Image;
}

void WidenHighColour(QImage& Image, TPixelFormat Format)
{
    if ((Format != pf15bit && Format != pf16bit) || Image.format() != QImage::Format_RGB888)
        return;
    const int GreenBits = Format == pf16bit ? 6 : 5;
    for (int Y = 0; Y < Image.height(); ++Y) {
        uchar* P = Image.scanLine(Y);
        for (int X = 0; X < Image.width(); ++X, P += 3) {
            P[0] = uchar(P[0] | (P[0] >> 5));
            P[1] = uchar(P[1] | (P[1] >> GreenBits));
            P[2] = uchar(P[2] | (P[2] >> 5));
        }
    }
}

namespace {

void SwapRedBlueScalar(const uchar* __restrict Src, uchar* __restrict Dst, std::int64_t Width)
{
    for (std::int64_t X = 0; X < Width; ++X, Src += 3, Dst += 3) {
        Dst[0] = Src[2];
        Dst[1] = Src[1];
        Dst[2] = Src[0];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per shuffle. Each 16-byte store spills one byte into the next pixel, which the
// next step writes again; the loop stops while a whole 16 bytes still lie inside the row.
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(const uchar* Src, uchar* Dst, std::int64_t Width)
{
    const __m128i Order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::int64_t X = 0;
    for (; X + 6 <= Width; X += 5) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + X * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X * 3), _mm_shuffle_epi8(V, Order));
    }
    SwapRedBlueScalar(Src + X * 3, Dst + X * 3, Width - X);
}

bool HasSsse3()
{
    static const bool Has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return Has;
}
#endif

// Red-green-blue pixels to the blue-green-red order of the file, Width pixels.
void SwapRedBlue(const uchar* Src, uchar* Dst, std::int64_t Width)
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3()) {
        SwapRedBlueSsse3(Src, Dst, Width);
        return;
    }
#endif
    SwapRedBlueScalar(Src, Dst, Width);
}

}  // namespace

bool WriteBmp24(const QImage& Image, QIODevice& Device)
{
    if (Image.format() != QImage::Format_RGB888 || Image.isNull())
        return false;
    const std::int64_t Width = Image.width();
    const std::int64_t Height = Image.height();
    const std::int64_t RowBytes = (Width * 3 + 3) & ~std::int64_t(3);
    const std::int64_t DataSize = RowBytes * Height;
    const std::int64_t Offset = FileHeaderSize + 40;
    if (Offset + DataSize > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return false;

    char Head[FileHeaderSize + 40] = {};
    Head[0] = 'B';
    Head[1] = 'M';
    qToLittleEndian<std::uint32_t>(std::uint32_t(Offset + DataSize), Head + 2);
    qToLittleEndian<std::uint32_t>(std::uint32_t(Offset), Head + 10);
    qToLittleEndian<std::uint32_t>(40, Head + 14);
    qToLittleEndian<std::int32_t>(std::int32_t(Width), Head + 18);
    qToLittleEndian<std::int32_t>(std::int32_t(Height), Head + 22);  // positive: bottom row first
    qToLittleEndian<std::uint16_t>(1, Head + 26);
    qToLittleEndian<std::uint16_t>(24, Head + 28);
    qToLittleEndian<std::uint32_t>(BiRgb, Head + 30);
    qToLittleEndian<std::uint32_t>(std::uint32_t(DataSize), Head + 34);
    qToLittleEndian<std::int32_t>(Image.dotsPerMeterX(), Head + 38);
    qToLittleEndian<std::int32_t>(Image.dotsPerMeterY(), Head + 42);
    if (Device.write(Head, sizeof Head) != qint64(sizeof Head))
        return false;

    // Blocks of about 256 KB in the file's blue-green-red order: few writes, a block still in
    // the cache when the kernel copies it, and never a copy of the whole picture. Row padding
    // stays zero, as the block starts zeroed and only pixels are written into it.
    const std::int64_t RowsPerBlock = std::clamp<std::int64_t>((std::int64_t(256) << 10) / RowBytes, 1, Height);
    std::vector<uchar> Block(std::size_t(RowBytes * RowsPerBlock), 0);
    TEarlyWriteback Writeback(Device);
    for (std::int64_t Y = Height - 1; Y >= 0;) {
        const std::int64_t Count = std::min(RowsPerBlock, Y + 1);
        uchar* Out = Block.data();
        for (std::int64_t I = 0; I < Count; ++I, --Y, Out += RowBytes)
            SwapRedBlue(Image.constScanLine(int(Y)), Out, Width);
        const qint64 Bytes = qint64(Count * RowBytes);
        if (Device.write(reinterpret_cast<const char*>(Block.data()), Bytes) != Bytes)
            return false;
        Writeback.Written(Bytes);
    }
    return true;
}
