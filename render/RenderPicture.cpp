#include "render/RenderPicture.h"

#include "codecs/AtomicFile.h"
#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"
#include "codecs/PictureReader.h"
#include "graphics/TImage.h"

#include <QFileInfo>
#include <QImageWriter>

bool ReadBasePicture(const QString& FileName, TImage& Image, QString& Error)
{
    if (FileName.isEmpty()) {
        Error = QStringLiteral("В проекте не указана картинка.");
        return false;
    }
    if (!QFileInfo(FileName).isFile()) {
        Error = QStringLiteral("Не найден файл картинки «%1».").arg(FileName);
        return false;
    }
    const TPictureKind Kind = PictureKindOf(PictureExtension(FileName));
    if (Kind == TPictureKind::Unknown) {
        Error = QStringLiteral("Картинка «%1»: неподдерживаемый формат (нужен JPEG или BMP).").arg(FileName);
        return false;
    }
    TPictureRead Read;
    try {
        Read = ReadPicture(FileName, Kind, nullptr);
    } catch (const EPictureFileError& Fault) {
        Error = Fault.Message();
        return false;
    }
    if (Read.Outcome == TPictureRead::TOutcome::PixelFormat)
        Error = QStringLiteral("Картинка «%1»: недопустимый формат пикселя.").arg(FileName);
    else if (Read.Outcome == TPictureRead::TOutcome::Conversion)
        Error = QStringLiteral("Картинка «%1»: не удалось перевести в 24 бита.").arg(FileName);
    else if (Read.Image.isNull() || Read.Image.width() <= 0 || Read.Image.height() <= 0)
        Error = QStringLiteral("Картинка «%1» пуста.").arg(FileName);
    if (!Error.isEmpty())
        return false;
    // An indicator works on the control's size; here the control is as large as its picture.
    Image.SetWidth(Read.Image.width());
    Image.SetHeight(Read.Image.height());
    Image.Picture().AssignImage(std::move(Read.Image));
    return true;
}

bool WriteRenderedPicture(const QString& FileName, TRenderFormat Format, const QImage& Picture, QString& Error)
{
    const QString Failed = QStringLiteral("Картинка «%1» не записана").arg(FileName);
    if (Format == TRenderFormat::Jpeg) {
        try {
            WriteJpegFile(FileName, Picture, 100, false, nullptr);
        } catch (const EPictureFileError& Fault) {
            Error = Fault.Message();
            return false;
        }
        return true;
    }
    TAtomicFile File(FileName);
    if (!File.Open()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.ErrorString());
        return false;
    }
    bool Written = false;
    try {
        if (Format == TRenderFormat::Bmp) {
            Written = WriteBmp24(Picture, File.Device());
        } else {
            QImageWriter Writer(&File.Device(), "png");
            Written = Writer.write(Picture);
        }
    } catch (const std::exception&) {
        Written = false;
    }
    if (!Written || !File.Commit()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.ErrorString());
        return false;
    }
    return true;
}
