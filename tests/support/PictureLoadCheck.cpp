/*
 * Judges how the picture service loads one file. LoadAndJudge puts a known picture in a 40 x 30
 * control and loads the file with a scripted prompt. A load must give a 24-bit picture of the size
 * the file states, reported as a change. A refusal must leave the known picture untouched and
 * report nothing, and may show only error boxes naming the file. The Stated* parsers read that
 * size straight from the bytes.
 */
#include "support/PictureLoadCheck.h"

#include "graphics/TImage.h"
#include "imaging/ImgLoadSave01.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdint>
#include <exception>
#include <limits>

namespace {

int Byte(const QByteArray& B, qsizetype At)
{
    // A read past the end yields −1, so the parsers test for a negative value instead of checking
    // bounds.
    return At < B.size() ? int(uchar(B.at(At))) : -1;
}

int BigEndian16(const QByteArray& B, qsizetype At)
{
    const int Hi = Byte(B, At);
    const int Lo = Byte(B, At + 1);
    return Hi < 0 || Lo < 0 ? -1 : Hi << 8 | Lo;
}

bool IsFrameMarker(int M)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return M >= 0xC0 && M <= 0xCF && M != 0xC4 && M != 0xC8 && M != 0xCC;
}

QImage KnownPicture()
{
    // Bytes are X*37 + Y*101 + 11 mod 256, so the first row starts 11, 48, 85. A refused load that
    // touches any pixel shows up.
    QImage Picture(13, 7, QImage::Format_RGB888);
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width() * 3; ++X)
            Picture.scanLine(Y)[X] = uchar(X * 37 + Y * 101 + 11);
    return Picture;
}

}  // namespace

std::optional<QSize> StatedJpegSize(const QByteArray& Bytes)
{
    // The decoder insists on a start marker in the first two bytes, then reads markers in turn,
    // skipping stray bytes and fill bytes between them.
    if (Byte(Bytes, 0) != 0xFF || Byte(Bytes, 1) != 0xD8)
        return std::nullopt;
    qsizetype At = 2;
    // Each round skips to the next 0xFF and past fill bytes, then reads one marker. Stuffed zeros,
    // RST0 to RST7 and TEM carry no length and are passed over.
    while (At < Bytes.size()) {
        while (At < Bytes.size() && Byte(Bytes, At) != 0xFF)
            ++At;
        while (At < Bytes.size() && Byte(Bytes, At) == 0xFF)
            ++At;
        const int Marker = Byte(Bytes, At++);
        if (Marker < 0)
            return std::nullopt;
        if (Marker == 0x00 || (Marker >= 0xD0 && Marker <= 0xD7) || Marker == 0x01)
            continue;
        if (Marker == 0xD8 || Marker == 0xD9 || Marker == 0xDA)
            return std::nullopt;  // a second start, the end or scan data before any frame
        const int Length = BigEndian16(Bytes, At);
        if (Length < 0)
            return std::nullopt;
        if (IsFrameMarker(Marker)) {
            // The two-byte length is followed by one precision byte, which puts the height at At+3
            // and the width at At+5.
            const int Height = BigEndian16(Bytes, At + 3);
            const int Width = BigEndian16(Bytes, At + 5);
            if (Height <= 0 || Width <= 0)
                return std::nullopt;
            return QSize(Width, Height);
        }
        // A stated length below 2 would leave At in place, so at least the length field itself is
        // skipped.
        At += std::max(Length, 2);
    }
    return std::nullopt;
}

bool JpegHasExif(const QByteArray& Bytes)
{
    // Follows only segments that come directly one after another, assuming the start marker at
    // offset 0. It stops at the scan or at a bad length, and finds EXIF only in an APP1 segment
    // that begins with "Exif" and two zero bytes.
    qsizetype At = 2;
    while (Byte(Bytes, At) == 0xFF) {
        const int Marker = Byte(Bytes, At + 1);
        const int Length = BigEndian16(Bytes, At + 2);
        if (Marker < 0 || Marker == 0xDA || Length < 2)
            return false;
        if (Marker == 0xE1 && Bytes.mid(At + 4, 6) == QByteArray("Exif\0\0", 6))
            return true;
        At += 2 + Length;
    }
    return false;
}

