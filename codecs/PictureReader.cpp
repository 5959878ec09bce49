/*
 * Chooses a codec from a file name's extension and brings its result to a 24-bit picture.
 * PictureExtension and PictureKindOf map the name to a kind. ReadPicture sends JPEG straight to
 * ReadJpegFile and BMP through ReadBmp, which checks the stored pixel format, converts to
 * Format_RGB888 and widens high-colour channels. BMP refusals come back as an Outcome with a null
 * Image, while codec errors are thrown.
 */
#include "codecs/PictureReader.h"

#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"

#include <QLatin1String>

namespace {

// Only a to z: a name's other letters are not the extension's business.
QString UpperCaseAZ(QString Text)
{
    for (QChar& C : Text)
        if (C >= QLatin1Char('a') && C <= QLatin1Char('z'))
            C = QChar(C.unicode() - 'a' + 'A');
    return Text;
}

TPictureRead ReadBmp(const QString& FileName)
{
    TPictureRead Read;
    Read.Image = ReadBmpFile(FileName, Read.FileFormat);
    // The format is checked after decoding because ReadBmpFile is what reports it. On this refusal
    // FileFormat is left as the file gave it.
    if (!IsReadablePixelFormat(Read.FileFormat)) {
        Read.Outcome = TPictureRead::TOutcome::PixelFormat;
        Read.Image = QImage();
        return Read;
    }
    // Converts in place where Qt can; a failed conversion (memory) leaves another format.
    Read.Image.convertTo(QImage::Format_RGB888);
    if (Read.Image.isNull() || Read.Image.format() != QImage::Format_RGB888) {
        Read.Outcome = TPictureRead::TOutcome::Conversion;
        Read.Image = QImage();
        return Read;
    }
    // Runs on the converted image, with the file's own format telling it how the channels were
    // stored.
    WidenHighColour(Read.Image, Read.FileFormat);
    return Read;
}

}  // namespace

QString PictureExtension(const QString& FileName)
{
    // Scans from the end: "photo.tar.jpeg" gives ".JPEG", while "dir.x/file" stops at the slash
    // and gives an empty string.
    for (qsizetype I = FileName.size() - 1; I >= 0; --I) {
        const QChar C = FileName.at(I);
        if (C == QLatin1Char('.'))
            return UpperCaseAZ(FileName.mid(I));
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C == QLatin1Char(':'))
            break;
    }
    return QString();
}

TPictureKind PictureKindOf(const QString& Extension)
{
    if (Extension == QLatin1String(".JPG") || Extension == QLatin1String(".JPEG"))
        return TPictureKind::Jpeg;
    if (Extension == QLatin1String(".BMP"))
        return TPictureKind::Bmp;
    return TPictureKind::Unknown;
}

bool IsReadablePixelFormat(TPixelFormat Format)
{
    switch (Format) {
    case pfDevice:
    case pf4bit:
    case pf8bit:
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit: return true;
    default: return false;
    }
}

TPictureRead ReadPicture(const QString& FileName, TPictureKind Kind, TCodecProgress* Progress)
{
    switch (Kind) {
    case TPictureKind::Jpeg: {
        TPictureRead Read;
        Read.Image = ReadJpegFile(FileName, Progress);
        return Read;
    }
    case TPictureKind::Bmp: return ReadBmp(FileName);
    case TPictureKind::Unknown: break;
    }
    Fail(FileName, QStringLiteral("имя файла не говорит, JPEG это или BMP"));
}
