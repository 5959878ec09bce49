#include "render/RenderPicture.h"

#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"
#include "graphics/TImage.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

QImage ReadBmp(const QString& FileName, QString& Error)
{
    TPixelFormat Format = pfCustom;
    QImage Loaded = ReadBmpFile(FileName, Format);
    // The formats the workbench loads: no 1-bit or unknown layouts.
    if (Format == pf1bit || Format == pfCustom) {
        Error = QStringLiteral("Картинка «%1»: недопустимый формат пикселя.").arg(FileName);
        return {};
    }
    Loaded.convertTo(QImage::Format_RGB888);
    if (Loaded.isNull() || Loaded.format() != QImage::Format_RGB888) {
        Error = QStringLiteral("Картинка «%1»: не удалось перевести в 24 бита.").arg(FileName);
        return {};
    }
    WidenHighColour(Loaded, Format);
    return Loaded;
}

}  // namespace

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
    const QString Ext = QFileInfo(FileName).suffix().toLower();
    QImage Loaded;
    try {
        if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg"))
            Loaded = ReadJpegFile(FileName, nullptr);
        else if (Ext == QLatin1String("bmp"))
            Loaded = ReadBmp(FileName, Error);
        else
            Error = QStringLiteral("Картинка «%1»: неподдерживаемый формат (нужен JPEG или BMP).").arg(FileName);
    } catch (const EPictureFileError& Fault) {
        Error = Fault.Message();
        return false;
    }
    if (Loaded.isNull() || Loaded.width() <= 0 || Loaded.height() <= 0) {
        if (Error.isEmpty())
            Error = QStringLiteral("Картинка «%1» пуста.").arg(FileName);
        return false;
    }
    Image.SetWidth(Loaded.width());
    Image.SetHeight(Loaded.height());
    Image.Picture().AssignImage(std::move(Loaded));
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
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = Failed + QStringLiteral(": %1.").arg(File.errorString());
        return false;
    }
    bool Written = false;
    try {
        if (Format == TRenderFormat::Bmp) {
            Written = WriteBmp24(Picture, File);
        } else {
            QImageWriter Writer(&File, "png");
            Written = Writer.write(Picture);
        }
    } catch (const std::exception&) {
        Written = false;
    }
    if (!Written || !File.commit()) {
        Error = Failed + QStringLiteral(": %1.").arg(File.errorString());
        return false;
    }
    return true;
}
