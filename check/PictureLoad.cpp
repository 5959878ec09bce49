/*
 * Loads the project's picture into Image for a check run and sizes the control to it. An empty
 * name, a missing file, an extension other than JPEG or BMP, a refused BMP pixel format, a failed
 * conversion or an empty result each return false with a Russian message naming the file in Error.
 * Decoder faults raised as EPictureFileError are caught and their message passed on. Image is
 * touched only after every check has passed.
 */
#include "check/PictureLoad.h"

#include "graphics/TImage.h"
#include "codecs/BmpFile.h"
#include "codecs/CodecError.h"
#include "codecs/JpegFile.h"

#include <QFileInfo>

bool LoadPicture(const QString& FileName, TImage& Image, QString& Error)
{
    if (FileName.isEmpty()) {
        Error = QStringLiteral("В проекте не указана картинка.");
        return false;
    }
    const QFileInfo Info(FileName);
    if (!Info.isFile()) {
        Error = QStringLiteral("Не найден файл картинки «%1».").arg(FileName);
        return false;
    }
    const QString Ext = Info.suffix().toLower();
    try {
        QImage Loaded;
        // The lower-cased extension alone picks the decoder; the contents are never sniffed.
        if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg")) {
            Loaded = ReadJpegFile(FileName, nullptr);
        } else if (Ext == QLatin1String("bmp")) {
            TPixelFormat Format = pfCustom;
            Loaded = ReadBmpFile(FileName, Format);
            // The formats the workbench loads: no 1-bit or unknown layouts.
            if (Format == pf1bit || Format == pfCustom) {
                Error = QStringLiteral("Картинка «%1»: недопустимый формат пикселя.").arg(FileName);
                return false;
            }
            // Files of 16 bits a pixel or more come back in Qt's own format, and WidenHighColour
            // works only on Format_RGB888, so the conversion must come first.
            Loaded.convertTo(QImage::Format_RGB888);
            if (Loaded.isNull() || Loaded.format() != QImage::Format_RGB888) {
                Error = QStringLiteral("Картинка «%1»: не удалось перевести в 24 бита.").arg(FileName);
                return false;
            }
            WidenHighColour(Loaded, Format);
        } else {
            Error = QStringLiteral("Картинка «%1»: неподдерживаемый формат (нужен JPEG или BMP).").arg(FileName);
            return false;
        }
        // This check is the only one the JPEG path gets.
        if (Loaded.isNull() || Loaded.width() <= 0 || Loaded.height() <= 0) {
            Error = QStringLiteral("Картинка «%1» пуста.").arg(FileName);
            return false;
        }
        Image.Picture().AssignImage(std::move(Loaded));
    } catch (const EPictureFileError& Fault) {
        Error = Fault.Message();
        return false;
    }
    // An indicator works on the control's size; here the control is as large as its picture.
    Image.SetWidth(Image.Picture().Width());
    Image.SetHeight(Image.Picture().Height());
    return true;
}