std::optional<QSize> StatedBmpSize(const QByteArray& Bytes)
{
    if (Bytes.size() < 26 || Bytes.at(0) != 'B' || Bytes.at(1) != 'M')
        return std::nullopt;
    const char* D = Bytes.constData();
    const std::uint32_t InfoSize = qFromLittleEndian<std::uint32_t>(D + 14);
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // A 12-byte header holds 16-bit unsigned sizes at 18 and 20. Larger headers hold signed 32-bit
    // ones at 18 and 22, where a negative height marks rows stored top-down.
    if (InfoSize == 12) {
        Width = qFromLittleEndian<std::uint16_t>(D + 18);
        Height = qFromLittleEndian<std::uint16_t>(D + 20);
    } else if (Bytes.size() >= 54) {
        Width = qFromLittleEndian<std::int32_t>(D + 18);
        Height = qFromLittleEndian<std::int32_t>(D + 22);
        if (Height < 0)
            Height = -Height;
    } else {
        return std::nullopt;
    }
    // The 64-bit values let the negated height be checked against the int range without overflow.
    if (Width <= 0 || Height <= 0 || Height > std::numeric_limits<int>::max())
        return std::nullopt;
    return QSize(int(Width), int(Height));
}

// A refusal may be shown in an error box that names the file (an unsupported pixel format is);
// any other box, or a box after a load, means the service took a readable file for missing or
// unsupported.
static bool ReportedRefusal(const TScriptedPrompt& Prompt, bool Loaded, const QString& Path)
{
    // Equal counts mean every box was an error box, and any box after a load disqualifies. A text
    // without the file name, or with the fixed phrase, also disqualifies.
    if (Loaded || Prompt.Errors().size() != Prompt.Texts().size())
        return false;
    const QString Name = QFileInfo(Path).fileName();
    for (const QString& Text : Prompt.Errors())
        if (!Text.contains(Name) || Text.contains(QStringLiteral("НЕ НАЙДЕН")))
            return false;
    return true;
}

TLoadVerdict LoadAndJudge(const QString& Path)
{
    TLoadVerdict Verdict;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        Verdict.Fault = QStringLiteral("cannot read the file to judge: ") + File.errorString();
        return Verdict;
    }
    const QByteArray Bytes = File.readAll();
    File.close();
    // Any name not ending in .bmp is judged as JPEG.
    const bool Jpeg = !Path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);

    TScriptedPrompt Prompt;
    TLoadSaveImage Service(Prompt);
    const QImage Known = KnownPicture();
    TImage Image(40, 30);
    Image.Picture().AssignImage(Known.copy());
    int Changes = 0;
    // Counts change reports, because a load must give one and a refusal none.
    Image.OnPictureChange = [&](const TRect&) { ++Changes; };

    try {
        Verdict.Loaded = Service.LoadImage(Path, &Image);
    } catch (const EPictureFileError& E) {
        Verdict.Error = E.Message();
        if (!Verdict.Error.contains(QFileInfo(Path).fileName()))
            Verdict.Fault = QStringLiteral("the error does not name the file: ") + Verdict.Error;
    } catch (const std::exception& E) {
        Verdict.Fault = QStringLiteral("unexpected exception: ") + QString::fromLocal8Bit(E.what());
    } catch (...) {
        Verdict.Fault = QStringLiteral("unexpected exception of an unknown type");
    }
    if (!Verdict.Fault.isEmpty())
        return Verdict;

    const QImage& After = Image.Picture().Image();
    Verdict.Size = After.size();
    if (!Prompt.Silent() && !ReportedRefusal(Prompt, Verdict.Loaded, Path))
        Verdict.Fault = QStringLiteral("a box was shown: ") + Prompt.Texts().join(QLatin1Char('|'));
    else if (Image.Width() != 40 || Image.Height() != 30)
        Verdict.Fault = QStringLiteral("the picture control was resized");
    else if (Verdict.Loaded) {
        const std::optional<QSize> Stated = Jpeg ? StatedJpegSize(Bytes) : StatedBmpSize(Bytes);
        if (After.format() != QImage::Format_RGB888 || Image.Picture().PixelFormat() != pf24bit)
            Verdict.Fault = QStringLiteral("the loaded picture is not 24-bit");
        else if (!Stated)
            Verdict.Fault = QStringLiteral("loaded a file that states no size");
        else if ((After.size() != *Stated && !(Jpeg && JpegHasExif(Bytes) && After.size() == Stated->transposed()))
                 || Image.Picture().Width() != After.width() || Image.Picture().Height() != After.height())
            Verdict.Fault = QStringLiteral("loaded %1 x %2 from a file of %3 x %4")
                                .arg(After.width())
                                .arg(After.height())
                                .arg(Stated->width())
                                .arg(Stated->height());
        else if (Changes == 0)
            Verdict.Fault = QStringLiteral("the new picture was not reported as changed");
    } else if (After.size() != Known.size() || After.format() != QImage::Format_RGB888 || After != Known) {
        Verdict.Fault = QStringLiteral("a refused file changed the picture");
    } else if (Changes != 0) {
        Verdict.Fault = QStringLiteral("a refused file reported a change of the picture");
    }
    return Verdict;
}
